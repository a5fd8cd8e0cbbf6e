// Walks arbitrary bytes as a chunk file, reading each chunk the way the payload decoders do, and
// checks that the walk stays inside the file, never moves back and always ends.
#include "SysUtils.h"
#include "TsChunkFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Reads the current chunk's data roughly as the decoder of its kind would.
void ReadLikeDecoder(TTsChunkFile& file)
{
    const TTsChunkHeader& h = file.Header();
    std::uint8_t buffer[64];
    if (h.HasTag("MLbE")) {
        file.ReadString();
        file.SkipBytes(2);
    } else if (h.HasTag("CImg")) {
        std::uint8_t size[8] = {};
        file.ReadSome(size, sizeof size);
        const std::uint32_t width =
            size[0] | size[1] << 8 | size[2] << 16 | std::uint32_t{size[3]} << 24;
        const std::uint32_t height =
            size[4] | size[5] << 8 | size[6] << 16 | std::uint32_t{size[7]} << 24;
        file.SkipBytes(static_cast<std::uint32_t>(width * 4 * height));
    } else if (h.HasTag("Mat1") || h.HasTag("PrTx")) {
        file.ReadBytes(buffer, 37);
        for (;;) {
            const std::uint8_t letter = file.ReadByte();
            file.ReadByte();
            if (letter == 'e' || letter == 't' || letter == 'b') {
                file.ReadByte();
                file.ReadString();
                file.ReadBytes(buffer, letter == 'e' ? 0 : letter == 't' ? 16 : 20);
            } else if (letter == 'm') {
                file.ReadBytes(buffer, 55);
            } else {
                file.SkipBytes(-2);
                return;
            }
        }
    } else if (h.HasTag("ShBx")) {
        for (int i = 0; i < 16; ++i) {
            file.ReadByte();
            file.ReadString();
            const std::int32_t n = h.Version == 1 ? file.ReadInt32() : file.ReadByte();
            file.ReadBytes(buffer, static_cast<std::size_t>(n) % sizeof buffer);
        }
    } else {
        file.ReadSome(buffer, sizeof buffer);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = "/tmp/swatchery-chunks-walk-" + std::to_string(getpid());
    std::FILE* out = std::fopen(path.c_str(), "wb");
    Check(out != nullptr);
    Check(std::fwrite(data, 1, size, out) == size);
    std::fclose(out);

    TTsChunkFile file(path);
    try {
        file.Open();
    } catch (const Exception&) {
        return 0;
    }
    std::size_t chunks = 0;
    while (!file.AtEnd()) {
        file.ReadHeader(); // at least 40 bytes remain, so this cannot fail
        const std::int64_t start = file.DataStart();
        try {
            ReadLikeDecoder(file);
        } catch (const EReadError&) {
        }
        Check(file.Position() >= start && file.Position() <= file.Size());
        file.SkipChunk();
        Check(file.Position() >= start && file.Position() <= file.Size());
        Check(++chunks <= size / 20); // every step passes a 20-byte header
    }
    return 0;
}
