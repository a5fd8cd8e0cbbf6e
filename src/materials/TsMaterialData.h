// The records of one material: TMaterialData with its basic surface properties and maps, and
// TShadersData with the four shader slots, each a TShaderData holding plain parameters or layers.
#pragma once

#include "ByteOrder.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Material record

// A 32-bit IEEE float kept as its 4 little-endian file bytes. Its alignment is 1, so a record of
// such fields has the file's exact layout without packing, and references to its fields are
// always properly aligned.
class TFloatLE {
public:
    constexpr TFloatLE() = default;
    constexpr TFloatLE(float value) { *this = value; }
    constexpr TFloatLE& operator=(float value)
    {
        PutFloatLE(Bytes, value);
        return *this;
    }
    constexpr operator float() const
    {
        return GetFloatLE(Bytes);
    }

private:
    std::uint8_t Bytes[4] = {0, 0, 0, 0};
};

// The first 37 bytes of a material chunk, laid out exactly as in the file so that they are read
// in one piece (TMaterialData::SurfaceBytes).
struct TSurfaceBlock {
    std::uint8_t Reserved[2] = {0, 0}; // kept as read; never sent to the host
    char Shading = 0;                  // 'f', 'p' or 'm'
    char Faceting = 0;                 // 'f', 'a' or 's'
    std::uint8_t AutofacetAngle = 0;
    TFloatLE Color[4];        // red, green, blue 0..1; [3] is the transparency
    TFloatLE SurfaceProps[3]; // the host's three surface property values
    TFloatLE Ior;             // index of refraction
};

constexpr std::size_t SurfaceBlockSize = 37;
static_assert(sizeof(TSurfaceBlock) == SurfaceBlockSize && alignof(TSurfaceBlock) == 1);
static_assert(offsetof(TSurfaceBlock, Shading) == 2 && offsetof(TSurfaceBlock, Faceting) == 3 &&
              offsetof(TSurfaceBlock, AutofacetAngle) == 4 && offsetof(TSurfaceBlock, Color) == 5 &&
              offsetof(TSurfaceBlock, SurfaceProps) == 21 && offsetof(TSurfaceBlock, Ior) == 33);

struct TTsEnvironData {
    std::uint8_t Flags = 0;
    std::string FileName; // empty: no environment map
};

struct TTsTextureData {
    std::uint8_t Flags = 0;
    std::string FileName; // empty: no texture map
    float Values[4] = {0, 0, 0, 0};
};

struct TTsBumpData {
    std::uint8_t Flags = 0;
    std::string FileName;                      // empty: no bump map
    std::uint32_t Values[5] = {0, 0, 0, 0, 0}; // passed to the host unchanged
};

constexpr std::size_t ProcTextureSize = 99;

// A material: the surface block (its fields are reached directly, m.Color[0]) and the maps.
// Created with every field zero or empty.
class TMaterialData : public TSurfaceBlock {
public:
    TTsEnvironData Environment;
    TTsTextureData Texture;
    TTsBumpData Bump;
    // Byte 0 is the kind: 0 none, 1, 2 or 3; the rest follows that kind's layout.
    std::array<std::uint8_t, ProcTextureSize> ProcTexture{};

    // The 37 bytes of the surface block in file layout.
    std::uint8_t* SurfaceBytes() { return reinterpret_cast<std::uint8_t*>(Surface()); }
    const std::uint8_t* SurfaceBytes() const
    {
        return reinterpret_cast<const std::uint8_t*>(Surface());
    }
    TSurfaceBlock* Surface() { return this; }
    const TSurfaceBlock* Surface() const { return this; }
};

// ---------------------------------------------------------------------------------------------
// Parameter types

