/*
 * Checks the in-memory records of a material: the fixed surface block filled by copying bytes, the
 * widths of parameter types, and the shader records, which hold either plain parameters or a list
 * of layers. Layers contain shader records of their own, so lookup and clearing are tested on both
 * forms, and copying on the nested one. Plain and LayerWith build the records for those tests.
 */
#include "TsMaterialData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>

namespace {

TEST(ParamTypeWidth, ListedTypesHaveTheirWidthAndAllOthersNone)
{
    const std::pair<int, std::size_t> listed[] = {
        {ptInt32, 4},   {ptUInt32, 4},   {ptFloat, 4}, {ptDouble, 8}, {ptBool, 4},  {ptColor, 12},
        {ptVector, 12}, {ptVector2, 12}, {ptInt16, 2}, {ptUInt16, 2}, {ptUInt8, 1}, {ptColor4, 16},
    };
    // The loop runs two past each end of the type range, so unlisted numbers are tested along with
    // the listed types.
    for (int type = -2; type <= MaxParamType + 2; ++type) {
        std::size_t expected = 0;
        for (auto [t, w] : listed) {
            if (t == type)
                expected = w;
        }
        EXPECT_EQ(ParamTypeWidth(type), expected) << "type " << type;
        // ptText is valid and yet has no fixed width, so a width of 0 alone does not mean an
        // invalid type.
        EXPECT_EQ(IsValidParamType(type), expected != 0 || type == ptText) << "type " << type;
    }
    EXPECT_EQ(ParamTypeWidth(1 << 20), 0u);
    EXPECT_EQ(ParamTypeWidth(-(1 << 20)), 0u);
}

TEST(TMaterialData, FreshRecordIsZeroAndEmpty)
{
    const TMaterialData m;
    for (std::size_t i = 0; i < SurfaceBlockSize; ++i)
        EXPECT_EQ(m.SurfaceBytes()[i], 0) << "surface byte " << i;
    for (std::uint8_t b : m.ProcTexture)
        EXPECT_EQ(b, 0);
    EXPECT_TRUE(m.Environment.FileName.empty());
    EXPECT_TRUE(m.Texture.FileName.empty());
    EXPECT_TRUE(m.Bump.FileName.empty());
    EXPECT_EQ(m.Texture.Flags | m.Bump.Flags | m.Environment.Flags, 0);
}

// The surface block must sit in memory exactly as in the file: little-endian fields at the
// file's offsets, so 37 bytes read in one piece fill every field.
TEST(TMaterialData, SurfaceBlockBytesAreTheFileLayout)
{
    std::uint8_t file[SurfaceBlockSize] = {0x12, 0x34, 'p', 's', 200};
    // Writes the low byte first by shifting, whatever the machine's own byte order: 1.5f has the
    // bits 0x3FC00000 and becomes 00 00 C0 3F.
    auto putFloat = [&](std::size_t at, float v) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 0.125f};
    for (int i = 0; i < 4; ++i)
        putFloat(5 + 4 * i, color[i]);
    putFloat(21, 0.1f);
    putFloat(25, 0.8f);
    putFloat(29, 0.3f);
    putFloat(33, 1.5f);

    TMaterialData m;
    // The copy fills the fields correctly only if the block has no padding: five single bytes,
    // then Color at 5 to 20, SurfaceProps at 21 to 32 and Ior at 33 to 36.
    std::memcpy(m.SurfaceBytes(), file, sizeof file);
    EXPECT_EQ(m.Reserved[0], 0x12);
    EXPECT_EQ(m.Reserved[1], 0x34);
    EXPECT_EQ(m.Shading, 'p');
    EXPECT_EQ(m.Faceting, 's');
    EXPECT_EQ(m.AutofacetAngle, 200);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.Color[i], color[i]);
    EXPECT_EQ(m.SurfaceProps[0], 0.1f);
    EXPECT_EQ(m.SurfaceProps[1], 0.8f);
    EXPECT_EQ(m.SurfaceProps[2], 0.3f);
    EXPECT_EQ(m.Ior, 1.5f);
    // The bytes after the block are the other fields, untouched.
    EXPECT_TRUE(m.Environment.FileName.empty());
    EXPECT_EQ(m.ProcTexture[0], 0);
}

TEST(TShaderParam, NameIsCutToSixtyFourCharacters)
{
    TShaderParam p;
    p.SetName(std::string(70, 'n'));
    EXPECT_EQ(p.Name, std::string(64, 'n'));
    p.SetName("Color");
    EXPECT_EQ(p.Name, "Color");
}

