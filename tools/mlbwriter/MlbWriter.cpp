/*
 * Builds material library files as little-endian bytes in memory. TByteWriter appends values to a
 * growing buffer; the chunk data functions fill such buffers from material and shader records, and
 * TMlbWriter puts a chunk header before the data and can save the result. TMlbWriter appends
 * strictly in call order and does not check that order, so the caller writes the chunks first and
 * the end marker last. The parameter, shader and layer helpers work at the other end: they build
 * the records that ShaderBoxData later turns into bytes.
 */
#include "MlbWriter.h"

#include "SysUtils.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

TByteWriter& TByteWriter::U8(std::uint8_t value)
{
    Bytes.push_back(value);
    return *this;
}

// Low byte first: 0x1234 is stored as 34 12. U32 and the float writers keep the same order,
// whatever the machine's own byte order is.
TByteWriter& TByteWriter::U16(std::uint16_t value)
{
    U8(static_cast<std::uint8_t>(value));
    return U8(static_cast<std::uint8_t>(value >> 8));
}

TByteWriter& TByteWriter::U32(std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        U8(static_cast<std::uint8_t>(value >> (8 * i)));
    return *this;
}

TByteWriter& TByteWriter::F32(float value)
{
    return U32(std::bit_cast<std::uint32_t>(value));
}

TByteWriter& TByteWriter::F64(double value)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    U32(static_cast<std::uint32_t>(bits));
    return U32(static_cast<std::uint32_t>(bits >> 32));
}

