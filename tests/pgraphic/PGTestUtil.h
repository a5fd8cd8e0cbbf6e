// Helpers for the image pack's tests: decoding bytes with one reader, comparing pictures with
// expected images, and small test images.
#pragma once

#include "PGReaders.h"
#include "RgbaImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using TBytes = std::vector<std::uint8_t>;

inline TPGLoadOptions Strict()
{
    TPGLoadOptions options;
    options.ReadWarnings = pgwaFail;
    return options;
}

inline TPGLoadOptions Tolerant()
{
    TPGLoadOptions options;
    options.ReadWarnings = pgwaIgnore;
    return options;
}

inline TPGPicture Decode(TPGLoadFunction load, const TBytes& bytes,
                         const TPGLoadOptions& options = Strict(), TPGColor background = {})
{
    TPGPicture picture;
    picture.BackgroundColor = background;
    load(bytes, picture, options);
    return picture;
}

// The colour of picture pixel (x, y) as R, G, B.
inline TPGColor PixelAt(const TPGPicture& picture, int x, int y)
{
    const std::uint8_t* p = picture.Row(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// One channel of every pixel, rows top to bottom (for grey pictures any channel will do).
inline std::vector<int> ChannelLevels(const TPGPicture& picture,
                                      std::uint8_t TPGColor::*channel = &TPGColor::G)
{
    std::vector<int> levels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            levels.push_back(PixelAt(picture, x, y).*channel);
    return levels;
}

inline std::string ColourText(TPGColor c)
{
    return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// Every pixel of picture equals the image's colour (alpha ignored); reports the first mismatch.
inline ::testing::AssertionResult SamePixels(const TPGPicture& picture, const TRgbaImage& image)
{
    if (picture.Width() != image.Width || picture.Height() != image.Height)
        return ::testing::AssertionFailure()
               << "size " << picture.Width() << "x" << picture.Height() << ", expected "
               << image.Width << "x" << image.Height;
    for (int y = 0; y < image.Height; ++y)
        for (int x = 0; x < image.Width; ++x) {
            const TRgba& e = image.At(x, y);
            const TPGColor expected{e[0], e[1], e[2]};
            if (!(PixelAt(picture, x, y) == expected))
                return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is "
                                                     << ColourText(PixelAt(picture, x, y))
                                                     << ", expected " << ColourText(expected);
        }
    return ::testing::AssertionSuccess();
}

// Rows [first, last) of picture hold only colour c.
inline ::testing::AssertionResult RowsAre(const TPGPicture& picture, int first, int last,
                                          TPGColor c)
{
    for (int y = first; y < last; ++y)
        for (int x = 0; x < picture.Width(); ++x)
            if (!(PixelAt(picture, x, y) == c))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is "
                       << ColourText(PixelAt(picture, x, y)) << ", expected " << ColourText(c);
    return ::testing::AssertionSuccess();
}

// An image where every pixel differs from its neighbours and rows differ from each other, so that
// flipped, shifted or swapped channels show. Colours come from a set of `colours` values.
inline TRgbaImage PatternImage(int width, int height, int colours = 0)
{
    TRgbaImage image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            int v = x * 7 + y * 31;
            if (colours > 0)
                v = (x + 3 * y) % colours * (255 / std::max(1, colours - 1));
            image.At(x, y) = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v),
                              static_cast<std::uint8_t>(v * 3), 255};
        }
    return image;
}

// The message of the EReadError that decoding throws, or "" when it succeeds.
inline std::string DecodeError(TPGLoadFunction load, const TBytes& bytes,
                               const TPGLoadOptions& options = Strict())
{
    try {
        TPGPicture picture;
        load(bytes, picture, options);
        return "";
    } catch (const EReadError& e) {
        return e.what();
    }
}

// One damaged file and the message its strict decoding must fail with.
struct TDamagedFile {
    const char* Name;
    TBytes Bytes;
    std::string Error;
};

inline void ExpectDecodeErrors(TPGLoadFunction load, std::span<const TDamagedFile> files)
{
    for (const TDamagedFile& f : files)
        EXPECT_EQ(DecodeError(load, f.Bytes), f.Error) << f.Name;
}