TEST(TLayerData, DefaultsAreAnEmptyNoneLayer)
{
    const TLayerData layer;
    EXPECT_FALSE(layer.Enabled);
    EXPECT_EQ(layer.Weight, 1.0f);
    EXPECT_EQ(layer.Shader.Class, 0);
    EXPECT_EQ(layer.Shader.InternalName, "none");
    EXPECT_EQ(layer.Shader.Name, "none");
    EXPECT_FALSE(layer.Shader.Layered);
    EXPECT_EQ(layer.Shader.Count, 0);
    EXPECT_FALSE(layer.Shader.HasParams());
    EXPECT_TRUE(layer.Name.empty() && layer.WeightName.empty() && layer.MapName.empty() &&
                layer.MapFile.empty());
}

// Builds a record in which Count agrees with the single default parameter in Params.
TShaderData Plain(int shaderClass, std::string internal, std::string display)
{
    TShaderData s;
    s.Class = shaderClass;
    s.InternalName = std::move(internal);
    s.Name = std::move(display);
    s.Params = TShaderParams(1);
    s.Count = 1;
    return s;
}

TLayerData LayerWith(TShaderData shader)
{
    TLayerData layer;
    layer.Enabled = true;
    layer.Shader = std::move(shader);
    return layer;
}

TEST(ClearShader, DropsParamsAndCountKeepsIdentityAndIsRepeatable)
{
    for (bool layered : {false, true}) {
        TShaderData s = Plain(3, "c_layers", "color layers");
        s.Layered = layered;
        if (layered)
            s.Params = TLayers(8);
        // Count is deliberately unrelated to the parameters held, so clearing has to reset it as
        // well as drop them.
        s.Count = 24;
        ClearShader(s);
        ClearShader(s);
        EXPECT_EQ(s.Count, 0);
        EXPECT_FALSE(s.HasParams());
        EXPECT_EQ(s.Class, 3);
        EXPECT_EQ(s.InternalName, "c_layers");
        EXPECT_EQ(s.Name, "color layers");
        EXPECT_EQ(s.Layered, layered);
    }
}

// A hit is the address of the record passed in, not of a copy. A difference in case, a mere prefix
// and an empty name do not match.
TEST(FindShaderRecord, PlainRecordMatchesEitherNameExactly)
{
    TShaderData s = Plain(2, "plain transp", "plain transparency");
    EXPECT_EQ(FindShaderRecord(s, "plain transp"), &s);
    EXPECT_EQ(FindShaderRecord(s, "plain transparency"), &s);
    EXPECT_EQ(FindShaderRecord(s, "Plain Transp"), nullptr);
    EXPECT_EQ(FindShaderRecord(s, "plain"), nullptr);
    EXPECT_EQ(FindShaderRecord(s, ""), nullptr);
}

TEST(FindShaderRecord, LayeredRecordSearchesItsLayersOnly)
{
    TShaderData s = Plain(1, "c_layers", "plain color"); // its own names never match
    s.Layered = true;
    TLayers layers(8);
    layers[0] = LayerWith(Plain(1, "checkers", "checker"));
    layers[2] = LayerWith(Plain(1, "plain color", "plain color"));
    layers[4] = LayerWith(Plain(1, "plain color", "second"));
    s.Params = std::move(layers);

    // Layers 2 and 4 both have the internal name "plain color", and the lower index wins. Layer 4
    // can still be reached by its display name.
    const TShaderData* hit = FindShaderRecord(s, "plain color");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit, &s.Layers()->at(2).Shader);
    EXPECT_EQ(FindShaderRecord(s, "second"), &s.Layers()->at(4).Shader);
    EXPECT_EQ(FindShaderRecord(s, "c_layers"), nullptr);

    // Layered is still true here but there is no layer list, so the search must check for the list
    // itself before walking it.
    s.Params = std::monostate{};
    EXPECT_EQ(FindShaderRecord(s, "plain color"), nullptr);
}

TEST(TShadersData, CopiesOwnTheirLayersAndParams)
{
    TShadersData original;
    original.Slots[0] = Plain(1, "c_layers", "color layers");
    original.Slots[0].Layered = true;
    original.Slots[0].Params = TLayers{LayerWith(Plain(1, "plain color", "plain color"))};

    // The changes below are made inside a layer of a slot, so a copy that shared its layer list
    // would alter the original too.
    TShadersData copy = original;
    copy.Slots[0].Layers()->at(0).Shader.InternalName = "changed";
    ClearShader(copy.Slots[0].Layers()->at(0).Shader);

    const TShaderData& kept = original.Slots[0].Layers()->at(0).Shader;
    EXPECT_EQ(kept.InternalName, "plain color");
    EXPECT_EQ(kept.Count, 1);
    EXPECT_TRUE(kept.HasParams());
}

} // namespace
