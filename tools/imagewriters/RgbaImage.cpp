/*
 * Builds RGBA images from a fill colour or a decoded picture, and reduces them to a palette with
 * one index per pixel. Both keep pixels row by row from the top, so an index sits at the same
 * position as its pixel.
 */
#include "RgbaImage.h"

#include "PGraphic.h"
#include "SysUtils.h"

#include <algorithm>

TRgbaImage::TRgbaImage(int width, int height, TRgba fill)
    : Width(width), Height(height),
      Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill)
{
}

TRgbaImage TRgbaImage::FromPicture(const TPGPicture& picture)
{
    TRgbaImage image(picture.Width(), picture.Height());
    for (int y = 0; y < image.Height; ++y) {
        const std::uint8_t* p = picture.Row(y);
        // The picture's rows hold three bytes per pixel in blue, green, red order, hence the swap.
        for (int x = 0; x < image.Width; ++x, p += 3)
            image.At(x, y) = {p[2], p[1], p[0], 255};
    }
    return image;
}

TIndexedImage IndexColours(const TRgbaImage& image, std::size_t maxColours)
{
    TIndexedImage indexed;
    indexed.Indexes.reserve(image.Pixels.size());
    for (const TRgba& pixel : image.Pixels) {
        auto it = std::find(indexed.Palette.begin(), indexed.Palette.end(), pixel);
        if (it == indexed.Palette.end()) {
            // Tested only when a new colour turns up, so exactly maxColours colours still pass.
            if (indexed.Palette.size() == maxColours)
                throw EFileError("Image has more than " + std::to_string(maxColours) + " colours");
            indexed.Palette.push_back(pixel);
            it = indexed.Palette.end() - 1;
        }
        // Indexes are single bytes, so maxColours must not exceed 256.
        indexed.Indexes.push_back(static_cast<std::uint8_t>(it - indexed.Palette.begin()));
    }
    return indexed;
}
