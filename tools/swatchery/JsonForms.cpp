/*
 * Converts floats and bytes for JSON, which has no NaN or infinity: the library would write either
 * as null.
 */
#include "JsonForms.h"

#include <cmath>

TJson JsonFloat(float value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    return value;
}

std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * bytes.size());
    for (const std::uint8_t b : bytes) {
        // High nibble first: 0x0a gives "0a".
        out += Digits[b >> 4];
        out += Digits[b & 15];
    }
    return out;
}
