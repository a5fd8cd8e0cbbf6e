// Hand-made JPEG streams for tests and hostile sample files: markers written one by one, Huffman
// tables of a single one-bit code, so that scans of any shape, order and count can be made with
// little or no entropy data (zero bytes decode as that code: a DC difference of 0, or an end of
// block).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

class TRawJpeg {
public:
    std::vector<std::uint8_t> Bytes;

    TRawJpeg& Soi() { return Marker(0xD8); }
    TRawJpeg& Eoi() { return Marker(0xD9); }
    // APP0 JFIF of the given revision.
    TRawJpeg& Jfif(int major, int minor);
    // Table 0, every step 1.
    TRawJpeg& Dqt();
    // Start of frame: 0xC0 baseline, 0xC2 progressive, 0xC9/0xCA arithmetic sequential/progressive.
    // The first component has sampling factors h x v, the others 1 x 1.
    TRawJpeg& Sof(std::uint8_t type, int width, int height, int components, int h = 1, int v = 1);
    // Huffman table (0 DC, 1 AC) of one code, "0", for symbol.
    TRawJpeg& Dht(int tableClass, int id, std::uint8_t symbol);
    // A scan of the listed components (1-based ids, all on tables 0) and its entropy data.
    TRawJpeg& Sos(std::initializer_list<int> components, int ss, int se, int ah, int al,
                  std::size_t zeroBytes = 0);
    // Bytes as they are, e.g. extraneous bytes before a marker.
    TRawJpeg& Raw(std::initializer_list<std::uint8_t> bytes);

private:
    TRawJpeg& Marker(std::uint8_t code);
    TRawJpeg& Segment(std::uint8_t code, const std::vector<std::uint8_t>& body);
};