// The span must not view this writer's own Bytes, since the insert may reallocate them while they
// are being read.
TByteWriter& TByteWriter::Raw(std::span<const std::uint8_t> bytes)
{
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

TByteWriter& TByteWriter::Raw(std::string_view bytes)
{
    Bytes.insert(Bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

TByteWriter& TByteWriter::Zeros(std::size_t n)
{
    Bytes.insert(Bytes.end(), n, 0);
    return *this;
}

TByteWriter& TByteWriter::String(std::string_view text)
{
    return StringWithLength(static_cast<std::uint16_t>(text.size()), text);
}

TByteWriter& TByteWriter::StringWithLength(std::uint16_t length, std::string_view bytes)
{
    U16(length);
    return Raw(bytes);
}

TFileHeaderBytes DefaultFileHeader()
{
    TFileHeaderBytes header{};
    // The text takes 27 bytes with its closing 0x1A; the remaining 5 of the 32 stay zero from the
    // initialiser.
    constexpr std::string_view text = "Swatchery material library\x1a";
    std::copy(text.begin(), text.end(), header.begin());
    return header;
}

TMlbWriter::TMlbWriter(const TFileHeaderBytes& header)
{
    Out.Raw(header);
}

TMlbWriter& TMlbWriter::Chunk(const TChunkFields& fields, const TByteWriter& data)
{
    // A tag shorter than 4 bytes is padded with zeros and a longer one is cut. The view below
    // needs its explicit length, because one made from the bare pointer would stop at the first
    // zero.
    char tag[4] = {0, 0, 0, 0};
    std::copy_n(fields.Tag.begin(), std::min<std::size_t>(fields.Tag.size(), 4), tag);
    Out.Raw(std::string_view(tag, 4));
    Out.U16(fields.HeaderWord).U16(fields.Version).U32(fields.Id).U32(fields.ParentId);
    // An explicit DataSize changes only the header; the data bytes still follow in full. The
    // header comes to 4 + 2 + 2 + 4 + 4 + 4 = 20 bytes.
    Out.I32(fields.DataSize.value_or(static_cast<std::int32_t>(data.Size())));
    Out.Append(data);
    return *this;
}

// Has the size of a chunk header, so it reads as one with the tag "END " and zero in its other
// fields, the data size included.
TMlbWriter& TMlbWriter::EndMarker()
{
    Out.Raw(std::string_view("END ")).Zeros(16);
    return *this;
}

TMlbWriter& TMlbWriter::Raw(std::span<const std::uint8_t> bytes)
{
    Out.Raw(bytes);
    return *this;
}

void TMlbWriter::SaveToFile(const std::string& path) const
{
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw EFileError(path + ": cannot create: " + std::strerror(errno));
    const auto& bytes = Out.Bytes;
    // release() hands the file to fclose, so the deleter cannot close it a second time; when
    // fwrite falls short, this fclose is not reached and the deleter does the closing. The fclose
    // result matters because buffered bytes may be written out only then.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fclose(file.release()) != 0)
        throw EFileError(path + ": cannot write: " + std::strerror(errno));
}

// ---------------------------------------------------------------------------------------------

TByteWriter EntryData(std::string_view name)
{
    TByteWriter out;
    out.String(name).U16(0);
    return out;
}

// The layout has no lengths or tags, so the order is the format: 5 single bytes, 4 colour floats,
// 3 property floats and Ior make 5 + 16 + 12 + 4 = 37 bytes.
void WriteSurfaceBlock(TByteWriter& out, const TMaterialData& m)
{
    out.U8(m.Reserved[0]).U8(m.Reserved[1]);
    out.U8(static_cast<std::uint8_t>(m.Shading)).U8(static_cast<std::uint8_t>(m.Faceting));
    out.U8(m.AutofacetAngle);
    for (float c : m.Color)
        out.F32(c);
    for (float p : m.SurfaceProps)
        out.F32(p);
    out.F32(m.Ior);
}

void WriteEnvironmentRecord(TByteWriter& out, const TTsEnvironData& env, std::uint8_t mark)
{
    out.U8('e').U8(mark).U8(env.Flags).String(env.FileName);
}

void WriteTextureRecord(TByteWriter& out, const TTsTextureData& texture, std::uint8_t mark)
{
    out.U8('t').U8(mark).U8(texture.Flags).String(texture.FileName);
    for (float v : texture.Values)
        out.F32(v);
}

void WriteBumpRecord(TByteWriter& out, const TTsBumpData& bump, std::uint8_t mark)
{
    out.U8('b').U8(mark).U8(bump.Flags).String(bump.FileName);
    for (std::uint32_t v : bump.Values)
        out.U32(v);
}

namespace {

// Size counts the bytes taken from the proc array, without the letter and mark before them, so a
// kind 1 record occupies 101 bytes in the file.
struct TProcKind {
    char Letter;
    std::size_t Size;
};
// Indexed by kind - 1.
constexpr TProcKind ProcKinds[] = {{'g', 99}, {'m', 55}, {'w', 77}};

const TProcKind* FindProcKind(int kind)
{
    return kind >= 1 && kind <= 3 ? &ProcKinds[kind - 1] : nullptr;
}

} // namespace

std::size_t ProcRecordSize(int kind)
{
    const TProcKind* k = FindProcKind(kind);
    return k ? k->Size : 0;
}

char ProcRecordLetter(int kind)
{
    const TProcKind* k = FindProcKind(kind);
    return k ? k->Letter : 0;
}

void WriteProcRecord(TByteWriter& out, int kind, const std::array<std::uint8_t, 99>& proc,
                     std::uint8_t mark)
{
    const TProcKind* k = FindProcKind(kind);
    if (!k)
        return;
    out.U8(static_cast<std::uint8_t>(k->Letter)).U8(mark);
    out.Raw(std::span(proc.data(), k->Size));
}

TByteWriter MaterialData(const TMaterialData& m)
{
    TByteWriter out;
    WriteSurfaceBlock(out, m);
    if (!m.Environment.FileName.empty())
        WriteEnvironmentRecord(out, m.Environment);
    if (!m.Texture.FileName.empty())
        WriteTextureRecord(out, m.Texture);
    if (!m.Bump.FileName.empty())
        WriteBumpRecord(out, m.Bump);
    // Byte 0 of ProcTexture is the kind as well as part of the data. When it is 0, no record is
    // written.
    WriteProcRecord(out, m.ProcTexture[0], m.ProcTexture);
    return out;
}

TByteWriter SwatchData(std::uint32_t width, std::uint32_t height,
                       std::span<const std::uint8_t> rgbxPixels)
{
    TByteWriter out;
    out.U32(width).U32(height).Raw(rgbxPixels);
    return out;
}

// ---------------------------------------------------------------------------------------------

void WriteShaderHeader(TByteWriter& out, const TShaderData& shader, std::uint16_t version)
{
    // Classes count from 1 in the record and from 0 in the file, so class 3 is written as 2.
    out.U8(static_cast<std::uint8_t>(shader.Class - 1)).String(shader.InternalName);
    if (version == 1)
        out.I32(shader.Count);
    else
        out.U8(static_cast<std::uint8_t>(shader.Count));
}

void WriteParamRaw(TByteWriter& out, std::string_view name, std::int32_t type,
                   std::span<const std::uint8_t> value)
{
    out.String(name).I32(type).Raw(value);
}

void WriteParam(TByteWriter& out, const TShaderParam& param)
{
    if (param.ParamType == ptText) {
        out.String(param.Name).I32(ptText).String(param.Text);
        return;
    }
    WriteParamRaw(out, param.Name, param.ParamType,
                  std::span(param.Value.data(), ParamTypeWidth(param.ParamType)));
}

namespace {

void WritePlainParams(TByteWriter& out, const TShaderData& shader)
{
    if (const TShaderParams* params = shader.PlainParams()) {
        for (const TShaderParam& p : *params)
            WriteParam(out, p);
    }
}

} // namespace

// Writes three groups of name, type and value: the shader, the weight and the map. The shader
// header and parameters are present only after an enabled byte of 1, so a disabled layer is short:
// with the name "Layer 1", a float weight and no map file it takes 14 + 18 + 13 = 45 bytes.
void WriteLayer(TByteWriter& out, const TLayerData& layer, std::uint16_t version,
                std::int32_t weightType)
{
    out.String(layer.Name).U32(0).U8(layer.Enabled ? 1 : 0);
    if (layer.Enabled) {
        WriteShaderHeader(out, layer.Shader, version);
        WritePlainParams(out, layer.Shader);
    }
    out.String(layer.WeightName).I32(weightType);
    if (weightType == ptFloat)
        out.F32(layer.Weight);
    else
        out.U8(0);
    out.String(layer.MapName).U32(ptText).String(layer.MapFile);
}

TByteWriter ShaderBoxData(const TShadersData& shaders, std::uint16_t version)
{
    TByteWriter out;
    for (const TShaderData& slot : shaders.Slots) {
        WriteShaderHeader(out, slot, version);
        if (!slot.Layered) {
            WritePlainParams(out, slot);
            continue;
        }
        const TLayers* layers = slot.Layers();
        // Layers past the eighth are left out and missing ones are filled with disabled records,
        // so a layered slot has eight records whatever it was given.
        const std::size_t given = layers ? std::min<std::size_t>(layers->size(), 8) : 0;
        for (std::size_t i = 0; i < given; ++i)
            WriteLayer(out, (*layers)[i], version);
        for (std::size_t i = given; i < LayerRecordsPerShader; ++i)
            WriteLayer(out, MakeLayer(static_cast<int>(i) + 1, std::nullopt), version);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

namespace {

TShaderParam MakeParam(std::string_view name, TParamType type, const TByteWriter& value)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = type;
    // Value has a fixed size, so the copy takes at most its length. WriteParam later derives the
    // number of bytes to write from ParamType, not from what was copied here.
    std::copy_n(value.Bytes.begin(), std::min(value.Size(), p.Value.size()), p.Value.begin());
    return p;
}

} // namespace

TShaderParam FloatParam(std::string_view name, float value)
{
    return MakeParam(name, ptFloat, TByteWriter().F32(value));
}

TShaderParam DoubleParam(std::string_view name, double value)
{
    return MakeParam(name, ptDouble, TByteWriter().F64(value));
}

TShaderParam IntParam(std::string_view name, std::int32_t value)
{
    return MakeParam(name, ptInt32, TByteWriter().I32(value));
}

TShaderParam UInt8Param(std::string_view name, std::uint8_t value)
{
    return MakeParam(name, ptUInt8, TByteWriter().U8(value));
}

TShaderParam BoolParam(std::string_view name, bool value)
{
    return MakeParam(name, ptBool, TByteWriter().U32(value ? 1 : 0));
}

TShaderParam ColorParam(std::string_view name, float r, float g, float b)
{
    return MakeParam(name, ptColor, TByteWriter().F32(r).F32(g).F32(b));
}

TShaderParam VectorParam(std::string_view name, float x, float y, float z)
{
    return MakeParam(name, ptVector, TByteWriter().F32(x).F32(y).F32(z));
}

TShaderParam Color4Param(std::string_view name, float r, float g, float b, float a)
{
    return MakeParam(name, ptColor4, TByteWriter().F32(r).F32(g).F32(b).F32(a));
}

TShaderParam TextParam(std::string_view name, std::string_view text)
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = ptText;
    p.Text = text;
    return p;
}

TShaderData PlainShader(std::int32_t shaderClass, std::string_view internalName,
                        TShaderParams params)
{
    TShaderData s;
    s.Class = shaderClass;
    s.InternalName = internalName;
    s.Name = internalName;
    // Read before the move below, which may leave params empty.
    s.Count = static_cast<std::int32_t>(params.size());
    s.Params = std::move(params);
    return s;
}

TShaderData LayeredShader(std::int32_t shaderClass, std::string_view internalName, TLayers layers)
{
    TShaderData s;
    s.Class = shaderClass;
    s.InternalName = internalName;
    s.Name = internalName;
    s.Layered = true;
    // Three per layer, matching the groups WriteLayer writes: 2 layers give 6, even though
    // ShaderBoxData adds padding records after them.
    s.Count = static_cast<std::int32_t>(3 * layers.size());
    s.Params = std::move(layers);
    return s;
}

TLayerData MakeLayer(int k, std::optional<TShaderData> shader, float weight,
                     std::string_view mapFile)
{
    TLayerData layer;
    const std::string n = std::to_string(k);
    layer.Name = "Layer " + n;
    layer.WeightName = "Weight " + n;
    layer.MapName = "Map " + n;
    layer.Weight = weight;
    layer.MapFile = mapFile;
    if (shader) {
        layer.Enabled = true;
        layer.Shader = std::move(*shader);
    }
    return layer;
}
