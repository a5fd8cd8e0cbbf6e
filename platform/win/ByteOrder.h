// Little-endian stores and loads for the byte records exchanged with the host and read from
// files: explicit byte assembly, never a cast of a buffer.
#pragma once

#include <bit>
#include <cstdint>

constexpr void PutU16LE(std::uint8_t* p, std::uint16_t value)
{
    p[0] = static_cast<std::uint8_t>(value);
    p[1] = static_cast<std::uint8_t>(value >> 8);
}

constexpr void PutU32LE(std::uint8_t* p, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<std::uint8_t>(value >> (8 * k));
}

constexpr void PutFloatLE(std::uint8_t* p, float value)
{
    PutU32LE(p, std::bit_cast<std::uint32_t>(value));
}

constexpr std::uint16_t GetU16LE(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

constexpr std::uint32_t GetU32LE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

constexpr float GetFloatLE(const std::uint8_t* p)
{
    return std::bit_cast<float>(GetU32LE(p));
}
