// Small hostile image files, one set covering every reader: files that declare a huge picture and
// hold little or no pixel data, JPEG files whose scans are many, out of order or of one kind only,
// and files that index past their palette. Used by the readers' tests and by bench/hostile-thumbs,
// which times the thumbnail path on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct THostileFile {
    std::string Name; // file name; its extension chooses the reader
    std::vector<std::uint8_t> Bytes;
    // Bytes of the picture that the file's data can actually fill (0: none); the goal bounds a
    // thumbnail's memory by a fixed allowance plus a multiple of it.
    std::uint64_t FillablePictureBytes = 0;
    // A valid file whose picture its data does not fill (an RLE bitmap's end code leaves the rest
    // to the background): it gets its full picture, beyond that bound.
    bool ValidSparse = false;
};

// Memory the goal allows a thumbnail of the file: a fixed allowance plus four times the picture
// its data can fill.
constexpr std::uint64_t HostileMemoryAllowance = std::uint64_t{64} << 20;
inline std::uint64_t HostileMemoryBound(const THostileFile& file)
{
    return HostileMemoryAllowance + 4 * file.FillablePictureBytes;
}

std::vector<THostileFile> HostileImages();
