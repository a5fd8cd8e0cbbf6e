// JSON forms shared by the catalogue, the scene loader and the state writer. Private to
// libtsxapi.
#pragma once

#include "SimModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace SimHost {

// Objects keep the order of their keys: a scene file's materials are made in the file's order and
// the state reads in the order it is written.
using json = nlohmann::ordered_json;

[[noreturn]] inline void Fail(const std::string& where, const std::string& what)
{
    throw std::runtime_error(where + ": " + what);
}

// The value bytes of a host value type from JSON: true/false for type 1, an integer in the
// type's range for 2 to 6, a number for 7 and 8, an array of 3 (4 for type 13) numbers for 10
// to 13. Not for text or nested infos. Throws std::runtime_error naming where.
std::vector<uint8_t> ValueBytes(int32_t type, const json& value, const std::string& where);
// The JSON form of value bytes, as ValueBytes reads it; floats in their shortest decimal form.
json ValueJson(int32_t type, const std::vector<uint8_t>& bytes);
// A float as the double with its shortest decimal form (0.1f gives 0.1, not 0.100000001).
double TidyFloat(float value);

// The text of a regular file of at most MaxJsonFileSize bytes; throws naming the path.
std::string JsonFileText(const std::string& path);
constexpr uintmax_t MaxJsonFileSize = 64u << 20;

} // namespace SimHost
