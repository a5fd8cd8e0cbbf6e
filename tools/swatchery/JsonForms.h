// Forms of library data in the tool's JSON output: text converted from Windows-1252 to UTF-8,
// floats that read back to the same 32-bit value, bytes as lowercase hex.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Every byte is one character of Windows-1252; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same number, as Windows
// converts them.
std::string Cp1252ToUtf8(std::string_view text);

// The shortest decimal number that reads back to the same float (at most 9 significant digits);
// NaN and the infinities as the strings "nan", "inf" and "-inf".
nlohmann::ordered_json JsonFloat(float value);

// Two lowercase hex digits per byte.
std::string HexBytes(std::span<const std::uint8_t> bytes);
