// The material and shader box decoders, read straight from a chunk written by the library writer.
#include "ChunkTestFiles.h"

#include "SysUtils.h"
#include "TsChunkFile.h"
#include "TsMatChunks.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A file holding one chunk (then the end marker), with a reader entered into that chunk.
class TOneChunk {
public:
    // The path handed to File is what Folder.Write returns, so the chunk and its end marker are
    // already on disk before the reader is constructed.
    TOneChunk(const TChunkFields& fields, const TByteWriter& data)
        : File(Folder.Write("one.mlb", TMlbWriter().Chunk(fields, data).EndMarker()))
    {
        // The decoders under test read from the current position, so the header has to be taken in
        // first. ReadHeader leaves the file at the start of the chunk's data, which DataStart and
        // AtChunkEnd then measure from.
        File.Open();
        File.ReadHeader();
    }
    // True when the decoder stopped exactly at the end of the chunk's data.
    bool AtChunkEnd() const { return File.Position() == File.DataStart() + File.Header().DataSize; }

    // Must stay above File: members are built in declaration order and File's initializer calls
    // Folder.Write. On destruction the order reverses, so the reader goes away before the folder
    // does.
    TempFolder Folder;
    TTsChunkFile File;
};

TChunkFields ShaderBox(std::uint16_t version)
{
    TChunkFields fields = Tagged("ShBx");
    fields.Version = version;
    return fields;
}

// Each field set here differs from its neighbours, so a value read from the wrong offset shows up
// in the checks. The angle of 200 lies above 127 and would not survive a read as a signed byte.
// 0.25, 0.5 and 0.75 are exact in binary, so they can be compared with plain equality.
TMaterialData SampleSurface()
{
    TMaterialData m;
    m.Reserved[0] = 0x34;
    m.Reserved[1] = 0x12;
    m.Shading = 'm';
    m.Faceting = 's';
    m.AutofacetAngle = 200;
    m.Color[0] = 0.25f;
    m.Color[3] = 0.75f;
    m.SurfaceProps[2] = 0.5f;
    m.Ior = 1.33f;
    return m;
}

TEST(ReadMaterial, ASurfaceBlockAloneGivesNoMaps)
{
    TByteWriter data;
    WriteSurfaceBlock(data, SampleSurface());
    // Ties the writer to the size constant first. If this fails, the end-of-chunk check below
    // would say nothing about the decoder, hence the fatal assertion.
    ASSERT_EQ(data.Size(), SurfaceBlockSize);
    TOneChunk chunk(Tagged("Mat1"), data);
    const TMaterialData m = ReadMaterial(chunk.File);
    EXPECT_TRUE(chunk.AtChunkEnd());
    EXPECT_EQ(m.Reserved[0], 0x34);
    EXPECT_EQ(m.Reserved[1], 0x12);
    EXPECT_EQ(m.Shading, 'm');
    EXPECT_EQ(m.Faceting, 's');
    EXPECT_EQ(m.AutofacetAngle, 200);
    EXPECT_EQ(m.Color[0], 0.25f);
    EXPECT_EQ(m.Color[3], 0.75f);
    EXPECT_EQ(m.SurfaceProps[2], 0.5f);
    EXPECT_EQ(m.Ior, 1.33f);
    // The data ends right after the block, so the decoder has to stop without finding a record
    // letter, and every sub-record target keeps its initial value.
    EXPECT_EQ(m.Environment.FileName, "");
    EXPECT_EQ(m.Texture.FileName, "");
    EXPECT_EQ(m.Bump.FileName, "");
    EXPECT_EQ(m.ProcTexture[0], 0);
}

// 99 bytes cover ProcTexture from index 0 to 98. One repeated value is enough, because the
// procedural cases only ask which record last wrote a given byte.
std::array<std::uint8_t, 99> Filled(std::uint8_t value)
{
    std::array<std::uint8_t, 99> bytes;
    bytes.fill(value);
    return bytes;
}

// Sets the first and last of the four values, so a record read short or shifted fails at one end
// or the other. The caller varies the name and the first value to tell two records apart.
TTsTextureData Texture(std::string file, float first)
{
    TTsTextureData t;
    t.Flags = 5;
    t.FileName = std::move(file);
    t.Values[0] = first;
    t.Values[3] = 4.0f;
    return t;
}

