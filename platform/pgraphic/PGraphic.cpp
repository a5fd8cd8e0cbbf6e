// The picture's storage, clearing and file loading.
#include "PGraphic.h"

#include "FileUtils.h"
#include "PGReaders.h"
#include "SysUtils.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <utility>

bool PictureSizeAllowed(std::int64_t width, std::int64_t height)
{
    // The side tests run first, so the product is formed only from sides of at most 2^20 and
    // cannot overflow. Both limits count: 1048576 x 256 is exactly the pixel limit and passes,
    // while 1048576 x 257 fails.
    return width >= 0 && height >= 0 && width <= MaxPictureSide && height <= MaxPictureSide &&
           width * height <= MaxPicturePixels;
}

TPGPackSettings& PackSettings()
{
    static TPGPackSettings settings;
    return settings;
}

void TPGPicture::SetSize(std::int32_t width, std::int32_t height, TPGPixelFormat)
{
    if (!PictureSizeAllowed(width, height))
        throw EReadError(ErrTooLarge);
    // An unchanged size keeps the old pixels, so a caller that wants a blank picture must also
    // call Clear.
    if (width == FWidth && height == FHeight)
        return;
    const std::size_t rowSize = RowSize24(width);
    // The fields are set only after the allocation succeeds, so they keep the old size if it
    // throws.
    FPixels.assign(rowSize * static_cast<std::size_t>(height), 0);
    FWidth = width;
    FHeight = height;
    FRowSize = rowSize;
}

void TPGPicture::TakePixels(std::int32_t width, std::int32_t height,
                            std::vector<std::uint8_t>&& pixels)
{
    if (!PictureSizeAllowed(width, height))
        throw EReadError(ErrTooLarge);
    const std::size_t rowSize = RowSize24(width);
    // Padding counts: 5 x 2 pixels need rows of 16 bytes, so 32 bytes are accepted and 30 are
    // refused.
    if (pixels.size() != rowSize * static_cast<std::size_t>(height))
        throw EReadError(ErrBadData);
    FPixels = std::move(pixels);
    FWidth = width;
    FHeight = height;
    FRowSize = rowSize;
}

std::vector<std::uint8_t> TPGPicture::ReleasePixels()
{
    FWidth = FHeight = 0;
    FRowSize = 0;
    return std::exchange(FPixels, {});
}

void TPGPicture::Clear()
{
    ClearRows(0, FHeight);
}

void TPGPicture::ClearRows(std::int32_t first, std::int32_t last)
{
    // Clamping first before last keeps std::clamp's low bound within its high one. With 10 rows,
    // (-3, 4) clears rows 0 to 3, and the reversed (8, 2) becomes (8, 8) and clears nothing.
    first = std::clamp(first, 0, FHeight);
    last = std::clamp(last, first, FHeight);
    if (first == last)
        return;
    std::uint8_t* row = Row(first);
    const std::uint8_t bgr[3] = {BackgroundColor.B, BackgroundColor.G, BackgroundColor.R};
    for (std::int32_t x = 0; x < FWidth; ++x)
        std::copy_n(bgr, 3, row + 3 * x);
    for (std::int32_t y = first + 1; y < last; ++y)
        std::copy_n(row, FRowSize, Row(y));
}

// No picture within the pixel limit is stored in more bytes than this (16-bit RGBA at the largest
// size takes 2 GiB); a larger file is refused before anything is read.
constexpr std::streamoff MaxImageFileBytes = std::streamoff{4} << 30;

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    // Only regular files: opening a named pipe would wait for a writer.
    if (!FileExists(path))
        throw EFileError("Cannot open file \"" + path + "\"");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw EFileError("Cannot open file \"" + path + "\"");
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size < 0 || !in)
        throw EFileError("Cannot read file \"" + path + "\"");
    if (size > MaxImageFileBytes)
        throw EFileError("File too large \"" + path + "\"");
    // An empty file gives an empty vector, since reading 0 bytes succeeds; a file that shrank
    // after it was measured gives a short read and throws.
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(data.data()), size))
        throw EFileError("Cannot read file \"" + path + "\"");
    return data;
}

namespace {

const TPGReader& ReaderFor(const std::string& path)
{
    const TPGReader* reader = FindReader(path);
    if (!reader)
        throw EFileError(ErrNoReader);
    return *reader;
}

} // namespace

void TPGPicture::LoadFromFile(const std::string& path)
{
    try {
        const TPGReader& reader = ReaderFor(path);
        reader.Load(ReadWholeFile(path), *this, LoadOptions);
    } catch (...) {
        // A reader may throw after sizing the picture, so the size is reset here before the same
        // exception goes on to the caller.
        SetSize(0, 0);
        throw;
    }
}

std::string ColorsTextForBits(int bitsPerPixel)
{
    if (bitsPerPixel <= 1)
        return "2";
    if (bitsPerPixel <= 4)
        return "16";
    if (bitsPerPixel <= 8)
        return "256";
    if (bitsPerPixel <= 16)
        return "64K";
    return "16.7M";
}

bool ReadImageInfo(const std::string& path, TPGHeaderInfo& info)
{
    info = {};
    try {
        const TPGReader& reader = ReaderFor(path);
        // The whole file is read even for its header, so the size limit and read errors of
        // ReadWholeFile apply here too and end as false.
        info = reader.Info(ReadWholeFile(path));
        return true;
    } catch (const std::exception&) {
        info = {};
        return false;
    }
}
