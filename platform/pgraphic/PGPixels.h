// Small pixel helpers shared by the pack's own readers: palettes, packed indexes, channel scaling.
#pragma once

#include "PGReaders.h"

#include <array>
#include <cstdint>

// Stores one pixel in the picture's blue, green, red order.
inline void PutRgb(std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    p[0] = b;
    p[1] = g;
    p[2] = r;
}

// The index of pixel x in a row of bits-per-pixel indexes packed from the most significant bit.
inline unsigned PackedIndex(const std::uint8_t* row, std::int32_t x, int bits)
{
    const std::size_t bit = static_cast<std::size_t>(x) * static_cast<std::size_t>(bits);
    const int shift = 8 - bits - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

// value (0..max) scaled to 0..255, rounded to nearest.
inline std::uint8_t ScaleToByte(std::uint32_t value, std::uint32_t max)
{
    return static_cast<std::uint8_t>((std::uint64_t{value} * 255 + max / 2) / max);
}

// Throws EReadError(ErrBadIndex); out of line, so that the pixel loops stay small.
[[noreturn]] void ThrowBadIndex();

// A palette of up to 256 colours; indexes at or beyond Count are rejected.
struct TPGPalette {
    std::array<TPGColor, 256> Colors{};
    unsigned Count = 0;

    const TPGColor& At(unsigned index) const
    {
        if (index >= Count) [[unlikely]]
            ThrowBadIndex();
        return Colors[index];
    }
    void Put(std::uint8_t* p, unsigned index) const
    {
        const TPGColor& c = At(index);
        PutRgb(p, c.R, c.G, c.B);
    }
    // Black and white, or a grey ramp of count levels.
    static TPGPalette Grey(unsigned count)
    {
        TPGPalette palette;
        palette.Count = count;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint8_t v = ScaleToByte(i, count - 1);
            palette.Colors[i] = {v, v, v};
        }
        return palette;
    }
};
