// BMP writer for tests, fixtures and the sample textures: palette depths (1, 4, 8, optionally
// RLE-coded), 16 bits (5-5-5, or 5-6-5 by bit fields), 24 bits, 32 bits (with an alpha bit field),
// Windows or OS/2 1.x headers, bottom-up or top-down rows.
#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <vector>

struct TBmpWriteOptions {
    int Bits = 24;          // 1, 4, 8, 16, 24 or 32
    bool Rle = false;       // RLE8 / RLE4 for 8 and 4 bits: runs, end-of-line and end codes
    bool Rgb565 = false;    // 16 bits by 5-6-5 bit fields instead of 5-5-5
    bool Alpha = false;     // 32 bits with an alpha mask (bit fields in a 4.x header)
    bool TopDown = false;   // rows top first (negative height)
    bool Os2 = false;       // 12-byte OS/2 1.x header and 3-byte palette entries
    bool FileHeader = true; // false: a packed DIB without the 14-byte file header
};

std::vector<std::uint8_t> EncodeBmp(const TRgbaImage& image, const TBmpWriteOptions& options = {});