// Value types of shader parameters as stored in files and in TShaderParam::Value.
enum TParamType : std::uint8_t {
    ptInt32 = 1,   // signed 32-bit
    ptUInt32 = 2,  // unsigned 32-bit
    ptFloat = 3,   // 32-bit float
    ptDouble = 4,  // 64-bit float
    ptBool = 6,    // 4 bytes; true when the first byte is 1
    ptColor = 7,   // three floats
    ptVector = 8,  // three floats
    ptVector2 = 9, // three floats
    ptText = 10,   // counted string in files, kept in TShaderParam::Text
    ptInt16 = 33,  // signed 16-bit
    ptUInt16 = 34, // unsigned 16-bit
    ptUInt8 = 45,  // unsigned 8-bit
    ptColor4 = 49, // four floats
};

constexpr int MaxParamType = 52; // higher types are unknown
constexpr std::size_t MaxParamValueSize = 16;

// Number of value bytes of a parameter type; 0 for ptText (stored as a string), for every type
// not listed above and for types outside 0..MaxParamType.
std::size_t ParamTypeWidth(int paramType);
// True for the types a file may hold: ptText and every type of nonzero width.
bool IsValidParamType(int paramType);

// ---------------------------------------------------------------------------------------------
// Shader records

constexpr std::size_t MaxParamNameLength = 64;

class TShaderParam {
public:
    std::string Name; // at most MaxParamNameLength characters, see SetName
    std::uint8_t ParamType = 0;
    std::array<std::uint8_t, MaxParamValueSize> Value{}; // raw bytes, the type's width meaningful
    std::string Text;                                    // the value of a ptText parameter

    // Stores a name cut to its first MaxParamNameLength characters.
    void SetName(std::string_view name);
};

class TLayerData;
using TShaderParams = std::vector<TShaderParam>;
using TLayers = std::vector<TLayerData>;

// Params of a shader record: none, plain parameters, or the layers of a layered shader.
using TShaderParamList = std::variant<std::monostate, TShaderParams, TLayers>;

// One shader slot or one layer's shader.
class TShaderData {
public:
    std::int32_t Class = 0; // host shader class 1..4; 0 matches any class in a lookup
    std::string InternalName;
    std::string Name;        // display name
    bool Layered = false;    // true: Params holds TLayers, else TShaderParams (or none)
    std::int32_t Count = 0;  // parameter count as read or captured
    TShaderParamList Params; // owned

    bool HasParams() const { return !std::holds_alternative<std::monostate>(Params); }
    // The plain parameters, or nullptr when Params holds none or layers.
    TShaderParams* PlainParams() { return std::get_if<TShaderParams>(&Params); }
    const TShaderParams* PlainParams() const { return std::get_if<TShaderParams>(&Params); }
    // The layers, or nullptr when Params holds none or plain parameters.
    TLayers* Layers() { return std::get_if<TLayers>(&Params); }
    const TLayers* Layers() const { return std::get_if<TLayers>(&Params); }
};

// Internal (and display) name of an empty layer's shader.
inline constexpr std::string_view NoneShaderName = "none";

// One layer of a layered shader. In the host a layer is a triple of parameters: the layer's
// shader, a float weight and a file name.
class TLayerData {
public:
    TLayerData();

    std::string Name; // name of the layer's shader parameter
    bool Enabled = false;
    TShaderData Shader; // owned; "none" while the layer is empty
    std::string WeightName;
    float Weight = 1.0f;
    std::string MapName;
    std::string MapFile;
};

constexpr std::size_t ShaderSlotCount = 4;

// The four shader slots of a material; slot index 0..3 is the host's slot 1..4 (colour,
// transparency, reflectance, displacement).
class TShadersData {
public:
    std::array<TShaderData, ShaderSlotCount> Slots;
};

// Sets Count to 0 and drops every parameter or layer; class, names and Layered stay.
void ClearShader(TShaderData& record);

// The record itself when it is plain and its internal or display name equals name; for a
// layered record the first layer shader that matches (the layered record's own names are not
// compared). nullptr when nothing matches.
TShaderData* FindShaderRecord(TShaderData& record, std::string_view name);
const TShaderData* FindShaderRecord(const TShaderData& record, std::string_view name);
