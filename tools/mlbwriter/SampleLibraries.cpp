/*
 * Builds five sample material libraries and writes them as files. Constant tables give the name,
 * colours, gloss and map files of most materials; a builder per library turns a row into an entry
 * made of a material record, four shader slots and the look of its preview swatch. Slots 0 to 3
 * hold shader classes 1 to 4, and an unused slot still gets a "none" shader of its class.
 * SampleLibraries collects the entries, WriteLibrary turns one library into chunks, and
 * WriteSampleLibraries saves the results.
 */
#include "SampleLibraries.h"

#include <bit>
#include <cstring>
#include <utility>

namespace {

struct TRgb {
    float R, G, B;
};

// The look shared by most rows of a library's table.
struct TRow {
    const char* Name;
    TRgb Base;
    TRgb Second;
    float Specular;       // 0..1
    float Roughness;      // 0..1
    const char* Texture;  // texture map file, or nullptr
    const char* BumpFile; // bump map file, or nullptr
};

// Fills an otherwise unused slot with a shader that has no parameters. The class is still needed,
// because WriteShaderHeader writes it for each slot.
TShaderData NoShader(int shaderClass)
{
    return PlainShader(shaderClass, "none");
}

TShaderData PlainColor(TRgb c)
{
    return PlainShader(1, "plain color", {ColorParam("Color", c.R, c.G, c.B)});
}

// Callers test the row's file first, because TextParam makes a string_view from it, which must not
// come from a null pointer. The same holds for BumpMap.
TShaderData TextureMap(const char* file, float repeat = 1.0f)
{
    return PlainShader(1, "texture map",
                       {TextParam("File Name", file), FloatParam("U Repeat", repeat),
                        FloatParam("V Repeat", repeat), BoolParam("Smooth", true)});
}

TShaderData BumpMap(const char* file, float amplitude)
{
    return PlainShader(4, "bump map",
                       {TextParam("File Name", file), FloatParam("Amplitude", amplitude),
                        VectorParam("Offset", 0, 0, 0)});
}

TShaderData Plastic(float specular, float roughness, TRgb highlight = {1, 1, 1})
{
    return PlainShader(3, "plastic",
                       {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", 0.8f),
                        FloatParam("Specular", specular), FloatParam("Roughness", roughness),
                        ColorParam("Highlight Color", highlight.R, highlight.G, highlight.B)});
}

TShaderData Matte(float diffuse)
{
    return PlainShader(3, "matte", {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", diffuse)});
}

// Transparency travels as the fourth colour float. The fixed 0.1 and 0.8 are the Ambient and
// Diffuse values that the Plastic shader also carries, so record and shader agree for such
// entries.
TMaterialData BaseMaterial(char shading, TRgb c, float transparency, float specular, float ior)
{
    TMaterialData m;
    m.Shading = shading;
    m.Faceting = 's';
    m.AutofacetAngle = 32;
    m.Color[0] = c.R;
    m.Color[1] = c.G;
    m.Color[2] = c.B;
    m.Color[3] = transparency;
    m.SurfaceProps[0] = 0.1f;
    m.SurfaceProps[1] = 0.8f;
    m.SurfaceProps[2] = specular;
    m.Ior = ior;
    return m;
}

// A null file leaves the texture's name empty, and MaterialData then writes no texture record.
// Callers can therefore pass the row's field unchecked.
void SetTexture(TMaterialData& m, const char* file)
{
    if (!file)
        return;
    m.Texture.Flags = 1;
    m.Texture.FileName = file;
    const float values[4] = {0, 0, 1, 1};
    std::memcpy(m.Texture.Values, values, sizeof values);
}

void SetBump(TMaterialData& m, const char* file)
{
    if (!file)
        return;
    m.Bump.Flags = 1;
    m.Bump.FileName = file;
    // Values are 32-bit words, so the float goes in as its bit pattern: 0.5 becomes 0x3F000000,
    // which WriteBumpRecord writes unchanged. It is independent of the amplitude given to BumpMap.
    m.Bump.Values[0] = std::bit_cast<std::uint32_t>(0.5f); // amplitude
}

// Stores the float low byte first, as TByteWriter does, because WriteProcRecord copies these bytes
// to the file as they are. The offsets in use start at 1, so the floats are not aligned and go in
// byte by byte. The last byte, offset + 3, must stay below 99.
void PutFloat(TMaterialData& m, std::size_t offset, float value)
{
    const auto bits = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        m.ProcTexture[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void PutColor(TMaterialData& m, std::size_t offset, TRgb c)
{
    PutFloat(m, offset, c.R);
    PutFloat(m, offset + 4, c.G);
    PutFloat(m, offset + 8, c.B);
    PutFloat(m, offset + 12, 0);
}

// A procedural texture of kind 1 (granite), 2 (marble) or 3 (wood) in the material's
// ProcTexture bytes, with colours A and B and a scale as its first value.
void SetProcTexture(TMaterialData& m, int kind, TRgb a, TRgb b, float scale)
{
    m.ProcTexture[0] = static_cast<std::uint8_t>(kind);
    PutColor(m, 1, a);
    PutColor(m, 17, b);
    // The colours fill bytes 1 to 32, 16 bytes each. Kinds 2 and 3 have the scale right after them
    // at 33, while kind 1 has it 32 bytes further on, at 65. Both places lie inside the record
    // sizes of 99, 55 and 77 bytes, so the scale reaches the file.
    PutFloat(m, kind == 1 ? 65 : 33, scale);
}

// Takes the swatch colours and gloss from the row, so that the preview follows the same values as
// the material. Pattern and transparency are not in TRow and come from the builder.
TSwatchLook Look(const TRow& row, TSwatchPattern pattern, float transparency = 0)
{
    TSwatchLook look;
    look.Base[0] = row.Base.R, look.Base[1] = row.Base.G, look.Base[2] = row.Base.B;
    look.Second[0] = row.Second.R, look.Second[1] = row.Second.G, look.Second[2] = row.Second.B;
    look.Pattern = pattern;
    look.Transparency = transparency;
    look.Specular = row.Specular;
    // Squaring makes the exponent fall quickly as roughness grows: roughness 0.1 gives 4 + 200 *
    // 0.81 = 166, and 0.9 gives 4 + 200 * 0.01 = 6. The added 4 keeps the exponent above zero at
    // roughness 1.
    look.Exponent = 4 + 200 * (1 - row.Roughness) * (1 - row.Roughness);
    return look;
}

// ---------------------------------------------------------------------------------------------

// clang-format off
const TRow MetalRows[] = {
    {"Gold", {1.00f, 0.77f, 0.30f}, {}, 0.9f, 0.10f, nullptr, nullptr},
    {"Rose Gold", {0.92f, 0.64f, 0.55f}, {}, 0.9f, 0.12f, nullptr, nullptr},
    {"Silver", {0.93f, 0.93f, 0.95f}, {}, 0.95f, 0.06f, nullptr, nullptr},
    {"Chrome", {0.82f, 0.85f, 0.90f}, {}, 1.0f, 0.02f, nullptr, nullptr},
    {"Copper", {0.95f, 0.55f, 0.35f}, {}, 0.85f, 0.15f, nullptr, nullptr},
    {"Brass", {0.88f, 0.72f, 0.36f}, {}, 0.8f, 0.18f, nullptr, nullptr},
    {"Bronze", {0.72f, 0.48f, 0.24f}, {}, 0.7f, 0.25f, nullptr, nullptr},
    {"Aluminium", {0.85f, 0.86f, 0.88f}, {}, 0.6f, 0.30f, nullptr, nullptr},
    {"Brushed Steel", {0.66f, 0.68f, 0.70f}, {}, 0.5f, 0.40f, nullptr, "ripples.bmp"},
    {"Titanium", {0.62f, 0.60f, 0.58f}, {}, 0.6f, 0.28f, nullptr, nullptr},
    {"Gunmetal", {0.33f, 0.35f, 0.38f}, {}, 0.7f, 0.20f, nullptr, nullptr},
    {"Pewter", {0.58f, 0.58f, 0.56f}, {}, 0.4f, 0.45f, nullptr, nullptr},
    {"Platinum", {0.90f, 0.89f, 0.86f}, {}, 0.9f, 0.08f, nullptr, nullptr},
    {"Hammered Copper", {0.86f, 0.47f, 0.30f}, {}, 0.7f, 0.30f, nullptr, "dents.png"},
    {"Rusted Iron", {0.55f, 0.30f, 0.18f}, {0.30f, 0.16f, 0.10f}, 0.15f, 0.80f, "rust.ppm",
     "dents.png"},
    {"Anodised Blue", {0.20f, 0.42f, 0.85f}, {}, 0.8f, 0.15f, nullptr, nullptr},
    {"Anodised Red", {0.80f, 0.15f, 0.18f}, {}, 0.8f, 0.15f, nullptr, nullptr},
    {"Anodised Violet", {0.50f, 0.28f, 0.78f}, {}, 0.8f, 0.15f, nullptr, nullptr},
};
// clang-format on

TSampleEntry Metal(const TRow& row)
{
    TSampleEntry e;
    e.Name = row.Name;
    e.Material = BaseMaterial('m', row.Base, 0, row.Specular, 1.0f);
    // Only the smoother metals get the sky as environment. The test is strict: Brass at 0.18 gets
    // the map, Gunmetal at 0.20 does not.
    if (row.Roughness < 0.2f) {
        e.Material.Environment.Flags = 1;
        e.Material.Environment.FileName = "sky.jpg";
    }
    SetTexture(e.Material, row.Texture);
    SetBump(e.Material, row.BumpFile);
    auto& s = e.Shaders.Slots;
    // Texture and bump files go in twice, as records in the material and as shaders in the slots,
    // so both places must follow the same row fields.
    s[0] = row.Texture ? TextureMap(row.Texture) : PlainColor(row.Base);
    s[1] = NoShader(2);
    s[2] =
        PlainShader(3, "metal",
                    {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", 0.8f),
                     FloatParam("Specular", row.Specular), FloatParam("Roughness", row.Roughness)});
    s[3] = row.BumpFile ? BumpMap(row.BumpFile, 0.4f) : NoShader(4);
    e.Look = Look(row, row.Texture ? TSwatchPattern::Speckles : TSwatchPattern::Plain);
    e.Look.Metallic = true;
    return e;
}

// clang-format off
const TRow WoodRows[] = {
    {"Oak", {0.78f, 0.58f, 0.34f}, {0.55f, 0.38f, 0.20f}, 0.3f, 0.5f, "wood.png", nullptr},
    {"Oak Planks", {0.74f, 0.55f, 0.32f}, {0.50f, 0.34f, 0.18f}, 0.3f, 0.5f, "C:\\Maps\\wood.png",
     "ripples.bmp"},
    {"Walnut", {0.45f, 0.30f, 0.18f}, {0.28f, 0.17f, 0.09f}, 0.4f, 0.4f, nullptr, nullptr},
    {"Cherry", {0.66f, 0.32f, 0.20f}, {0.46f, 0.20f, 0.12f}, 0.5f, 0.35f, nullptr, nullptr},
    {"Maple", {0.90f, 0.76f, 0.56f}, {0.76f, 0.60f, 0.40f}, 0.4f, 0.4f, nullptr, nullptr},
    {"Mahogany", {0.55f, 0.22f, 0.14f}, {0.36f, 0.13f, 0.08f}, 0.5f, 0.3f, nullptr, nullptr},
    {"Ebony", {0.20f, 0.15f, 0.12f}, {0.08f, 0.06f, 0.05f}, 0.6f, 0.25f, nullptr, nullptr},
    {"Pine", {0.92f, 0.78f, 0.52f}, {0.78f, 0.58f, 0.32f}, 0.2f, 0.6f, nullptr, nullptr},
    {"Birch", {0.95f, 0.88f, 0.72f}, {0.84f, 0.74f, 0.56f}, 0.2f, 0.6f, nullptr, nullptr},
    {"Teak", {0.70f, 0.48f, 0.26f}, {0.52f, 0.33f, 0.16f}, 0.3f, 0.5f, nullptr, nullptr},
    {"Cedar", {0.76f, 0.44f, 0.28f}, {0.58f, 0.30f, 0.18f}, 0.2f, 0.6f, nullptr, nullptr},
    {"Bamboo", {0.88f, 0.80f, 0.52f}, {0.72f, 0.62f, 0.36f}, 0.4f, 0.4f, nullptr, nullptr},
    {"Driftwood", {0.72f, 0.68f, 0.62f}, {0.52f, 0.48f, 0.44f}, 0.1f, 0.8f, nullptr, "dents.png"},
    {"Rosewood", {0.50f, 0.20f, 0.16f}, {0.30f, 0.10f, 0.08f}, 0.5f, 0.3f, nullptr, nullptr},
    {"Zebrawood", {0.86f, 0.76f, 0.56f}, {0.32f, 0.24f, 0.16f}, 0.4f, 0.4f, nullptr, nullptr},
};
// clang-format on

TSampleEntry Wood(const TRow& row, bool procedural)
{
    TSampleEntry e;
    e.Name = row.Name;
    e.Material = BaseMaterial('p', row.Base, 0, row.Specular, 1.0f);
    SetTexture(e.Material, row.Texture);
    SetBump(e.Material, row.BumpFile);
    auto& s = e.Shaders.Slots;
    if (row.Texture) {
        s[0] = TextureMap(row.Texture, 2.0f);
    } else {
        s[0] = PlainShader(1, "wood",
                           {ColorParam("Light Color", row.Base.R, row.Base.G, row.Base.B),
                            ColorParam("Dark Color", row.Second.R, row.Second.G, row.Second.B),
                            FloatParam("Grain", 0.5f), FloatParam("Ring Scale", 1.2f)});
    }
    // The chunk tag and the procedural bytes are set together. The colours and the 1.2 scale
    // repeat those of the wood shader above, so the two descriptions match.
    if (procedural) {
        e.MaterialTag = "PrTx";
        SetProcTexture(e.Material, 3, row.Base, row.Second, 1.2f);
    }
    s[1] = NoShader(2);
    // Oak at 0.3 is just glossy enough for plastic; Pine at 0.2 is matte, and its roughness then
    // affects only the swatch.
    s[2] = row.Specular >= 0.3f ? Plastic(row.Specular, row.Roughness) : Matte(0.85f);
    s[3] = row.BumpFile ? BumpMap(row.BumpFile, 0.3f) : NoShader(4);
    e.Look = Look(row, TSwatchPattern::Rings);
    return e;
}

struct TGlassRow {
    TRow Row;
    float Transparency;
    float Ior;
    bool Filter; // tinted by a filter shader instead of plain transparency
};

// clang-format off
const TGlassRow GlassRows[] = {
    {{"Clear Glass", {0.95f, 0.97f, 1.00f}, {}, 1.0f, 0.02f, nullptr, nullptr}, 0.9f, 1.5f, false},
    {{"Frosted Glass", {0.92f, 0.95f, 0.98f}, {}, 0.4f, 0.35f, nullptr, "dents.png"}, 0.60f, 1.50f,
     false},
    {{"Bottle Green", {0.25f, 0.60f, 0.30f}, {}, 1.0f, 0.03f, nullptr, nullptr}, 0.7f, 1.52f, true},
    {{"Amber", {0.95f, 0.62f, 0.18f}, {}, 1.0f, 0.03f, nullptr, nullptr}, 0.65f, 1.54f, true},
    {{"Cobalt", {0.15f, 0.30f, 0.85f}, {}, 1.0f, 0.03f, nullptr, nullptr}, 0.65f, 1.52f, true},
    {{"Ruby", {0.85f, 0.10f, 0.20f}, {}, 1.0f, 0.02f, nullptr, nullptr}, 0.60f, 1.76f, true},
    {{"Smoke", {0.40f, 0.40f, 0.42f}, {}, 0.9f, 0.05f, nullptr, nullptr}, 0.55f, 1.50f, false},
    {{"Ice", {0.80f, 0.92f, 1.00f}, {}, 0.8f, 0.15f, nullptr, "ripples.bmp"}, 0.75f, 1.31f, false},
    {{"Crystal", {1.00f, 1.00f, 1.00f}, {}, 1.0f, 0.01f, nullptr, nullptr}, 0.95f, 2.00f, false},
    {{"Sea Glass", {0.55f, 0.82f, 0.74f}, {}, 0.3f, 0.45f, nullptr, nullptr}, 0.50f, 1.50f, true},
    {{"Emerald", {0.10f, 0.70f, 0.40f}, {}, 1.0f, 0.02f, nullptr, nullptr}, 0.60f, 1.58f, true},
    {{"Amethyst", {0.60f, 0.35f, 0.80f}, {}, 1.0f, 0.02f, nullptr, nullptr}, 0.60f, 1.54f, true},
    {{"Aquamarine", {0.45f, 0.80f, 0.85f}, {}, 1.0f, 0.02f, nullptr, nullptr}, 0.70f, 1.57f, true},
    {{"Stained Glass", {0.90f, 0.75f, 0.30f}, {0.25f, 0.35f, 0.80f}, 0.8f, 0.05f, "tiles.pcx",
      nullptr},
     0.50f, 1.50f, false},
};
// clang-format on

TSampleEntry Glass(const TGlassRow& g)
{
    const TRow& row = g.Row;
    TSampleEntry e;
    e.Name = row.Name;
    // Transparency is used four times: as the material's fourth colour float, in the class 2
    // shader, as Transmit in the class 3 shader and in the swatch look. Ior goes to both the
    // material and the glass shader.
    e.Material = BaseMaterial('p', row.Base, g.Transparency, row.Specular, g.Ior);
    e.Material.Environment.Flags = 1;
    e.Material.Environment.FileName = "sky.jpg";
    SetTexture(e.Material, row.Texture);
    SetBump(e.Material, row.BumpFile);
    auto& s = e.Shaders.Slots;
    s[0] = row.Texture ? TextureMap(row.Texture) : PlainColor(row.Base);
    if (g.Filter)
        s[1] = PlainShader(2, "filter",
                           {ColorParam("Filter Color", row.Base.R, row.Base.G, row.Base.B),
                            FloatParam("Amount", g.Transparency)});
    else
        s[1] = PlainShader(2, "plain transp", {FloatParam("Transparency", g.Transparency)});
    s[2] =
        PlainShader(3, "glass",
                    {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", 0.8f),
                     FloatParam("Specular", row.Specular), FloatParam("Roughness", row.Roughness),
                     FloatParam("Reflect", 0.2f), FloatParam("Transmit", g.Transparency),
                     FloatParam("Refraction Index", g.Ior)});
    s[3] = row.BumpFile ? BumpMap(row.BumpFile, 0.2f) : NoShader(4);
    e.Look =
        Look(row, row.Texture ? TSwatchPattern::Checks : TSwatchPattern::Plain, g.Transparency);
    return e;
}

// clang-format off
const TRow PlasticRows[] = {
    {"Signal Red", {0.85f, 0.10f, 0.10f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Tangerine", {0.98f, 0.50f, 0.10f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Lemon", {0.98f, 0.88f, 0.20f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Lime", {0.55f, 0.85f, 0.20f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Leaf Green", {0.15f, 0.60f, 0.25f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Teal", {0.05f, 0.55f, 0.55f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Sky Blue", {0.35f, 0.65f, 0.95f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Navy", {0.10f, 0.16f, 0.45f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Grape", {0.45f, 0.20f, 0.62f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Bubblegum", {0.98f, 0.55f, 0.75f}, {}, 0.6f, 0.2f, nullptr, nullptr},
    {"Snow White", {0.96f, 0.96f, 0.94f}, {}, 0.5f, 0.25f, nullptr, nullptr},
    {"Piano Black", {0.05f, 0.05f, 0.06f}, {}, 0.9f, 0.05f, nullptr, nullptr},
    {"Rubber", {0.18f, 0.18f, 0.18f}, {}, 0.1f, 0.9f, nullptr, nullptr},
};
// clang-format on

TSampleEntry PlasticEntry(const TRow& row)
{
    TSampleEntry e;
    e.Name = row.Name;
    // The row's map files are not used here; PatternedPlastics adds the texture itself where it
    // needs one.
    e.Material = BaseMaterial('p', row.Base, 0, row.Specular, 1.0f);
    auto& s = e.Shaders.Slots;
    s[0] = PlainColor(row.Base);
    s[1] = NoShader(2);
    s[2] = Plastic(row.Specular, row.Roughness);
    s[3] = NoShader(4);
    // Among the plastics only Rubber, at 0.9, passes this test. Its shader replaces the empty one
    // set just above.
    if (row.Roughness > 0.5f) // rubber: dull and grainy
        s[3] = PlainShader(
            4, "rough",
            {FloatParam("Amplitude", 0.15f), FloatParam("Scale", 0.3f), UInt8Param("Octaves", 5)});
    e.Look = Look(row, TSwatchPattern::Plain);
    return e;
}

// Plastics with patterned and layered colour shaders.
std::vector<TSampleEntry> PatternedPlastics()
{
    std::vector<TSampleEntry> entries;
    // Starts from a normal plastic entry, then replaces its colour shader and look. PlasticEntry
    // has already made a look with the plain pattern, so Look has to run again. For rows without a
    // texture, SetTexture changes nothing.
    auto add = [&](TRow row, TSwatchPattern pattern, TShaderData colour) {
        TSampleEntry e = PlasticEntry(row);
        e.Shaders.Slots[0] = std::move(colour);
        e.Look = Look(row, pattern);
        SetTexture(e.Material, row.Texture);
        entries.push_back(std::move(e));
    };
    const TRow checks = {
        "Checkerboard", {0.95f, 0.95f, 0.95f}, {0.10f, 0.10f, 0.12f}, 0.6f, 0.2f, nullptr, nullptr};
    add(checks, TSwatchPattern::Checks,
        PlainShader(1, "checkers",
                    {ColorParam("Color 1", 0.95f, 0.95f, 0.95f),
                     ColorParam("Color 2", 0.1f, 0.1f, 0.12f), FloatParam("Size", 0.25f)}));
    const TRow dots = {
        "Polka Dots", {0.98f, 0.95f, 0.88f}, {0.85f, 0.12f, 0.15f}, 0.6f, 0.2f, nullptr, nullptr};
    add(dots, TSwatchPattern::Dots,
        PlainShader(1, "polka dots",
                    {ColorParam("Dot Color", 0.85f, 0.12f, 0.15f),
                     ColorParam("Base Color", 0.98f, 0.95f, 0.88f), FloatParam("Radius", 0.3f),
                     IntParam("Spacing", 4)}));
    const TRow tiles = {
        "Toy Tiles", {0.95f, 0.85f, 0.20f}, {0.20f, 0.40f, 0.85f}, 0.6f, 0.2f, "checker.bmp",
        nullptr};
    add(tiles, TSwatchPattern::Checks, TextureMap("checker.bmp", 4.0f));
    const TRow layered = {
        "Layered Noise", {0.30f, 0.55f, 0.90f}, {0.95f, 0.95f, 1.00f}, 0.6f, 0.2f, "noise.jpg",
        nullptr};
    // Three layers give a Count of 9. The third has no shader and is written as disabled, and
    // ShaderBoxData adds records 4 to 8. Layer 2 has weight 0.5 and names its file twice, in its
    // own shader and as the layer's map.
    add(layered, TSwatchPattern::Speckles,
        LayeredShader(1, "c_layers",
                      {MakeLayer(1, PlainColor({0.30f, 0.55f, 0.90f})),
                       MakeLayer(2, TextureMap("noise.jpg", 2.0f), 0.5f, "noise.jpg"),
                       MakeLayer(3, std::nullopt)}));
    const TRow gloss = {"Gloss Coat", {0.70f, 0.05f, 0.25f}, {}, 0.9f, 0.05f, nullptr, nullptr};
    // Gloss Coat does not go through the helper because it keeps its plain colour and look and
    // changes the reflectance slot instead.
    TSampleEntry e = PlasticEntry(gloss);
    e.Shaders.Slots[2] = PlainShader(3, "phong",
                                     {FloatParam("Ambient", 0.1f), FloatParam("Diffuse", 0.8f),
                                      FloatParam("Specular", 0.9f), IntParam("Exponent", 60),
                                      Color4Param("Specular Color4", 1.0f, 0.95f, 0.95f, 1.0f)});
    e.Material.Faceting = 'a';
    entries.push_back(std::move(e));
    return entries;
}

// clang-format off
const TRow StoneRows[] = {
    {"Carrara Marble", {0.94f, 0.93f, 0.91f}, {0.45f, 0.46f, 0.50f}, 0.5f, 0.2f, nullptr, nullptr},
    {"Black Marble", {0.12f, 0.12f, 0.13f}, {0.85f, 0.85f, 0.82f}, 0.6f, 0.15f, nullptr, nullptr},
    {"Green Marble", {0.20f, 0.42f, 0.32f}, {0.80f, 0.88f, 0.82f}, 0.5f, 0.2f, nullptr, nullptr},
    {"Marble Slab", {0.90f, 0.88f, 0.84f}, {0.55f, 0.52f, 0.50f}, 0.4f, 0.3f, "marble.jpg",
     nullptr},
    {"Grey Granite", {0.55f, 0.55f, 0.56f}, {0.20f, 0.20f, 0.22f}, 0.3f, 0.4f, nullptr, nullptr},
    {"Red Granite", {0.62f, 0.36f, 0.32f}, {0.22f, 0.14f, 0.14f}, 0.3f, 0.4f, "granite.tga",
     nullptr},
    {"Brick Wall", {0.66f, 0.30f, 0.22f}, {0.80f, 0.78f, 0.72f}, 0.05f, 0.9f,
     "textures\\brick.tif", "dents.png"},
    {"Floor Tiles", {0.85f, 0.82f, 0.76f}, {0.40f, 0.38f, 0.36f}, 0.4f, 0.3f, "tiles.pcx",
     nullptr},
    {"Sandstone", {0.85f, 0.72f, 0.52f}, {0.70f, 0.56f, 0.38f}, 0.05f, 0.9f, nullptr, "dents.png"},
    {"Slate", {0.30f, 0.33f, 0.36f}, {0.22f, 0.24f, 0.26f}, 0.2f, 0.6f, nullptr, nullptr},
    {"Terracotta", {0.78f, 0.42f, 0.26f}, {0.66f, 0.34f, 0.20f}, 0.05f, 0.9f, nullptr, nullptr},
    {"Polished Onyx", {0.88f, 0.80f, 0.66f}, {0.55f, 0.40f, 0.25f}, 0.8f, 0.08f, nullptr, nullptr},
};
// clang-format on

TSampleEntry Stone(const TRow& row, int index)
{
    TSampleEntry e;
    e.Name = row.Name;
    e.Material = BaseMaterial('p', row.Base, 0, row.Specular, 1.0f);
    SetTexture(e.Material, row.Texture);
    SetBump(e.Material, row.BumpFile);
    // The kind of stone comes from the position in StoneRows: 0 to 3 are marble, 4 and 5 granite.
    // Inserting or moving a row among the first six changes which stones get these shaders and the
    // veined swatch.
    const bool marble = index <= 3;
    const bool granite = index == 4 || index == 5;
    auto& s = e.Shaders.Slots;
    if (row.Texture) {
        s[0] = TextureMap(row.Texture, 2.0f);
    } else if (granite) {
        s[0] = PlainShader(1, "granite",
                           {ColorParam("Color 1", row.Base.R, row.Base.G, row.Base.B),
                            ColorParam("Color 2", row.Second.R, row.Second.G, row.Second.B),
                            ColorParam("Color 3", 0.85f, 0.82f, 0.78f), FloatParam("Scale", 0.3f)});
    } else if (marble) {
        s[0] = PlainShader(1, "marble",
                           {ColorParam("Base Color", row.Base.R, row.Base.G, row.Base.B),
                            ColorParam("Vein Color", row.Second.R, row.Second.G, row.Second.B),
                            FloatParam("Turbulence", 4.0f), FloatParam("Scale", 1.0f)});
    } else {
        s[0] = PlainColor(row.Base);
    }
    // Textured stones are left out, so the procedural records go to the first three marbles as
    // kind 2 and to Grey Granite as kind 1.
    if (!row.Texture && (marble || granite)) {
        e.MaterialTag = "PrTx";
        SetProcTexture(e.Material, marble ? 2 : 1, row.Base, row.Second, 1.0f);
    }
    s[1] = NoShader(2);
    // Four stones reach 0.5 and get layers: Carrara, Black and Green Marble and Polished Onyx. The
    // varnish has a fixed roughness of 0.05, so for them the row's own roughness matters only to
    // the swatch and the bump choice below.
    if (row.Specular >= 0.5f)
        // Polished stone: a sharp varnish over a dull base, as reflectance layers.
        s[2] = LayeredShader(
            3, "r_layers",
            {MakeLayer(1, Matte(0.8f)), MakeLayer(2, Plastic(row.Specular, 0.05f), 0.6f)});
    else
        s[2] = row.Specular >= 0.3f ? Plastic(row.Specular, row.Roughness) : Matte(0.9f);
    // A bump file takes precedence over roughness: Brick Wall and Sandstone, both at 0.9, use
    // dents.png, while Slate at 0.6 and Terracotta at 0.9 have no file and get the dents shader.
    if (row.BumpFile)
        s[3] = BumpMap(row.BumpFile, 0.6f);
    else if (row.Roughness >= 0.6f)
        s[3] = PlainShader(4, "dents",
                           {FloatParam("Scale", 1.0f), FloatParam("Threshold", 0.3f),
                            FloatParam("Amplitude", 0.3f)});
    else
        s[3] = NoShader(4);
    // Among the textured stones only Brick Wall has a second colour with red above 0.7, at 0.80,
    // so it alone gets checks. Marble is decided first and has veins even with a texture, as for
    // Marble Slab.
    const TSwatchPattern pattern = marble                               ? TSwatchPattern::Veins
                                   : row.Texture && row.Second.R > 0.7f ? TSwatchPattern::Checks
                                                                        : TSwatchPattern::Speckles;
    e.Look = Look(row, pattern);
    return e;
}

} // namespace

// Builds the whole set anew on each call. The libraries use shader box versions 0, 1 and 2:
// version 1 stores counts in 32 bits, the other two in one byte.
std::vector<TSampleLibrary> SampleLibraries()
{
    std::vector<TSampleLibrary> libs(5);
    libs[0].FileName = "Metals.mlb";
    libs[0].ShaderBoxVersion = 1;
    for (const TRow& row : MetalRows)
        libs[0].Entries.push_back(Metal(row));

    libs[1].FileName = "Woods.mlb";
    libs[1].ShaderBoxVersion = 0;
    // Every third wood, from index 2 on, is procedural: Walnut, Mahogany, Birch, Bamboo and
    // Zebrawood. None of them has a texture file, so each also gets the wood shader whose values
    // the record repeats.
    for (std::size_t i = 0; i < std::size(WoodRows); ++i)
        libs[1].Entries.push_back(Wood(WoodRows[i], i % 3 == 2));

    libs[2].FileName = "Glass.mlb";
    libs[2].ShaderBoxVersion = 1;
    for (const TGlassRow& row : GlassRows)
        libs[2].Entries.push_back(Glass(row));

    libs[3].FileName = "Plastics.mlb";
    libs[3].ShaderBoxVersion = 2;
    for (const TRow& row : PlasticRows)
        libs[3].Entries.push_back(PlasticEntry(row));
    for (TSampleEntry& e : PatternedPlastics())
        libs[3].Entries.push_back(std::move(e));

    libs[4].FileName = "Stones.mlb";
    libs[4].ShaderBoxVersion = 1;
    for (std::size_t i = 0; i < std::size(StoneRows); ++i)
        libs[4].Entries.push_back(Stone(StoneRows[i], static_cast<int>(i)));
    return libs;
}

TMlbWriter WriteLibrary(const TSampleLibrary& library, int swatchSize)
{
    TMlbWriter w;
    std::uint32_t id = 1;
    for (const TSampleEntry& e : library.Entries) {
        // An entry takes four consecutive ids, so the first uses 1 to 4 and the second 5 to 8.
        // They are fixed before writing because the chunks refer to each other as parents: the
        // entry chunk names itself, material and swatch name the entry, and the shader box names
        // the material.
        const std::uint32_t entry = id, material = id + 1, shaders = id + 2, swatch = id + 3;
        id += 4;
        const std::vector<std::uint8_t> pixels = RenderSphereSwatch(e.Look, swatchSize);
        w.Chunk({"MLbE", 0, 0, entry, entry, {}}, EntryData(e.Name));
        w.Chunk({e.MaterialTag, 0, 0, material, entry, {}}, MaterialData(e.Material));
        // The version goes into the chunk header and also decides how ShaderBoxData stores its
        // counts. The two must agree, or a reader that goes by the header would take a count at
        // the wrong width.
        w.Chunk({"ShBx", 0, library.ShaderBoxVersion, shaders, material, {}},
                ShaderBoxData(e.Shaders, library.ShaderBoxVersion));
        w.Chunk({"CImg", 0, 0, swatch, entry, {}},
                SwatchData(static_cast<std::uint32_t>(swatchSize),
                           static_cast<std::uint32_t>(swatchSize), pixels));
    }
    w.EndMarker();
    return w;
}

std::vector<std::string> WriteSampleLibraries(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const TSampleLibrary& library : SampleLibraries()) {
        // The slash is added only when missing: "out" and "out/" both give out/Metals.mlb, and an
        // empty folder means the current directory.
        std::string path = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        path += library.FileName;
        // The folder must exist, as opening a file does not create it. A failure throws EFileError
        // and ends the loop; libraries saved before it stay on disk.
        WriteLibrary(library).SaveToFile(path);
        paths.push_back(std::move(path));
    }
    return paths;
}
