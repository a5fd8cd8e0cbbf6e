// Loads arbitrary bytes as a material library into a chunk tree, then reads every node and
// payload back the way the library panel and the dump do. Any exception of the system from
// opening is a clean failure; a crash, a sanitizer report, a foreign exception or a hang is a
// finding. The reader works on files, so each input is written to one temporary file.
#include "SimHost.h"
#include "SysUtils.h"
#include "TsChunks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& InputPath()
{
    static const std::string path = "/tmp/chunks_load-" + std::to_string(::getpid()) + ".mlb";
    // Registered after path is made, so it runs before path is destroyed.
    static const bool removedAtExit = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

void WriteInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (!file)
        std::abort();
    if (size && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
}

// Touches what a reader of the tree touches; the depth is bounded by the loader.
std::size_t Visit(const TTsChunk& node, TBitmap& bitmap, int depth)
{
    if (depth > MaxChunkTreeDepth)
        std::abort();
    std::size_t sum = node.Name.size();
    if (const TCImg* swatch = node.Swatch()) {
        if (swatch->HasPixels() &&
            swatch->Pixels.size() != static_cast<std::size_t>(swatch->Stride) * swatch->Height)
            std::abort();
        swatch->ToBitmap(bitmap);
    }
    if (const TShadersData* shaders = node.Shaders()) {
        for (const TShaderData& slot : shaders->Slots) {
            sum += slot.Name.size();
            if (const TLayers* layers = slot.Layers())
                sum += layers->size();
            if (const TShaderParams* params = slot.PlainParams())
                sum += params->size();
        }
    }
    if (const TMaterialData* m = node.Material())
        sum += m->Texture.FileName.size() + m->ProcTexture[0];
    for (int i = 0; i < node.Count(); ++i)
        sum += Visit(*node.Child(i), bitmap, depth + 1);
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    WriteInput(data, size);
    TTsChunk root;
    try {
        root.LoadFromFile(InputPath());
    } catch (const Exception&) {
        if (root.Count() != 0)
            std::abort(); // a failed open adds nothing
    }
    TBitmap bitmap;
    volatile std::size_t sum = Visit(root, bitmap, 0);
    (void)sum;
    SimHost::ClearCallLog(); // the simulated host logs every shader name lookup
    return 0;
}
