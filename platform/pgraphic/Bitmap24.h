// The form layer's bitmap: a 24-bit device-independent bitmap with row access, standing for the
// form toolkit's bitmap class. Rows run top to bottom, 3 bytes a pixel in blue, green, red order,
// each row padded to 4 bytes — the layout of a pack picture, so a picture can take a bitmap's
// pixels over without copying.
//
// Its loader reads Windows bitmap files only, whatever the file's extension, and reports every
// failure as an exception (EFileError when the file cannot be read, EReadError("Bitmap image is
// not valid") otherwise), as the toolkit's loader does.
#pragma once

#include "PGraphic.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TBitmap {
public:
    std::int32_t Width() const { return FWidth; }
    std::int32_t Height() const { return FHeight; }
    TPGPixelFormat PixelFormat() const { return pf24bit; }
    std::size_t RowSize() const { return RowSize24(FWidth); }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }

    // Resizing keeps the pixels of the area both sizes share; new pixels are black. Throws
    // EReadError("Image too large") beyond the pack's picture limits or for a negative side.
    void SetWidth(std::int32_t width) { SetSize(width, FHeight); }
    void SetHeight(std::int32_t height) { SetSize(FWidth, height); }
    void SetSize(std::int32_t width, std::int32_t height);
    void SetPixelFormat(TPGPixelFormat) {} // 24 bits per pixel is the only format

    // Row y, 0 the top row. Throws Exception("Scan line index out of range") outside the bitmap.
    std::uint8_t* ScanLine(std::int32_t y);
    const std::uint8_t* ScanLine(std::int32_t y) const;

    // Replaces the bitmap by a Windows bitmap file, or by one already read into memory. On
    // failure the bitmap is left unchanged.
    void LoadFromFile(const std::string& path);
    void LoadFromBytes(std::span<const std::uint8_t> data);

    // Hands the pixel memory over; the bitmap is empty afterwards.
    std::vector<std::uint8_t> ReleasePixels();

private:
    std::int32_t FWidth = 0, FHeight = 0;
    std::vector<std::uint8_t> FPixels;
};

// The pack's picture takes the bitmap's pixels over; the bitmap is empty afterwards.
void TakeOverBitmap(TPGPicture& picture, TBitmap& bitmap);
