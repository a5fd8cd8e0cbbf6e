#include "TsMatChunks.h"

#include "SysUtils.h"
#include "TsShaderParams.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// The smallest parameter record: an empty counted name (2), the type (4) and one value byte.
constexpr std::int64_t MinParamRecordSize = 7;

void ReadEnvironment(TTsChunkFile& reader, TMaterialData& m)
{
    m.Environment.Flags = reader.ReadByte();
    m.Environment.FileName = reader.ReadString();
}

void ReadTexture(TTsChunkFile& reader, TMaterialData& m)
{
    m.Texture.Flags = reader.ReadByte();
    m.Texture.FileName = reader.ReadString();
    for (float& v : m.Texture.Values)
        v = reader.ReadSingle();
}

void ReadBump(TTsChunkFile& reader, TMaterialData& m)
{
    m.Bump.Flags = reader.ReadByte();
    m.Bump.FileName = reader.ReadString();
    for (std::uint32_t& v : m.Bump.Values)
        v = reader.ReadUInt32();
}

// A procedural record overwrites the first size bytes of ProcTexture; byte 0 becomes its kind.
// A shorter record leaves the bytes after it as an earlier, longer one left them.
template <std::uint8_t Kind, std::size_t Size>
void ReadProcedural(TTsChunkFile& reader, TMaterialData& m)
{
    static_assert(Size <= ProcTextureSize);
    std::array<std::uint8_t, Size> bytes;
    reader.ReadBytes(bytes.data(), Size);
    std::copy(bytes.begin(), bytes.end(), m.ProcTexture.begin());
    m.ProcTexture[0] = Kind;
}

struct TSubRecord {
    char Letter;
    void (*Read)(TTsChunkFile&, TMaterialData&);
};

const TSubRecord SubRecords[] = {
    {'e', ReadEnvironment},       {'t', ReadTexture},           {'b', ReadBump},
    {'g', ReadProcedural<1, 99>}, {'m', ReadProcedural<2, 55>}, {'w', ReadProcedural<3, 77>},
};

const TSubRecord* FindSubRecord(std::uint8_t letter)
{
    for (const TSubRecord& s : SubRecords) {
        if (static_cast<std::uint8_t>(s.Letter) == letter)
            return &s;
    }
    return nullptr;
}

[[noreturn]] void ThrowParamType(const char* format, std::int32_t type)
{
    char text[64];
    std::snprintf(text, sizeof text, format, static_cast<int>(type));
    throw EParamTypeError(text);
}

TShaderParam ReadParam(TTsChunkFile& reader)
{
    TShaderParam param;
    param.SetName(reader.ReadString());
    const std::int32_t type = reader.ReadInt32();
    if (type < 0 || type > MaxParamType)
        ThrowParamType(UnknownParamTypeText, type);
    param.ParamType = static_cast<std::uint8_t>(type);
    if (type == ptText) {
        param.Text = reader.ReadString();
        return param;
    }
    const std::size_t width = ParamTypeWidth(type);
    if (width == 0)
        ThrowParamType(InvalidParamTypeText, type);
    reader.ReadBytes(param.Value.data(), width);
    return param;
}

TLayerData ReadLayer(TTsChunkFile& reader)
{
    TLayerData layer;
    layer.Name = reader.ReadString();
    reader.ReadUInt32(); // not interpreted
    layer.Enabled = reader.ReadByte() != 0;
    if (layer.Enabled) {
        ReadShaderHeader(reader, layer.Shader, true);
        ReadParams(reader, layer.Shader);
    }
    layer.WeightName = reader.ReadString();
    const std::int32_t weightType = reader.ReadInt32();
    if (weightType == ptFloat)
        layer.Weight = reader.ReadSingle();
    else
        reader.ReadByte(); // discarded; the weight stays 1.0
    layer.MapName = reader.ReadString();
    reader.ReadUInt32(); // not interpreted
    layer.MapFile = reader.ReadString();
    return layer;
}

} // namespace

TMaterialData ReadMaterial(TTsChunkFile& reader)
{
    TMaterialData m;
    reader.ReadBytes(m.SurfaceBytes(), SurfaceBlockSize);
    for (;;) {
        std::uint8_t code[2];
        reader.ReadBytes(code, sizeof code); // the second byte is not examined
        const TSubRecord* sub = FindSubRecord(code[0]);
        if (!sub) {
            reader.SkipBytes(-2);
            return m;
        }
        sub->Read(reader, m);
    }
}

bool IsLayeredName(std::string_view name)
{
    return name == "c_layers" || name == "r_layers" || name == "d_layers";
}

void ReadShaderHeader(TTsChunkFile& reader, TShaderData& record, bool layerShader)
{
    record.Class = reader.ReadByte() + 1;
    record.InternalName = reader.ReadString();
    record.Name = ShaderDisplayName(record.InternalName, record.Class);
    record.Count = reader.Header().Version == 1 ? reader.ReadInt32() : reader.ReadByte();
    record.Layered = !layerShader && IsLayeredName(record.InternalName);
}

void ReadParams(TTsChunkFile& reader, TShaderData& record)
{
    // Every record takes at least MinParamRecordSize bytes, so a count the
    // rest of the file cannot hold would end in a read error anyway: fail at once, before a
    // hostile count has filled memory with records read from the remaining bytes.
    TShaderParams& params = record.Params.emplace<TShaderParams>();
    if (record.Count > (reader.Size() - reader.Position()) / MinParamRecordSize)
        throw EReadError(reader.FileName() + ": parameter count beyond the end of the file");
    for (std::int32_t i = 0; i < record.Count; ++i)
        params.push_back(ReadParam(reader));
}

void ReadLayers(TTsChunkFile& reader, TShaderData& record)
{
    TLayers& layers = record.Params.emplace<TLayers>();
    for (int i = 0; i < LayersPerLayeredShader; ++i)
        layers.push_back(ReadLayer(reader));
}

TShadersData ReadShaders(TTsChunkFile& reader)
{
    TShadersData shaders;
    for (TShaderData& slot : shaders.Slots) {
        ReadShaderHeader(reader, slot);
        if (slot.Layered)
            ReadLayers(reader, slot);
        else
            ReadParams(reader, slot);
    }
    return shaders;
}
