// TGA writer for tests, fixtures and the sample textures: colour-mapped, true-colour and
// greyscale images, stored or RLE-coded, with either origin.
#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <vector>

struct TTgaWriteOptions {
    int Type = 2;          // 1 colour-mapped, 2 true colour, 3 greyscale; +8 for RLE (9, 10, 11)
    int Depth = 24;        // true colour: 15, 16, 24 or 32 (with alpha); greyscale: 8 or 16 (with
                           // alpha); colour-mapped: 8
    int MapEntryBits = 24; // colour-mapped: 24, or 32 with alpha
    bool TopDown = false;  // top-left origin instead of bottom-left
    bool RightToLeft = false;
    int RlePacketMax = 128; // longest RLE packet written (1 to 128)
};

// Greyscale takes each pixel's red sample.
std::vector<std::uint8_t> EncodeTga(const TRgbaImage& image, const TTgaWriteOptions& options = {});
