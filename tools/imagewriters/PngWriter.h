// PNG writer (libpng) for tests, fixtures and the sample textures. It writes the samples exactly
// as given, so callers can produce every colour type, bit depth and interlace method.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct TPngWriteSpec {
    int Width = 0;
    int Height = 0;
    int ColorType = 2; // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGB + alpha
    int BitDepth = 8;  // 1, 2, 4, 8 or 16 as the colour type allows
    bool Interlaced = false;
    // Height rows, each packed as PNG stores it (ceil(Width * channels * BitDepth / 8) bytes;
    // 16-bit samples big-endian).
    std::vector<uint8_t> Rows;
    std::vector<std::array<uint8_t, 3>> Palette;            // PLTE entries, RGB
    std::vector<uint8_t> Transparency;                      // tRNS contents as stored
    std::vector<std::pair<std::string, std::string>> Texts; // tEXt key, text
    double Gamma = 0;                                       // gAMA when > 0
};

// Bytes of one packed row for the layout's width, colour type and depth.
size_t PngRowBytes(const TPngWriteSpec& layout);

// Encodes the image as a PNG file's bytes. Throws EFileError when libpng refuses the layout.
std::vector<uint8_t> EncodePng(const TPngWriteSpec& layout);

// Writes bytes to a file; throws EFileError when the file cannot be written.
void SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
