// An image as plain RGBA samples, the input of the BMP, TGA, PCX and PNM writers.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class TPGPicture;

using TRgba = std::array<std::uint8_t, 4>;

struct TRgbaImage {
    int Width = 0;
    int Height = 0;
    std::vector<TRgba> Pixels; // Width x Height, top row first

    TRgbaImage() = default;
    TRgbaImage(int width, int height, TRgba fill = {0, 0, 0, 255});
    TRgba& At(int x, int y) { return Pixels[static_cast<std::size_t>(y) * Width + x]; }
    const TRgba& At(int x, int y) const { return Pixels[static_cast<std::size_t>(y) * Width + x]; }

    // The picture's pixels, opaque.
    static TRgbaImage FromPicture(const TPGPicture& picture);
};

// The distinct colours of an image (alpha included) in the order they first appear, and each
// pixel's index into them. Throws EFileError when there are more than maxColours.
struct TIndexedImage {
    std::vector<TRgba> Palette;
    std::vector<std::uint8_t> Indexes; // one per pixel, top row first
};
TIndexedImage IndexColours(const TRgbaImage& image, std::size_t maxColours);
