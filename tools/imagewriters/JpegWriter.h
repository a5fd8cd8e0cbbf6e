// JPEG writer (libjpeg-turbo) for tests, fixtures and the sample textures.
#pragma once

#include <cstdint>
#include <vector>

struct TJpegWriteSpec {
    int Width = 0;
    int Height = 0;
    int Components = 3; // 1 grey, 3 RGB (stored as YCbCr), 4 CMYK
    // Height rows of Width * Components samples, interleaved (RGB order, or C, M, Y, K).
    std::vector<uint8_t> Samples;
    int Quality = 90;
    bool Progressive = false;
    // Luma sampling factors for colour images: 2 x 2 gives 4:2:0, 1 x 1 gives 4:4:4.
    int LumaH = 2;
    int LumaV = 2;
    // CMYK as Adobe applications store it: every sample inverted, with an Adobe marker.
    bool AdobeInverted = false;
    // Leaves the JFIF marker out (Adobe CMYK files carry none).
    bool WriteJfif = true;
};

// Encodes the image as a JPEG file's bytes. Throws EFileError when libjpeg refuses the layout.
std::vector<uint8_t> EncodeJpeg(const TJpegWriteSpec& layout);
