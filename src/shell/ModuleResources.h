// The module's resources: string 1 and bitmap 101 (34 x 34, 8 bits a pixel).
//
// The host reads them through the exported ModuleGetResource, which returns the resource's bytes
// as the system stores them (they stay valid while the module is loaded) and their size:
// - type 6 (string), id 1: the text, NUL-terminated;
// - type 2 (bitmap), id 101: a device-independent bitmap without file header: a 40-byte
//   information header, 256 palette entries (blue, green, red, 0), then the rows bottom to top,
//   each padded to 4 bytes.
// Other types or ids give null and size 0. The picture is drawn by our code at first use.
#pragma once

#include "TsxPlug.h"

#include <cstdint>

constexpr std::int32_t ResourceTypeBitmap = 2;
constexpr std::int32_t ResourceTypeString = 6;
constexpr std::int32_t ResourceStringId = 1;
constexpr const char* ResourceString = "Swatchery 4 Beta from Quorrelworks";
constexpr int ResourceBitmapSize = 34;

SWATCHERY_EXPORT const void* ModuleGetResource(std::int32_t type, std::int32_t id,
                                               std::uint32_t* size);
