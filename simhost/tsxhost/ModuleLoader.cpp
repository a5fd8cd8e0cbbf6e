/*
 * Opens an extension library, reads its record and picture once into a TsxModule, and forwards
 * later clicks to the library's entry points. The object takes the library handle before the entry
 * points are checked, so a rejected module is unloaded by the same destructor as an accepted one.
 * The picture passes through DecodeDib8, which checks sizes against the byte count before it reads
 * palette or pixels.
 */
#include "ModuleLoader.h"

#include <array>
#include <cstring>
#include <dlfcn.h>

namespace {

// Load reads the name at offset 0, the author at 32 and a two-byte bitmap id at 96.
constexpr std::size_t RecordSize = 100;
constexpr std::size_t TextSize = 32;
constexpr std::int32_t ResourceTypeBitmap = 2;
constexpr int MaxPictureSide = 256; // a button picture; anything larger is not one

// Reads a little-endian number of up to four bytes, highest byte first: the bytes 01 02 give
// 0x0201 = 513.
std::uint32_t Le(const std::uint8_t* p, int bytes)
{
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// A text that fills all 32 bytes has no terminator, hence the bounded length.
QString RecordText(const std::uint8_t* field)
{
    const auto* text = reinterpret_cast<const char*>(field);
    return QString::fromLatin1(text, static_cast<qsizetype>(strnlen(text, TextSize)));
}

} // namespace

QImage DecodeDib8(const std::uint8_t* bytes, std::size_t size)
{
    // The size test comes first, so the header fields read below lie within the bytes. A header
    // longer than 40 is accepted, and the palette then starts after its stated length.
    if (!bytes || size < 40 || Le(bytes, 4) < 40 || Le(bytes, 4) > size)
        return {};
    const std::uint32_t headerSize = Le(bytes, 4);
    const auto width = static_cast<std::int32_t>(Le(bytes + 4, 4));
    const auto height = static_cast<std::int32_t>(Le(bytes + 8, 4));
    const std::uint32_t bits = Le(bytes + 14, 2);
    const std::uint32_t compression = Le(bytes + 16, 4);
    // Zero stands for the full palette of 256 entries.
    std::uint32_t colours = Le(bytes + 32, 4);
    if (colours == 0)
        colours = 256;
    // In 64 bits: the negative of the lowest 32-bit height does not fit in 32.
    const std::int64_t rowCount = height < 0 ? -std::int64_t{height} : height;
    if (bits != 8 || compression != 0 || width <= 0 || width > MaxPictureSide || rowCount <= 0 ||
        rowCount > MaxPictureSide || colours > 256)
        return {};
    const int rows = static_cast<int>(rowCount);
    // Rows are padded to four bytes: a width of 34 gives (272 + 31) / 32 * 4 = 36.
    const std::size_t rowSize = (static_cast<std::size_t>(width) * 8 + 31) / 32 * 4;
    const std::size_t paletteAt = headerSize;
    const std::size_t pixelsAt = paletteAt + 4 * std::size_t{colours};
    // A 34 by 34 picture with 256 colours needs 40 + 1024 + 36 * 34 = 2288 bytes.
    if (pixelsAt + rowSize * static_cast<std::size_t>(rows) > size)
        return {};
    QImage image(width, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        const int stored = height > 0 ? rows - 1 - y : y; // positive height: bottom row first
        const std::uint8_t* row = bytes + pixelsAt + rowSize * static_cast<std::size_t>(stored);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint8_t index = row[x];
            // With a short palette an index can lie past its end; it is drawn black instead of
            // taking pixel bytes for a colour.
            if (index >= colours) {
                out[x] = qRgb(0, 0, 0);
                continue;
            }
            const std::uint8_t* c = bytes + paletteAt + 4 * std::size_t{index};
            // Palette entries are stored as blue, green, red and a spare byte.
            out[x] = qRgb(c[2], c[1], c[0]);
        }
    }
    return image;
}

std::unique_ptr<TsxModule> TsxModule::Load(const std::string& path, std::int32_t extensionId,
                                           QString* error)
{
    // RTLD_NOW makes an unresolved symbol fail here with a message, not later in the middle of a
    // click.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QString::fromLocal8Bit(dlerror());
        return nullptr;
    }
    auto getData = reinterpret_cast<void (*)(void*, std::int32_t)>(dlsym(handle, "tsxGetData"));
    std::unique_ptr<TsxModule> module(new TsxModule);
    module->Path_ = path;
    module->Handle_ = handle;
    module->LeftClick_ = reinterpret_cast<std::int32_t (*)()>(dlsym(handle, "tsxOnLeftClick"));
    module->Deactivate_ = reinterpret_cast<void (*)()>(dlsym(handle, "tsxDeactivate"));
    module->RightClick_ = reinterpret_cast<void (*)()>(dlsym(handle, "tsxOnRightClick"));
    if (!getData || !module->LeftClick_ || !module->Deactivate_ || !module->RightClick_) {
        *error = QStringLiteral("not an extension: an entry point is missing");
        return nullptr; // the destructor unloads it
    }
    // Zeroed first, so a field the module leaves alone reads as empty text or id 0.
    std::array<std::uint8_t, RecordSize> record{};
    getData(record.data(), extensionId);
    module->Name_ = RecordText(&record[0]);
    module->Author_ = RecordText(&record[32]);
    const auto bitmapId = static_cast<std::int32_t>(Le(&record[96], 2));
    using TResource = const void* (*)(std::int32_t, std::int32_t, std::uint32_t*);
    // This entry point is optional: without it, or when it yields no usable bitmap, the picture
    // stays null and loading still succeeds.
    if (auto resource = reinterpret_cast<TResource>(dlsym(handle, "ModuleGetResource"))) {
        std::uint32_t size = 0;
        const void* dib = resource(ResourceTypeBitmap, bitmapId, &size);
        module->Picture_ = DecodeDib8(static_cast<const std::uint8_t*>(dib), size);
    }
    return module;
}

// The entry-point pointers must not be called after this, as the library's code may be unmapped.
TsxModule::~TsxModule()
{
    if (Handle_)
        dlclose(Handle_);
}
