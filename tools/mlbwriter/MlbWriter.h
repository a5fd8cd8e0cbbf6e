// TMlbWriter: writes chunk files (material libraries) byte by byte, in memory or to a file. Every
// field can be set, so a test can build exactly the file it needs, malformed ones included: any
// tag, any DataSize, counted strings whose length word disagrees with their bytes, no end marker.
#pragma once

#include "TsMaterialData.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A growing byte buffer with little-endian number writers.
class TByteWriter {
public:
    std::vector<std::uint8_t> Bytes;

    TByteWriter& U8(std::uint8_t value);
    TByteWriter& U16(std::uint16_t value);
    TByteWriter& U32(std::uint32_t value);
    TByteWriter& I32(std::int32_t value) { return U32(static_cast<std::uint32_t>(value)); }
    TByteWriter& F32(float value);
    TByteWriter& F64(double value);
    TByteWriter& Raw(std::span<const std::uint8_t> bytes);
    TByteWriter& Raw(std::string_view bytes);
    TByteWriter& Zeros(std::size_t n);
    // A counted string: its length as a 16-bit word, then its bytes (no terminator).
    TByteWriter& String(std::string_view text);
    // A counted string whose length word is given separately from the bytes that follow it.
    TByteWriter& StringWithLength(std::uint16_t length, std::string_view bytes);
    TByteWriter& Append(const TByteWriter& other) { return Raw(other.Bytes); }

    std::size_t Size() const { return Bytes.size(); }
};

// One chunk header. DataSize defaults to the size of the data written with it.
struct TChunkFields {
    std::string Tag; // up to 4 bytes, padded with zero bytes
    std::uint16_t HeaderWord = 0;
    std::uint16_t Version = 0;
    std::uint32_t Id = 0;
    std::uint32_t ParentId = 0;
    std::optional<std::int32_t> DataSize;
};

using TFileHeaderBytes = std::array<std::uint8_t, 32>;

// The file header our libraries carry; readers store it without looking at it.
TFileHeaderBytes DefaultFileHeader();

class TMlbWriter {
public:
    // Starts the file with the given 32-byte header.
    explicit TMlbWriter(const TFileHeaderBytes& header = DefaultFileHeader());

    // Appends a chunk header and its data.
    TMlbWriter& Chunk(const TChunkFields& fields, const TByteWriter& data = {});
    // Appends the 20-byte end marker: "END " and 16 zero bytes.
    TMlbWriter& EndMarker();
    // Appends bytes as they are (a truncated chunk, trailing garbage).
    TMlbWriter& Raw(std::span<const std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return Out.Bytes; }
    // Writes the bytes to a file; EFileError when that fails.
    void SaveToFile(const std::string& path) const;

private:
    TByteWriter Out;
};

// ---------------------------------------------------------------------------------------------
// Chunk data of the kinds the library reader decodes.

// "MLbE": the entry name and 2 trailing bytes.
TByteWriter EntryData(std::string_view name);

// "Mat1" / "PrTx": the 37-byte surface block, then sub-records for the maps that are present (a
// non-empty file name, a procedural kind 1..3), in the order environment, texture, bump,
// procedural.
TByteWriter MaterialData(const TMaterialData& material);
void WriteSurfaceBlock(TByteWriter& out, const TMaterialData& material);
// Sub-records; `mark` is the second code byte, which readers do not examine.
void WriteEnvironmentRecord(TByteWriter& out, const TTsEnvironData& env, std::uint8_t mark = 0);
void WriteTextureRecord(TByteWriter& out, const TTsTextureData& texture, std::uint8_t mark = 0);
void WriteBumpRecord(TByteWriter& out, const TTsBumpData& bump, std::uint8_t mark = 0);
// Procedural record of kind 1 ('g', 99 bytes), 2 ('m', 55) or 3 ('w', 77): bytes 0..size-1 of
// proc, whose byte 0 is written as it is.
void WriteProcRecord(TByteWriter& out, int kind, const std::array<std::uint8_t, 99>& proc,
                     std::uint8_t mark = 0);
std::size_t ProcRecordSize(int kind); // 0 for an unknown kind
char ProcRecordLetter(int kind);      // 0 for an unknown kind

// "CImg": width, height, then the pixels as given (4 bytes each: red, green, blue, unused).
TByteWriter SwatchData(std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> rgbxPixels);

// "ShBx": the four slots. Counts are 32-bit when version is 1, else one byte. A slot marked
// Layered writes 8 layer records (its layers, then default empty ones); any other slot writes
// its plain parameters. The count written is the record's Count.
TByteWriter ShaderBoxData(const TShadersData& shaders, std::uint16_t version);
constexpr int LayerRecordsPerShader = 8;
void WriteShaderHeader(TByteWriter& out, const TShaderData& shader, std::uint16_t version);
// A parameter: name, 32-bit type, then Text (type 10) or the type's width of Value bytes.
void WriteParam(TByteWriter& out, const TShaderParam& param);
// A parameter with any 32-bit type (also unknown or invalid ones) and the given value bytes.
void WriteParamRaw(TByteWriter& out, std::string_view name, std::int32_t type,
                   std::span<const std::uint8_t> value);
// A layer record. weightType 3 writes Weight as a float, any other type one zero byte.
void WriteLayer(TByteWriter& out, const TLayerData& layer, std::uint16_t version,
                std::int32_t weightType = ptFloat);

// ---------------------------------------------------------------------------------------------
// Building records

TShaderParam FloatParam(std::string_view name, float value);
TShaderParam DoubleParam(std::string_view name, double value);
TShaderParam IntParam(std::string_view name, std::int32_t value);
TShaderParam UInt8Param(std::string_view name, std::uint8_t value);
TShaderParam BoolParam(std::string_view name, bool value);
TShaderParam ColorParam(std::string_view name, float r, float g, float b);  // ptColor
TShaderParam VectorParam(std::string_view name, float x, float y, float z); // ptVector
TShaderParam Color4Param(std::string_view name, float r, float g, float b, float a);
TShaderParam TextParam(std::string_view name, std::string_view text);

// A plain shader record; Count is the number of parameters.
TShaderData PlainShader(std::int32_t shaderClass, std::string_view internalName,
                        TShaderParams params = {});
// A layered shader record holding the given layers; Count is three parameters per layer.
TShaderData LayeredShader(std::int32_t shaderClass, std::string_view internalName, TLayers layers);
// Layer k (1-based) with the parameter names "Layer k", "Weight k", "Map k".
TLayerData MakeLayer(int k, std::optional<TShaderData> shader, float weight = 1.0f,
                     std::string_view mapFile = {});
