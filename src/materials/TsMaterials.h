// Writing a material record into a host material and reading one back: the basic surface
// properties, the image texture, bump, environment and procedural texture, and the byte records
// the host takes them in.
#pragma once

#include "TsMaterialData.h"
#include "TsxApi41.h"

#include <array>
#include <cstdint>

using TPackedColor = std::array<std::uint8_t, tsxCOLOR_SIZE>;
using TColor = std::array<float, 4>;
using TSurfacePropsRecord = std::array<std::uint8_t, tsxSURFPROPS_SIZE>;
using TTexturePropsRecord = std::array<std::uint8_t, tsxTEXTUREPROPS_SIZE>;
using TBumpPropsRecord = std::array<std::uint8_t, tsxBUMPPROPS_SIZE>;
using TProcTextureRecord = std::array<std::uint8_t, tsxPROCTEXTURE_SIZE>;

// Byte k is the low 8 bits of component k x 255 rounded to the nearest integer, halves to even;
// components outside 0..1 are not clamped (1.5 gives 126, -0.2 gives 205). A component without
// an integer value (NaN, an infinity) gives 0; huge values keep the low 8 bits of their integer.
TPackedColor PackColor(const TColor& color);
// Component k is byte k / 255.
TColor UnpackColor(const TPackedColor& bytes);

// Host codes of the modes: shading 'f' 1, 'p' 2, 'm' 4; faceting 'f' 1, 'a' 2, 's' 4. Any other
// character gives 2; any other code gives 'p' or 'a'.
std::int32_t ShadingCode(char shading);
std::int32_t FacetingCode(char faceting);
char ShadingOfCode(std::int32_t code);
char FacetingOfCode(std::int32_t code);

// The records passed to the host by pointer, little-endian.
TSurfacePropsRecord SurfacePropsRecord(const TMaterialData& record);   // 3 floats
TTexturePropsRecord TexturePropsRecord(const TTsTextureData& texture); // 4 floats, u16 flags
TBumpPropsRecord BumpPropsRecord(const TTsBumpData& bump);             // 5 values, u16 flags
// The 16-bit kind at 0 and the block of that kind (1 at 4, 2 at 56, 3 at 92) filled from the
// procedural bytes; every other byte 0. A kind other than 1..3 gives the kind alone.
TProcTextureRecord ProcTextureRecord(const std::array<std::uint8_t, ProcTextureSize>& proc);

// Writes the record into the host material, in this order: shading, faceting, auto-facet angle,
// colour, surface properties, index of refraction, image texture; with full also bump,
// environment and procedural texture; finally the host makes the material's shaders from these
// properties. Map file names are resolved in place against the host's folders (the record then
// holds the full path found, or the bare file name), and a map whose file is not found is not
// sent. A host call that fails leaves that property as the host has it and the sequence goes
// on; an error (raised by a resolution) ends it at that step and is dropped. True when the
// sequence ran to its end.
bool ApplyMaterial(TMaterialData& record, tsxMATERIAL material, bool full);

// Reads shading, faceting, auto-facet angle, colour, surface properties and index of refraction
// of the host material into the record; the maps and Reserved stay. Nothing for material 0.
void CaptureMaterial(tsxMATERIAL material, TMaterialData& record);
