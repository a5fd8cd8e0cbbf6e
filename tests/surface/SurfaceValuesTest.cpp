/*
 * Checks how surface parameters and layers are turned into display text and picture indexes. Small
 * builders write raw little-endian bytes into a parameter's value, so the formatter has to decode
 * them by the type code given beside them. One table feeds each parameter to both FormatParamValue
 * and ParamImageIndex; the later tests cover the name rule for alpha, the independence from the
 * global locale, and the texts for layer weight and map.
 */
#include "SurfaceTree.h"

#include "ByteOrder.h"

#include <gtest/gtest.h>

#include <locale>

namespace {

TShaderParam Param(std::uint8_t type, const char* name = "p")
{
    TShaderParam p;
    p.SetName(name);
    p.ParamType = type;
    return p;
}

TShaderParam Floats(std::uint8_t type, std::initializer_list<float> values)
{
    TShaderParam p = Param(type);
    std::size_t k = 0;
    // Each float takes the next four bytes: the third value of a colour lands at offset 8.
    for (float v : values)
        PutFloatLE(p.Value.data() + 4 * k++, v);
    return p;
}

TShaderParam Bytes(std::uint8_t type, std::initializer_list<std::uint8_t> bytes)
{
    TShaderParam p = Param(type);
    std::copy(bytes.begin(), bytes.end(), p.Value.begin());
    return p;
}

TShaderParam Double(double value)
{
    TShaderParam p = Param(ptDouble);
    // The low half goes first, so the eight bytes form one little-endian 64-bit value.
    const auto bits = std::bit_cast<std::uint64_t>(value);
    PutU32LE(p.Value.data(), static_cast<std::uint32_t>(bits));
    PutU32LE(p.Value.data() + 4, static_cast<std::uint32_t>(bits >> 32));
    return p;
}

TShaderParam Text(const char* text)
{
    TShaderParam p = Param(ptText);
    p.Text = text;
    return p;
}

struct TValueCase {
    const char* Name;
    TShaderParam Param;
    const char* Text;
    std::int32_t Picture;
};

TEST(SurfaceValues, TextAndPicturePerType)
{
    // FE FF FF FF read from the low byte up is 0xFFFFFFFE, which is -2 signed. 0.12345f is stored
    // slightly above 0.12345, so four decimals round it up to 0.1235. Types without a text of
    // their own give "n/a" and picture 0.
    const TValueCase cases[] = {
        {"int32 negative", Bytes(ptInt32, {0xFE, 0xFF, 0xFF, 0xFF}), "-2", 0},
        {"uint32 high bit", Bytes(ptUInt32, {0, 0, 0, 0x80}), "2147483648", 0},
        {"float four decimals", Floats(ptFloat, {0.12345f}), "0.1235", 0},
        {"float widened, not rounded as a float text", Floats(ptFloat, {2.5f}), "2.5000", 0},
        {"double", Double(-1234.56789), "-1234.5679", 0},
        {"bool first byte 1", Bytes(ptBool, {1, 0, 0, 0}), "true", 0},
        {"bool other byte", Bytes(ptBool, {2, 0, 0, 0}), "false", 0},
        {"bool only first byte counts", Bytes(ptBool, {0, 1, 0, 0}), "false", 0},
        {"colour", Floats(ptColor, {1.0f, 0.5f, 0.0f}), "1.0000, 0.5000, 0.0000", 6},
        {"vector", Floats(ptVector, {-1.0f, 2.0f, 3.25f}), "-1.0000, 2.0000, 3.2500", 0},
        {"vector 9", Floats(ptVector2, {0, 0, 1}), "0.0000, 0.0000, 1.0000", 0},
        {"text unchanged", Text(" C:\\Maps\\wood.png "), " C:\\Maps\\wood.png ", 7},
        {"int16", Bytes(ptInt16, {0x00, 0x80}), "-32768", 0},
        {"uint16", Bytes(ptUInt16, {0xFF, 0xFF}), "65535", 0},
        {"uint8", Bytes(ptUInt8, {200}), "200", 0},
        {"colour4", Floats(ptColor4, {1, 1, 1, 1}), "Color4", 6},
        {"type 5", Bytes(5, {1, 2, 3, 4}), "n/a", 0},
        {"type 0", Param(0), "n/a", 0},
        {"unknown type", Param(200), "n/a", 0},
    };
    for (const TValueCase& c : cases) {
        // Adds the case name to a failure message, since all cases share the same two checks.
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FormatParamValue(c.Param), c.Text);
        EXPECT_EQ(ParamImageIndex(c.Param), c.Picture);
    }
}

TEST(SurfaceValues, AlphaPictureByExactName)
{
    TShaderParam alpha = Floats(ptFloat, {0.5f});
    alpha.SetName("alpha");
    EXPECT_EQ(ParamImageIndex(alpha), 8);
    alpha.ParamType = ptColor; // whatever its type
    EXPECT_EQ(ParamImageIndex(alpha), 8);
    // The name match is case-sensitive: "Alpha" falls back to the picture of its type, here the 6
    // of ptColor.
    alpha.SetName("Alpha");
    EXPECT_EQ(ParamImageIndex(alpha), 6);
}

// A host may set a locale whose decimal separator is a comma.
struct TCommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(SurfaceValues, PointWhateverTheLocale)
{
    // The new locale owns the facet and deletes it, so there is no delete here.
    const std::locale saved =
        std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
    const std::string text = FormatParamValue(Floats(ptColor, {1.0f, 0.5f, 0.0f}));
    const std::string weight = FormatLayerWeight(0.3f);
    // Restored before the checks, so that later tests do not run with the comma.
    std::locale::global(saved);
    EXPECT_EQ(text, "1.0000, 0.5000, 0.0000");
    EXPECT_EQ(weight, "0.300000011920929");
}

TEST(SurfaceValues, LayerWeightAndMap)
{
    // 0.3f has no exact binary form; widened to double and written with 15 significant digits it
    // shows its error. 0.5 and 1 are exact and get no trailing zeros.
    EXPECT_EQ(FormatLayerWeight(0.3f), "0.300000011920929");
    EXPECT_EQ(FormatLayerWeight(0.5f), "0.5");
    EXPECT_EQ(FormatLayerWeight(1.0f), "1");
    EXPECT_EQ(FormatLayerWeight(0.0f), "0");

    TLayerData layer;
    layer.MapFile = "";
    EXPECT_EQ(LayerMapText(layer), "(none)");
    // Exactly one space counts as no map, like the empty name. Two spaces come back unchanged, so
    // the text is not trimmed.
    layer.MapFile = " ";
    EXPECT_EQ(LayerMapText(layer), "(none)");
    layer.MapFile = "  ";
    EXPECT_EQ(LayerMapText(layer), "  ");
    layer.MapFile = "stone.jpg";
    EXPECT_EQ(LayerMapText(layer), "stone.jpg");
}

} // namespace
