// The form layer's 24-bit bitmap.
#include "Bitmap24.h"

#include "PGReaders.h"

#include <algorithm>
#include <utility>

// Builds the resized pixels in a new buffer and touches the members only at the end, so a refused
// size or a failed allocation leaves the bitmap as it was.
void TBitmap::SetSize(std::int32_t width, std::int32_t height)
{
    if (width == FWidth && height == FHeight)
        return;
    if (width < 0 || height < 0 || !PictureSizeAllowed(width, height))
        throw EReadError(ErrTooLarge);
    const std::size_t newRow = RowSize24(width);
    std::vector<std::uint8_t> pixels(newRow * static_cast<std::size_t>(height), 0);
    // Row padding is left out: going from width 5 to 6, a row grows from 16 to 20 bytes and only
    // 15 are copied, as byte 15 now belongs to the sixth pixel.
    const std::size_t keepBytes = 3 * static_cast<std::size_t>(std::min(width, FWidth));
    for (std::int32_t y = 0; y < std::min(height, FHeight); ++y)
        std::copy_n(ScanLine(y), keepBytes, pixels.data() + newRow * static_cast<std::size_t>(y));
    // The members change only after the copy, because ScanLine finds the old rows through FWidth
    // and FHeight.
    FPixels = std::move(pixels);
    FWidth = width;
    FHeight = height;
}

std::uint8_t* TBitmap::ScanLine(std::int32_t y)
{
    // as_const selects the const overload, which checks the range; without it this would call
    // itself endlessly.
    return const_cast<std::uint8_t*>(std::as_const(*this).ScanLine(y));
}

const std::uint8_t* TBitmap::ScanLine(std::int32_t y) const
{
    if (y < 0 || y >= FHeight)
        throw Exception("Scan line index out of range");
    return FPixels.data() + RowSize() * static_cast<std::size_t>(y);
}

void TBitmap::LoadFromFile(const std::string& path)
{
    LoadFromBytes(ReadWholeFile(path));
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data)
{
    TPGPicture picture;
    TPGLoadOptions options;
    options.ReadWarnings = pgwaFail;
    try {
        LoadBmp(data, picture, options);
    } catch (const EReadError&) {
        throw EReadError("Bitmap image is not valid");
    }
    FWidth = picture.Width();
    FHeight = picture.Height();
    FPixels = picture.ReleasePixels(); // the same layout: taken over, not copied
}

std::vector<std::uint8_t> TBitmap::ReleasePixels()
{
    FWidth = FHeight = 0;
    return std::exchange(FPixels, {});
}

void TakeOverBitmap(TPGPicture& picture, TBitmap& bitmap)
{
    // Read the size first: ReleasePixels zeroes it, and the order in which call arguments are
    // evaluated is not fixed.
    const std::int32_t width = bitmap.Width(), height = bitmap.Height();
    picture.TakePixels(width, height, bitmap.ReleasePixels());
}
