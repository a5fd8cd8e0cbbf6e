// The image pack's picture: 24-bit, rows top to bottom, 3 bytes a pixel in blue, green, red order,
// every row padded to a multiple of 4 bytes. Pictures are plain memory; windows wrap them without
// copying (QImage::Format_BGR888 with RowSize()).
//
// Limits. A picture holds at most MaxPicturePixels pixels (16384 x 16384, about 805 MB of pixel
// memory) and no side longer than MaxPictureSide; with that side limit, row padding adds at most
// 3 MB, so no picture of any shape takes more than about 808 MB. Every reader checks a file's
// declared size against these limits, and against the file's length at its coding's best ratio
// (CheckDataCanFill: the whole picture, or half of it with read warnings ignored), before it
// allocates anything, so a file with little pixel data gets no picture of its declared size (a
// complete RLE bitmap, whose codes may leave pixels unset without data, is the exception). The
// library decoders need a working buffer beside the picture (libtiff one strip's or row of
// tiles' RGBA raster, PNG's interlaced rows with alpha or palette indexes, libjpeg's coefficients,
// capped by the blocks the file can hold).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

constexpr std::int64_t MaxPicturePixels = std::int64_t{16384} * 16384;
constexpr std::int32_t MaxPictureSide = 1 << 20;

// Product of non-negative integers, or nothing when one is negative or the product overflows
// size_t. All size arithmetic before an allocation goes through here.
template <class... T> constexpr std::optional<std::size_t> checked_mul(T... values)
{
    static_assert((std::is_integral_v<T> && ...));
    std::size_t product = 1;
    for (const auto value : {static_cast<std::int64_t>(values)...}) {
        if (value < 0 || __builtin_mul_overflow(product, static_cast<std::size_t>(value), &product))
            return std::nullopt;
    }
    return product;
}

// True when a picture of width x height is within the pack's limits (zero sides allowed).
bool PictureSizeAllowed(std::int64_t width, std::int64_t height);

// Bytes in one stored row of a 24-bit picture: ((24 x width + 31) div 32) x 4.
constexpr std::size_t RowSize24(std::int32_t width)
{
    return (static_cast<std::size_t>(width) * 24 + 31) / 32 * 4;
}

enum TPGPixelFormat { pf24bit };
enum TPGStretchMode { smPrecise, smFast };     // precise: area-weighted / high-quality filter
enum TPGReadWarnings { pgwaFail, pgwaIgnore }; // ignore: a file that ends early keeps its rows
enum TPGJpegMethod { jmFast, jmAccurate };     // libjpeg's fast integer or accurate integer DCT

struct TPGColor {
    std::uint8_t R = 0, G = 0, B = 0;
    friend bool operator==(const TPGColor&, const TPGColor&) = default;
};

struct TPGRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // Right and Bottom exclusive
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
    friend bool operator==(const TPGRect&, const TPGRect&) = default;
};
inline TPGRect Bounds(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height)
{
    return {left, top, left + width, top + height};
}

// Settings that every picture created later starts with (the pack-wide JPEG method and gamma).
// Atomic: pictures are made on worker threads while the window's thread may set them.
struct TPGPackSettings {
    std::atomic<TPGJpegMethod> JpegMethod = jmFast;
    std::atomic<bool> GammaCorrection = false; // gamma correction on load (PNG gAMA); off
};
TPGPackSettings& PackSettings();

// How a file is read into a picture.
struct TPGLoadOptions {
    TPGReadWarnings ReadWarnings = pgwaFail;
    TPGJpegMethod JpegMethod = PackSettings().JpegMethod;
    bool GammaCorrection = PackSettings().GammaCorrection;
    // JPEG only: decode at 1/JpegScaleDenom of the full size (1, 2, 4 or 8). Other readers ignore
    // it and always give the full size.
    int JpegScaleDenom = 1;
    // Alpha samples are ignored and the colour samples kept as the file stores them (the
    // command-line decoder's output, as PNM converters drop alpha). Off: alpha is composited.
    bool DropAlpha = false;
};

