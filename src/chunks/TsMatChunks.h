// Decoders of the material payloads of a library: "Mat1" / "PrTx" chunks into a TMaterialData,
// "ShBx" chunks into a TShadersData. Each reads the current chunk's data through the reader, in
// file order, and stops where its data ends; data it cannot read raises an exception (EReadError,
// EParamTypeError), which makes the library loader drop the chunk.
#pragma once

#include "TsChunkFile.h"
#include "TsMaterialData.h"

#include <string_view>

// Failure texts of parameter records, raised as EParamTypeError with the type read.
inline constexpr const char* UnknownParamTypeText = "Unknown ParamType (%d)"; // outside 0..52
inline constexpr const char* InvalidParamTypeText = "Invalid ParamType (%d)"; // width 0

// Number of layer records a layered shader holds in a file, whatever its Count says.
constexpr int LayersPerLayeredShader = 8;

// The surface block, then sub-records ('e', 't', 'b', 'g', 'm', 'w') until two bytes whose first
// is none of those letters; those two bytes are left unread.
TMaterialData ReadMaterial(TTsChunkFile& reader);

// Four shader records, slots 1 to 4. Parameter counts are 32-bit when the chunk header's Version
// is 1, one byte otherwise. Display names come from the host (ShaderDisplayName).
TShadersData ReadShaders(TTsChunkFile& reader);

// Class byte (stored as class - 1), internal name, count. Sets the display name from the host.
// layerShader: the shader of a layer, which is never layered itself.
void ReadShaderHeader(TTsChunkFile& reader, TShaderData& record, bool layerShader = false);
// record.Count parameter records into a new list (empty for a count of 0 or below).
void ReadParams(TTsChunkFile& reader, TShaderData& record);
// Eight layer records into a new list; record.Count keeps its value.
void ReadLayers(TTsChunkFile& reader, TShaderData& record);

// True exactly for "c_layers", "r_layers" and "d_layers".
bool IsLayeredName(std::string_view name);
