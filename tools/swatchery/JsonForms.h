// Forms of library data in the tool's JSON output: text converted from Windows-1252 to UTF-8,
// floats that read back to the same 32-bit value, bytes as lowercase hex.
#pragma once

#include "CodePage.h" // Cp1252ToUtf8

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// JSON documents of the tool: keys in the order they are added; floating-point numbers are
// 32-bit, so the writer prints each with the digits of a float (at most 9 significant ones),
// which read back to the same float.
using TJson = nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool,
                                   std::int64_t, std::uint64_t, float>;

// A number that reads back to the same float (at most 9 significant digits); NaN and the infinities
// as the strings "nan", "inf" and "-inf".
TJson JsonFloat(float value);

// Two lowercase hex digits per byte.
std::string HexBytes(std::span<const std::uint8_t> bytes);
