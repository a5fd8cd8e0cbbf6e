// TIFF writer (libtiff) for tests, fixtures and the sample textures. Samples are written as
// given, so callers choose photometric interpretation, depth, compression and strips or tiles.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TTiffWriteSpec {
    int Width = 0;
    int Height = 0;
    int SamplesPerPixel = 3;
    int BitsPerSample = 8;
    int Photometric = 2; // TIFF codes: 0 min-is-white, 1 min-is-black, 2 RGB, 3 palette, 5 CMYK
    int Compression = 1; // TIFF codes: 1 none, 5 LZW, 7 JPEG, 8 Deflate, 32773 PackBits
    bool UnassociatedAlpha = false; // the last sample is alpha (extra sample, unassociated)
    int TileSize = 0;               // > 0: square tiles of this size (a multiple of 16); 0: strips
    int RowsPerStrip = 16;
    int Pages = 1;       // the image is written this many times, as that many directories
    int Orientation = 1; // TIFF codes: 1 top-left, 4 bottom-left (rows stored bottom up), ...
    // Height rows packed as TIFF stores them: ceil(Width * SamplesPerPixel * BitsPerSample / 8)
    // bytes each; 16-bit samples in the machine's byte order (libtiff records it).
    std::vector<uint8_t> Rows;
    std::vector<uint16_t> ColorMap; // palette images: 3 * 2^BitsPerSample entries, R then G then B
};

size_t TiffRowBytes(const TTiffWriteSpec& layout);

// Writes the TIFF file. Throws EFileError when libtiff refuses the layout or the file.
void WriteTiff(const std::string& path, const TTiffWriteSpec& layout);