// a over background with 8-bit alpha, rounded to nearest.
constexpr std::uint8_t CompositeOver(std::uint8_t colour, std::uint8_t alpha,
                                     std::uint8_t background)
{
    return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

class TPGPicture {
public:
    TPGPicture() = default;
    TPGPicture(std::int32_t width, std::int32_t height) { SetSize(width, height); }

    // Sets the size (pixels zeroed when the size changes). Throws EReadError("Image too large")
    // beyond the limits, or for a negative side.
    void SetSize(std::int32_t width, std::int32_t height, TPGPixelFormat format = pf24bit);
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    TPGPixelFormat PixelFormat() const { return pf24bit; }
    std::size_t RowSize() const { return FRowSize; }

    std::uint8_t* Row(std::int32_t y)
    {
        return FPixels.data() + static_cast<std::size_t>(y) * FRowSize;
    }
    const std::uint8_t* Row(std::int32_t y) const
    {
        return FPixels.data() + static_cast<std::size_t>(y) * FRowSize;
    }
    std::span<std::uint8_t> Pixels() { return FPixels; }
    std::span<const std::uint8_t> Pixels() const { return FPixels; }

    // Takes over pixel memory laid out as this picture's (rows of RowSize24(width), top first).
    // Throws EReadError when the buffer has the wrong size or the size is beyond the limits.
    void TakePixels(std::int32_t width, std::int32_t height, std::vector<std::uint8_t>&& pixels);
    // Hands the pixel memory over; the picture is empty afterwards.
    std::vector<std::uint8_t> ReleasePixels();

    TPGColor BackgroundColor;
    TPGStretchMode StretchMode = smPrecise;
    TPGLoadOptions LoadOptions;

    // Fills the whole picture, or rows [first, last), with the background colour.
    void Clear();
    void ClearRows(std::int32_t first, std::int32_t last);

    // Draws sourceRect of source into destRect of this picture, resampled by StretchMode.
    // sourceRect is clipped to the source; destRect may reach outside this picture, where
    // nothing is drawn. An empty rectangle draws nothing.
    void StretchDraw(const TPGRect& destRect, const TPGPicture& source, const TPGRect& sourceRect);
    void StretchDraw(const TPGRect& destRect, const TPGPicture& source)
    {
        StretchDraw(destRect, source, Bounds(0, 0, source.Width(), source.Height()));
    }
    // As StretchDraw of the whole source, for a source holding a picture of fullWidth x
    // fullHeight decoded at 1/denom with its sides rounded up: its last column and row stand only
    // for the part of denom pixels the full picture has there, so the image lands where the full
    // picture's would (precise mode; fast mode takes the whole source).
    void StretchDrawReduced(const TPGRect& destRect, const TPGPicture& source,
                            std::int32_t fullWidth, std::int32_t fullHeight, int denom);

    // Loads a file with the reader its extension chooses (PGReaders.h), using LoadOptions.
    // Throws EFileError when the file cannot be read or no reader takes the extension, and
    // EReadError for a damaged or unsupported file. On failure the picture is left empty.
    void LoadFromFile(const std::string& path);

private:
    // extentX, extentY: the source pixels sourceRect stands for (0: its sides).
    void DrawArea(const TPGRect& destRect, const TPGPicture& source, const TPGRect& sourceRect,
                  double extentX, double extentY);
    std::int32_t FWidth = 0, FHeight = 0;
    std::size_t FRowSize = 0;
    std::vector<std::uint8_t> FPixels;
};

// Header information of an image file, read without decoding its pixels.
struct TPGHeaderInfo {
    std::string FormatName;  // "BMP", "JPEG", ...
    std::string Description; // colour model or variant
    std::string Details;     // further details; for PNG its optional chunks in parentheses
    std::int32_t ImageWidth = 0;
    std::int32_t ImageHeight = 0;
    std::string ColorsText; // "2", "16", "256", "64K" or "16.7M"
    std::int32_t BitsPerPixel = 0;
    std::int32_t ImageCount = 0;
    friend bool operator==(const TPGHeaderInfo&, const TPGHeaderInfo&) = default;
};

// ColorsText for a number of bits per pixel: 1 -> "2", 2..4 -> "16", 5..8 -> "256",
// 9..16 -> "64K", above -> "16.7M".
std::string ColorsTextForBits(int bitsPerPixel);

// Reads the header information of a file by the reader its extension chooses. False (and info
// empty) when the file cannot be read, no reader takes it, or its header is damaged.
bool ReadImageInfo(const std::string& path, TPGHeaderInfo& info);
