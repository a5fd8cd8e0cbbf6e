// Small image files for the thumbnail cache tests, written into a temporary folder that lives as
// long as the fixture.
#pragma once

#include "PGraphic.h"
#include "PngWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// Owns a folder that is created at construction and removed with all its content at destruction,
// so paths taken from it are valid only while it lives.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        // Two random numbers in the name keep tests running at the same time out of each other's
        // folder.
        Path = std::filesystem::temp_directory_path() /
               ("swatchery-thumbs-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(Path);
    }
    ~TempFolder()
    {
        std::error_code ec;
        // The error_code form does not throw on a file system error, which a destructor must not
        // do.
        std::filesystem::remove_all(Path, ec);
    }
    // Only builds the path and creates nothing, so it also serves for files that should be
    // missing.
    std::string File(const std::string& name) const { return (Path / name).string(); }
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const std::string path = File(name);
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the path is returned. Binary mode keeps Windows from expanding line feed bytes.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    std::filesystem::path Path;
};

// A PNG of one colour.
inline std::vector<std::uint8_t> SolidPng(int width, int height, TPGColor c)
{
    TPngWriteSpec layout;
    layout.Width = width;
    layout.Height = height;
    for (int i = 0; i < width * height; ++i)
        layout.Rows.insert(layout.Rows.end(), {c.R, c.G, c.B});
    return EncodePng(layout);
}

// A 24-bit bottom-up Windows bitmap of one colour.
inline std::vector<std::uint8_t> SolidBmp(int width, int height, TPGColor c)
{
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and become 16.
    const std::uint32_t rowSize = (width * 3 + 3) / 4 * 4;
    const std::uint32_t imageSize = rowSize * height;
    std::vector<std::uint8_t> out;
    const auto u16 = [&](std::uint32_t v) {
        out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
    };
    const auto u32 = [&](std::uint32_t v) {
        u16(v & 0xFFFF);
        u16(v >> 16);
    };
    out.insert(out.end(), {'B', 'M'});
    // The 14-byte file header and the 40-byte info header come before the pixels, hence 54.
    u32(54 + imageSize);
    u32(0);
    u32(54);
    u32(40);
    u32(width);
    // A positive height marks the rows as stored from the bottom up.
    u32(height);
    u16(1);
    u16(24);
    u32(0);
    u32(imageSize);
    u32(2835);
    u32(2835);
    u32(0);
    u32(0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out.insert(out.end(), {c.B, c.G, c.R});
        out.resize(out.size() + rowSize - width * 3, 0);
    }
    return out;
}

inline TPGColor PixelAt(const std::vector<std::uint8_t>& pixels, int rowBytes, int x, int y)
{
    // Rows are rowBytes apart, padding included. Pixels are stored blue first, so the bytes are
    // swapped back for TPGColor.
    const std::uint8_t* p = pixels.data() + static_cast<std::size_t>(rowBytes) * y + 3 * x;
    return {p[2], p[1], p[0]};
}
