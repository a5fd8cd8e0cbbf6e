// PBM, PGM and PPM writer for tests, fixtures and the sample textures.
#pragma once

#include "RgbaImage.h"

#include <cstdint>
#include <string>
#include <vector>

struct TPnmWriteOptions {
    char Kind = '6';       // '1' to '6': P1 to P6
    unsigned MaxVal = 255; // 1 to 65535 (P2, P3, P5, P6); samples are scaled from 0..255
    std::string Comment;   // written as a '#' line after the magic number when not empty
};

// PBM: red below 128 is ink (1). PGM: the red sample.
std::vector<std::uint8_t> EncodePnm(const TRgbaImage& image, const TPnmWriteOptions& options = {});
