// PCX writer for tests, fixtures and the sample textures (version 5, RLE-coded or stored).
#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <vector>

struct TPcxWriteOptions {
    int Bits = 8; // bits a plane: 1 (with 1 or 4 planes), 4 (1 plane) or 8 (1 or 3 planes)
    int Planes = 3;
    bool Rle = true;
    bool RunsAcrossLines = false; // let runs carry on from one scan line into the next
};

// Palette layouts take the image's colours (1 bit, 1 plane: black and white).
std::vector<std::uint8_t> EncodePcx(const TRgbaImage& image, const TPcxWriteOptions& options = {});