TEST(ReadMaterial, SubRecordsFillTheirTargetsUntilAnUnknownLetter)
{
    // Records appends sub-records after the surface block and Check inspects the decoded result.
    // The loop below does the same work for each row, so a new record kind needs only a new row.
    const struct {
        const char* Name;
        std::function<void(TByteWriter&)> Records;
        std::function<void(const TMaterialData&)> Check;
    } cases[] = {
        {"texture with either second code byte",
         [](TByteWriter& w) { WriteTextureRecord(w, Texture("a.png", 1.5f), 1); },
         [](const TMaterialData& m) {
             // This record was written with second code byte 1. The next case writes one with 0
             // and one with 1, and both have to land in the same Texture target.
             EXPECT_EQ(m.Texture.Flags, 5);
             EXPECT_EQ(m.Texture.FileName, "a.png");
             EXPECT_EQ(m.Texture.Values[0], 1.5f);
             EXPECT_EQ(m.Texture.Values[3], 4.0f);
         }},
        {"a later record of the same target wins",
         [](TByteWriter& w) {
             WriteTextureRecord(w, Texture("first.png", 1.0f), 0);
             WriteTextureRecord(w, Texture("second.png", 2.0f), 1);
         },
         [](const TMaterialData& m) {
             EXPECT_EQ(m.Texture.FileName, "second.png");
             EXPECT_EQ(m.Texture.Values[0], 2.0f);
         }},
        {"environment and bump",
         [](TByteWriter& w) {
             WriteEnvironmentRecord(w, {3, "sky.jpg"});
             TTsBumpData bump;
             bump.Flags = 9;
             bump.FileName = "dents.png";
             // The four bytes DE AD BE EF all differ and the top bit is set, so both a wrong byte
             // order and a signed conversion would be noticed.
             bump.Values[0] = 0xDEADBEEF;
             bump.Values[4] = 7;
             WriteBumpRecord(w, bump);
         },
         [](const TMaterialData& m) {
             EXPECT_EQ(m.Environment.Flags, 3);
             EXPECT_EQ(m.Environment.FileName, "sky.jpg");
             EXPECT_EQ(m.Bump.Flags, 9);
             EXPECT_EQ(m.Bump.FileName, "dents.png");
             EXPECT_EQ(m.Bump.Values[0], 0xDEADBEEFu);
             EXPECT_EQ(m.Bump.Values[4], 7u);
         }},
        {"a shorter procedural record keeps the longer one's tail",
         [](TByteWriter& w) {
             // Kind 1 fills the array to its last byte, then kind 2 overwrites only the front. The
             // order matters: written the other way round, the longer record would cover the
             // shorter one completely.
             WriteProcRecord(w, 1, Filled(0xAA));
             WriteProcRecord(w, 2, Filled(0xBB));
         },
         [](const TMaterialData& m) {
             EXPECT_EQ(m.ProcTexture[0], 2);
             // Index 0 holds the kind and the record's bytes follow. Kind 2 reaches index 54, so
             // 55 to 98 still hold 0xAA from the kind 1 record: the decoder must not clear the
             // array between records.
             EXPECT_EQ(m.ProcTexture[1], 0xBB);
             EXPECT_EQ(m.ProcTexture[54], 0xBB);
             EXPECT_EQ(m.ProcTexture[55], 0xAA);
             EXPECT_EQ(m.ProcTexture[98], 0xAA);
         }},
        {"procedural kind 3", [](TByteWriter& w) { WriteProcRecord(w, 3, Filled(0x11)); },
         [](const TMaterialData& m) {
             EXPECT_EQ(m.ProcTexture[0], 3);
             // Kind 3 reaches index 76. With no earlier record in this case, index 77 is still
             // zero, which fixes the length from both sides.
             EXPECT_EQ(m.ProcTexture[76], 0x11);
             EXPECT_EQ(m.ProcTexture[77], 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TByteWriter data;
        WriteSurfaceBlock(data, SampleSurface());
        c.Records(data);
        // The same decoder is entered through a PrTx chunk here and through Mat1 in the other
        // tests, so it may not depend on the tag.
        TOneChunk chunk(Tagged("PrTx"), data);
        const TMaterialData m = ReadMaterial(chunk.File);
        EXPECT_TRUE(chunk.AtChunkEnd()); // the next tag's two bytes are left unread
        c.Check(m);
    }
}

TEST(ReadMaterial, AnUnknownLetterEndsTheRecordsAndIsNotConsumed)
{
    TByteWriter data;
    WriteSurfaceBlock(data, SampleSurface());
    WriteEnvironmentRecord(data, {1, "sky.jpg"});
    // Taken before the stray bytes are appended, so it marks the offset at which the decoder has
    // to stop.
    const std::size_t recordsEnd = data.Size();
    // The length is given explicitly because the text contains a zero byte. Built from the pointer
    // alone, the view would end after the 'T' and hold 1 byte in place of 12.
    data.Raw(std::string_view("T\0more bytes", 12)); // upper-case 'T' is no sub-record
    TOneChunk chunk(Tagged("Mat1"), data);
    const TMaterialData m = ReadMaterial(chunk.File);
    // The position is absolute in the file, while recordsEnd counts from the start of the data, so
    // DataStart is added. Stopping two bytes later would mean the unknown code had been consumed.
    EXPECT_EQ(chunk.File.Position(),
              chunk.File.DataStart() + static_cast<std::int64_t>(recordsEnd));
    EXPECT_EQ(m.Environment.FileName, "sky.jpg");
}

// ---------------------------------------------------------------------------------------------

// Three slots of the "none" shader after a first slot written by the caller.
void NoneSlots(TByteWriter& data, std::uint16_t version, int from = 2)
{
    // A shader box holds four slots with classes 1 to 4. ReadShaders needs all of them, so a test
    // that writes only the first slot by hand must call this before building the chunk, with the
    // same version.
    for (int cls = from; cls <= 4; ++cls)
        WriteShaderHeader(data, PlainShader(cls, "none"), version);
}

TEST(ReadShaders, CountWidthFollowsTheChunkVersionAndNamesComeFromTheHost)
{
    // The internal names are chosen for the lookup: "checkers" and "plain transp" have a different
    // display name, "none" has the same one, and "no such shader" is unknown and must come back
    // unchanged.
    TShadersData shaders;
    shaders.Slots[0] = PlainShader(
        1, "checkers",
        {ColorParam("Color 1", 1, 0, 0), FloatParam("Scale", 2.5f), TextParam("File", "wood.png")});
    shaders.Slots[1] = PlainShader(2, "plain transp", {FloatParam("Transparency", 0.5f)});
    shaders.Slots[2] = PlainShader(3, "no such shader", {UInt8Param("Level", 7)});
    shaders.Slots[3] = PlainShader(4, "none");
    // Version 0 stores the parameter count in one byte and version 1 in four. The chunk header and
    // the data must carry the same version, or every field after the first count is read from the
    // wrong place.
    for (const std::uint16_t version : {0, 1, 2}) {
        SCOPED_TRACE(version);
        TOneChunk chunk(ShaderBox(version), ShaderBoxData(shaders, version));
        const TShadersData read = ReadShaders(chunk.File);
        EXPECT_TRUE(chunk.AtChunkEnd());
        const char* const names[] = {"checker", "plain transparency", "no such shader", "none"};
        for (std::size_t s = 0; s < ShaderSlotCount; ++s) {
            const TShaderData& got = read.Slots[s];
            const TShaderData& want = shaders.Slots[s];
            EXPECT_EQ(got.Class, want.Class);
            EXPECT_EQ(got.InternalName, want.InternalName);
            EXPECT_EQ(got.Name, names[s]);
            EXPECT_FALSE(got.Layered);
            EXPECT_EQ(got.Count, want.Count);
            // The decoder yields a parameter list even for a slot with no parameters, whereas the
            // written slot may have none. The size comparison therefore treats a missing list as
            // 0, and the loop below dereferences it only when there is something to compare.
            ASSERT_TRUE(got.PlainParams());
            ASSERT_EQ(got.PlainParams()->size(),
                      want.PlainParams() ? want.PlainParams()->size() : 0);
            for (std::size_t p = 0; p < got.PlainParams()->size(); ++p) {
                const TShaderParam &g = (*got.PlainParams())[p], &w = (*want.PlainParams())[p];
                EXPECT_EQ(g.Name, w.Name);
                EXPECT_EQ(g.ParamType, w.ParamType);
                EXPECT_EQ(g.Value, w.Value);
                EXPECT_EQ(g.Text, w.Text);
            }
        }
    }
}

TEST(ReadShaders, ParameterTypesReadTheirWidthOrFail)
{
    // Types that read are listed with the bytes they take on disk. The failing ones sit on the
    // borders between the two messages: 0, 5 and 52 are "Invalid", while 53 and -1 are "Unknown".
    const struct {
        std::int32_t Type;
        std::size_t Width; // value bytes written
        const char* Error; // nullptr: reads
    } cases[] = {
        {ptUInt8, 1, nullptr},
        {ptInt16, 2, nullptr},
        {ptFloat, 4, nullptr},
        {ptDouble, 8, nullptr},
        {ptColor, 12, nullptr},
        {ptColor4, 16, nullptr},
        {5, 0, "Invalid ParamType (5)"},
        {0, 0, "Invalid ParamType (0)"},
        {52, 0, "Invalid ParamType (52)"},
        {53, 0, "Unknown ParamType (53)"},
        {-1, 0, "Unknown ParamType (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        std::vector<std::uint8_t> value(c.Width);
        // Gives each byte its own nonzero value, for example C0 C1 for a two-byte type, so swapped
        // bytes and bytes confused with the zero padding are both caught.
        for (std::size_t i = 0; i < value.size(); ++i)
            value[i] = static_cast<std::uint8_t>(0xC0 + i);
        TByteWriter data;
        // The slot header is written by hand: one byte, the shader name, then a parameter count of
        // 1. The count is 32 bits wide because the box is version 1.
        data.U8(0).String("plain color").I32(1);
        WriteParamRaw(data, "Value", c.Type, value);
        NoneSlots(data, 1);
        TOneChunk chunk(ShaderBox(1), data);
        if (c.Error) {
            try {
                ReadShaders(chunk.File);
                // Reached only if ReadShaders returns normally. An exception of another type is
                // not caught here and fails the test by itself.
                ADD_FAILURE() << "no error";
            } catch (const EParamTypeError& e) {
                EXPECT_STREQ(e.what(), c.Error);
            }
            // The decoder threw partway through the chunk, so there is neither a result nor an end
            // position to check.
            continue;
        }
        const TShadersData read = ReadShaders(chunk.File);
        EXPECT_TRUE(chunk.AtChunkEnd());
        const TShaderParam& p = read.Slots[0].PlainParams()->at(0);
        EXPECT_EQ(p.ParamType, c.Type);
        // The whole buffer is compared, not just the value. For ptInt16 bytes 0 and 1 are C0 and
        // C1, and everything from byte 2 on must be zero.
        for (std::size_t i = 0; i < MaxParamValueSize; ++i)
            EXPECT_EQ(p.Value[i], i < c.Width ? value[i] : 0) << "byte " << i;
    }
}

TEST(ReadShaders, NamesAreCutTo64CharactersAndTextIsAString)
{
    TByteWriter data;
    // The box is version 0, so the count of 1 takes a single byte here.
    data.U8(0).String("texture map").U8(1);
    // 70 characters go in and 64 must come out. The type and text that follow still have to read
    // correctly, so shortening the name may not disturb the read position.
    WriteParam(data, TextParam(std::string(70, 'n'), "textures\\wood.png"));
    NoneSlots(data, 0);
    TOneChunk chunk(ShaderBox(0), data);
    const TShadersData read = ReadShaders(chunk.File);
    EXPECT_TRUE(chunk.AtChunkEnd());
    const TShaderParam& p = read.Slots[0].PlainParams()->at(0);
    EXPECT_EQ(p.Name, std::string(64, 'n'));
    EXPECT_EQ(p.ParamType, ptText);
    EXPECT_EQ(p.Text, "textures\\wood.png");
}

TEST(ReadShaders, ALayeredSlotReadsEightLayersWhateverItsCount)
{
    constexpr std::uint16_t Version = 1;
    TByteWriter data;
    WriteShaderHeader(data, LayeredShader(3, "r_layers", {}), Version); // Count 0 ...
    // In a version 1 header the count is the last four bytes. Dropping them and appending 24
    // changes the count without touching the byte and the name before it.
    data.Bytes.resize(data.Size() - 4);
    data.I32(24); // ... rewritten as 24
    TShaderData nested = PlainShader(3, "c_layers", {FloatParam("Amount", 0.25f)});
    const TLayerData layers[] = {
        MakeLayer(1, PlainShader(3, "plastic", {FloatParam("Ks", 0.5f)}), 0.75f, "map.png"),
        MakeLayer(2, nested),
        MakeLayer(3, std::nullopt),
        MakeLayer(4, PlainShader(3, "matte")),
    };
    WriteLayer(data, layers[0], Version);
    WriteLayer(data, layers[1], Version);
    WriteLayer(data, layers[2], Version);
    WriteLayer(data, layers[3], Version, ptUInt8); // weight as one discarded byte
    // The layers are read as a fixed set of eight, so 5 to 8 must be present even though they are
    // empty. With fewer, the decoder would take the following slots for layers.
    for (int k = 5; k <= 8; ++k)
        WriteLayer(data, MakeLayer(k, std::nullopt), Version);
    NoneSlots(data, Version);
    TOneChunk chunk(ShaderBox(Version), data);

    const TShadersData read = ReadShaders(chunk.File);
    EXPECT_TRUE(chunk.AtChunkEnd());
    const TShaderData& slot = read.Slots[0];
    EXPECT_TRUE(slot.Layered);
    EXPECT_EQ(slot.Count, 24);
    EXPECT_EQ(slot.Name, "reflectance layers");
    ASSERT_TRUE(slot.Layers());
    ASSERT_EQ(slot.Layers()->size(), 8u);
    const TLayers& got = *slot.Layers();

    EXPECT_TRUE(got[0].Enabled);
    EXPECT_EQ(got[0].Name, "Layer 1");
    EXPECT_EQ(got[0].Shader.InternalName, "plastic");
    EXPECT_EQ(got[0].Shader.PlainParams()->at(0).Name, "Ks");
    EXPECT_EQ(got[0].WeightName, "Weight 1");
    EXPECT_EQ(got[0].Weight, 0.75f);
    EXPECT_EQ(got[0].MapName, "Map 1");
    EXPECT_EQ(got[0].MapFile, "map.png");

    EXPECT_EQ(got[1].Shader.InternalName, "c_layers"); // a layer's shader is never layered
    EXPECT_FALSE(got[1].Shader.Layered);
    ASSERT_TRUE(got[1].Shader.PlainParams());
    EXPECT_EQ(got[1].Shader.PlainParams()->at(0).Name, "Amount");

    // A layer made without a shader comes back disabled, with the name "none" and no parameters.
    EXPECT_FALSE(got[2].Enabled);
    EXPECT_EQ(got[2].Shader.InternalName, "none");
    EXPECT_FALSE(got[2].Shader.HasParams());

    EXPECT_EQ(got[3].Shader.InternalName, "matte");
    // The single weight byte was consumed but not used, so the weight stays at its default of 1.
    EXPECT_EQ(got[3].Weight, 1.0f);
    EXPECT_EQ(got[7].Name, "Layer 8");
}

// The match is exact: a capital letter, a trailing space or an empty name is enough to make the
// shader a plain one. ReadShaders depends on this to choose between a parameter list and eight
// layers.
TEST(IsLayeredName, OnlyTheThreeLayeredShaders)
{
    for (const char* name : {"c_layers", "r_layers", "d_layers"})
        EXPECT_TRUE(IsLayeredName(name)) << name;
    for (const char* name : {"C_layers", "x_layers", "c_layers ", "layers", ""})
        EXPECT_FALSE(IsLayeredName(name)) << name;
}

} // namespace
