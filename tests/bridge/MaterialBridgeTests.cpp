/*
 * Checks the code that moves a material between the module's record and the host, running it
 * against a simulated host. The first tests call pure conversions: colours to bytes and back, and
 * property blocks to the byte records passed by pointer. The others mostly let ApplyMaterial push
 * a record into a host material, or CaptureMaterial read one back, and then look at the simulated
 * host's state and its call log. That log and the injected failures live outside the fixture, so
 * the log is cleared before the part a test counts.
 */
#include "BridgeFixture.h"
#include "TsMaterials.h"
#include "TsShaderParams.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// --- Colours ---

TEST(PackColor, RoundsHalvesToEvenAndKeepsTheLowEightBits)
{
    // A channel is multiplied by 255, rounded, and cut to its low byte. So 382.5 gives 382 = 256 +
    // 126 and packs to 126, -51 wraps to 256 - 51 = 205, and 255128 = 996 * 256 + 152 leaves 152.
    // Values far outside the integer range, such as 3e38 * 255, and NaN or infinity become 0.
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Row {
        TColor Color;
        TPackedColor Bytes;
    } rows[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, {255, 128, 0, 255}},         // 127.5 rounds to the even 128
        {{1.5f, -0.2f, -0.5f, 0.002f}, {126, 205, 128, 1}},     // 382.5 -> 382; -51; -127.5 -> -128
        {{1000.5f, -1000.5f, 3e38f, -3e38f}, {152, 104, 0, 0}}, // 255127.5 -> 255128
        {{nan, inf, -inf, -nan}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PackColor(row.Color), row.Bytes)
            << row.Color[0] << " " << row.Color[1] << " " << row.Color[2] << " " << row.Color[3];
    }
}

TEST(PackColor, EveryByteSurvivesUnpackingAndPackingAgain)
{
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        const TColor color = UnpackColor({byte, byte, byte, byte});
        // Exact float equality is meant: unpacking has to match a single division by 255, since
        // multiplying by a rounded 1/255 can differ in the last bit.
        EXPECT_EQ(color[0], static_cast<float>(b) / 255.0f);
        EXPECT_EQ(PackColor(color), (TPackedColor{byte, byte, byte, byte})) << b;
    }
    EXPECT_EQ(UnpackColor({255, 0, 0, 0})[0], 1.0f);
}

// --- Records passed by pointer ---

TEST(HostRecords, PropertyRecordsHoldTheirFieldsLittleEndianAtTheirOffsets)
{
    // The expected bytes are the IEEE-754 patterns, low byte first: 0.1f is 0x3dcccccd, hence cd
    // cc cc 3d, and -3.0f is 0xc0400000, hence 0 0 40 c0.
    TMaterialData m;
    m.SurfaceProps[0] = 0.1f;
    m.SurfaceProps[1] = 0.2f;
    m.SurfaceProps[2] = -3.0f;
    m.Texture.Values[0] = 1.0f;
    m.Texture.Values[3] = 2.0f;
    m.Texture.Flags = 0x85;
    // The factor keeps the four bytes distinct and free of carries: k = 4 gives 0x050a0f14, stored
    // as 20, 15, 10, 5. A swapped word or byte would show.
    for (std::uint32_t k = 0; k < 5; ++k)
        m.Bump.Values[k] = 0x01020304u * (k + 1);
    m.Bump.Flags = 0xfe;

    const TSurfacePropsRecord surface = SurfacePropsRecord(m);
    EXPECT_EQ(surface, (TSurfacePropsRecord{0xcd, 0xcc, 0xcc, 0x3d, 0xcd, 0xcc, 0x4c, 0x3e, 0, 0,
                                            0x40, 0xc0}));
    // Four floats fill bytes 0 to 15 and the flags follow as two bytes at 16, so the record has 18
    // bytes and no padding.
    const TTexturePropsRecord texture = TexturePropsRecord(m.Texture);
    EXPECT_EQ(texture, (TTexturePropsRecord{0, 0, 0x80, 0x3f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40,
                                            0x85, 0}));
    const TBumpPropsRecord bump = BumpPropsRecord(m.Bump);
    EXPECT_EQ(bump, (TBumpPropsRecord{4, 3,  2,  1, 8, 6,  4,  2,  12, 9,    6,
                                      3, 16, 12, 8, 4, 20, 15, 10, 5,  0xfe, 0}));
}

// Procedural bytes with byte n = n, and the colours of the kind as floats that pack to
// recognisable bytes; the record must carry each field at its place and zero elsewhere.
TEST(HostRecords, ProceduralRecordFillsOnlyTheBlockOfItsKind)
{
    // The three kinds read the same 99 source bytes in different layouts, but write to separate
    // parts of the record: kind 1 to bytes 4 to 53, kind 2 to 56 to 89, kind 3 to 92 to 145.
    // Two-byte fields are followed by two unused bytes, which must stay zero.
    struct Field {
        std::size_t Dest;   // offset in the 148-byte record
        std::size_t Source; // offset in the 99 procedural bytes
        std::size_t Width;  // 4 or 2; colours are given by Colors below
    };
    struct Kind {
        std::uint8_t Kind;
        std::vector<std::size_t> Colors; // source offsets of the colours, in record order
        std::size_t ColorDest;           // record offset of the first colour
        std::vector<Field> Fields;
    } kinds[] = {
        {1,
         {1, 17, 33, 49},
         4,
         {{20, 65, 4},
          {24, 69, 4},
          {28, 73, 4},
          {32, 77, 4},
          {36, 81, 4},
          {40, 85, 4},
          {44, 89, 4},
          {48, 93, 4},
          {52, 97, 2}}},
        {2,
         {1, 17},
         56,
         {{64, 49, 2},
          {68, 33, 4},
          {72, 51, 2},
          {76, 37, 4},
          {80, 41, 4},
          {84, 45, 4},
          {88, 53, 2}}},
        {3,
         {1, 17},
         92,
         {{100, 33, 4},
          {104, 37, 4},
          {108, 41, 4},
          {112, 45, 4},
          {116, 49, 4},
          {120, 53, 4},
          {124, 57, 4},
          {128, 73, 2},
          {132, 61, 4},
          {136, 65, 4},
          {140, 69, 4},
          {144, 75, 2}}},
    };
    for (const Kind& kind : kinds) {
        std::array<std::uint8_t, ProcTextureSize> proc{};
        for (std::size_t n = 0; n < proc.size(); ++n)
            proc[n] = static_cast<std::uint8_t>(n);
        proc[0] = kind.Kind;
        std::vector<bool> expected(tsxPROCTEXTURE_SIZE, false);
        TProcTextureRecord want{};
        want[0] = kind.Kind;
        // Byte 0 holds the kind; byte 1 is listed as well and expected to be the zero that want
        // starts with.
        expected[0] = expected[1] = true;
        for (std::size_t c = 0; c < kind.Colors.size(); ++c) {
            for (std::size_t k = 0; k < 4; ++k) {
                // Channel k of colour c is (10c + k + 1) / 255, so it packs to 10c + k + 1: the
                // second colour becomes 11, 12, 13, 14. The floats overwrite the numbered bytes
                // there, and none of the field sources lies in that range.
                const float v = static_cast<float>(10 * c + k + 1) / 255.0f;
                std::memcpy(&proc[kind.Colors[c] + 4 * k], &v, 4);
                want[kind.ColorDest + 4 * c + k] = static_cast<std::uint8_t>(10 * c + k + 1);
                expected[kind.ColorDest + 4 * c + k] = true;
            }
        }
        for (const Field& f : kind.Fields) {
            for (std::size_t j = 0; j < f.Width; ++j) {
                // Plain fields are copied unchanged: for kind 2 the row {64, 49, 2} puts 49 and 50
                // into record bytes 64 and 65.
                want[f.Dest + j] = proc[f.Source + j];
                expected[f.Dest + j] = true;
            }
        }
        const TProcTextureRecord record = ProcTextureRecord(proc);
        for (std::size_t i = 0; i < record.size(); ++i)
            EXPECT_EQ(record[i], expected[i] ? want[i] : 0)
                << "kind " << int(kind.Kind) << " byte " << i;
    }
    std::array<std::uint8_t, ProcTextureSize> none{};
    // An unknown kind must yield a record with nothing but the kind byte, however full the source
    // is.
    none.fill(0x5a);
    none[0] = 7;
    TProcTextureRecord kindOnly{};
    kindOnly[0] = 7;
    EXPECT_EQ(ProcTextureRecord(none), kindOnly);
}

// --- Applying ---

class MaterialBridge : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so tests may rely on
        // Material.
        ASSERT_EQ(tsxMaterialCreate(&Material), tsxERR_SUCCESS);
        // Otherwise the creation call would head the list that Calls returns.
        SimHost::ClearCallLog();
    }
    void TearDown() override
    {
        tsxMaterialDestroy(Material);
        BridgeTest::TearDown();
    }

    // Looks the handle up without a null check, so it must be used only while Material is alive.
    const SimHost::Material& Host() const { return *SimHost::FindMaterial(Material); }

    // Call names without the "tsxMaterial" prefix.
    static std::vector<std::string> Calls()
    {
        std::vector<std::string> names;
        // rfind with position 0 tests for a prefix; "tsxMaterialSetIor" becomes "SetIor", and
        // other names stay whole.
        for (const std::string& name : SimHost::CallNames())
            names.push_back(name.rfind("tsxMaterial", 0) == 0 ? name.substr(11) : name);
        return names;
    }

    // Gives the arguments of the first logged call with this full name, or an empty list when
    // there was none.
    static std::vector<std::string> Args(const std::string& name)
    {
        for (const SimHost::Call& call : SimHost::CallLog()) {
            if (call.Name == name)
                return call.Args;
        }
        return {};
    }

    // A record with every part set; its maps are in the host's subfolders, stored with the
    // folders of another machine.
    TMaterialData FullRecord()
    {
        TMaterialData m;
        m.Shading = 'm';
        m.Faceting = 's';
        m.AutofacetAngle = 200;
        m.Color[0] = 1.0f;
        m.Color[1] = 0.5f;
        m.Color[2] = 0.0f;
        m.Color[3] = 1.0f;
        m.SurfaceProps[0] = 0.25f;
        m.SurfaceProps[1] = 0.5f;
        m.SurfaceProps[2] = 0.75f;
        m.Ior = 1.5f;
        m.Texture.FileName = "C:\\old\\wood.png";
        m.Texture.Values[0] = 0.1f;
        m.Texture.Values[2] = 2.0f;
        m.Texture.Values[3] = 3.0f;
        m.Texture.Flags = 0x85;
        m.Bump.FileName = "C:\\old\\dents.png";
        // The bump values are raw 32-bit patterns, unlike the texture's floats; the host later
        // holds this one as 1.0.
        m.Bump.Values[4] = 0x3f800000; // 1.0f
        m.Bump.Flags = 3;
        m.Environment.FileName = "sky.jpg";
        m.Environment.Flags = 7;
        m.ProcTexture[0] = 2;
        WoodPath = AddFile("textures/wood.png");
        DentsPath = AddFile("bumps/dents.png");
        SkyPath = AddFile("envirmnt/sky.jpg");
        return m;
    }

    tsxMATERIAL Material = 0;
    std::string WoodPath, DentsPath, SkyPath;
};

TEST_F(MaterialBridge, FullApplySendsEveryPartInItsOrder)
{
    TMaterialData m = FullRecord();
    EXPECT_TRUE(ApplyMaterial(m, Material, true));
    // SetTextureType comes twice: first for the image with its file, later with the procedural
    // kind, and the last one stands, so the host ends with 2. CreateShadersFromProps closes the
    // list, when the properties have all been set.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "SetShadingType", "SetFacetingType", "SetAutofacetAngle", "SetColor",
                           "SetSurfaceProps", "SetIor", "SetTextureType", "SetTextureFilename",
                           "SetTextureProps", "SetBumpFilename", "SetBumpProps", "SetEnvrFlags",
                           "SetEnvrFilename", "SetTextureType", "SetProcTexture",
                           "CreateShadersFromProps"}));
    EXPECT_EQ(Args("tsxMaterialSetColor"),
              (std::vector<std::string>{std::to_string(Material), "[255,128,0,255]"}));
    const SimHost::Material& host = Host();
    EXPECT_EQ(host.ShadingType, 4);
    EXPECT_EQ(host.FacetingType, 4);
    EXPECT_EQ(host.AutofacetAngle, 200);
    EXPECT_EQ(host.Color, (std::array<std::uint8_t, 4>{255, 128, 0, 255}));
    EXPECT_EQ(host.SurfaceProps, (std::array<float, 3>{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(host.Ior, 1.5f);
    // The stored folder does not exist here, so the host gets the file of the same name found in
    // its own subfolder.
    EXPECT_EQ(host.TextureFile, WoodPath);
    EXPECT_EQ(host.TextureValues, (std::array<float, 4>{0.1f, 0.0f, 2.0f, 3.0f}));
    EXPECT_EQ(host.TextureFlags, 0x85);
    EXPECT_EQ(host.BumpFile, DentsPath);
    EXPECT_EQ(host.BumpValues[4], 1.0f);
    EXPECT_EQ(host.BumpFlags, 3);
    EXPECT_EQ(host.EnvrFile, SkyPath);
    EXPECT_EQ(host.EnvrFlags, 7);
    EXPECT_EQ(host.TextureType, 2) << "the procedural kind is set after the image texture";
    EXPECT_EQ(host.ProcTexture, ProcTextureRecord(m.ProcTexture));
    // Resolved in place: the record now names the files found.
    EXPECT_EQ(m.Texture.FileName, WoodPath);
    EXPECT_EQ(m.Bump.FileName, DentsPath);
    EXPECT_EQ(m.Environment.FileName, SkyPath);
}

TEST_F(MaterialBridge, BasicApplySendsNoBumpEnvironmentOrProceduralTexture)
{
    TMaterialData m = FullRecord();
    EXPECT_TRUE(ApplyMaterial(m, Material, false));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetShadingType", "SetFacetingType",
                                                 "SetAutofacetAngle", "SetColor", "SetSurfaceProps",
                                                 "SetIor", "SetTextureType", "SetTextureFilename",
                                                 "SetTextureProps", "CreateShadersFromProps"}));
    // No procedural call follows here, so the type set with the image remains.
    EXPECT_EQ(Host().TextureType, tsxTEXTURE_IMAGE);
    EXPECT_EQ(m.Bump.FileName, "C:\\old\\dents.png") << "maps not sent are not resolved";
}

TEST_F(MaterialBridge, ModeCharactersAndCodes)
{
    // Unknown characters, zero and capitals fall back to 2, the code of 'p' for shading and of 'a'
    // for faceting. 'p' is no faceting character and so lands there too.
    const std::pair<char, int> shading[] = {{'f', 1}, {'p', 2}, {'m', 4},
                                            {'x', 2}, {0, 2},   {'F', 2}};
    const std::pair<char, int> faceting[] = {{'f', 1}, {'a', 2}, {'s', 4}, {'p', 2}, {0, 2}};
    for (auto [c, code] : shading)
        EXPECT_EQ(ShadingCode(c), code) << int(c);
    for (auto [c, code] : faceting)
        EXPECT_EQ(FacetingCode(c), code) << int(c);

    // A default record gives the fallback modes and colour 0, which differs from the 255s a new
    // host material starts with, so the colour was really sent.
    TMaterialData fresh;
    ApplyMaterial(fresh, Material, true);
    EXPECT_EQ(Host().ShadingType, 2);
    EXPECT_EQ(Host().FacetingType, 2);
    EXPECT_EQ(Host().Color, (std::array<std::uint8_t, 4>{0, 0, 0, 0}));

    // The way back uses the same pairs; codes outside them, such as 3, 0 or -1, become 'p' and
    // 'a'. One index runs over both lists below, so they must stay equally long.
    const std::pair<int, char> captured[] = {{1, 'f'}, {2, 'p'}, {4, 'm'}, {3, 'p'}, {0, 'p'}};
    const std::pair<int, char> capturedFacets[] = {
        {1, 'f'}, {2, 'a'}, {4, 's'}, {3, 'a'}, {-1, 'a'}};
    for (std::size_t i = 0; i < std::size(captured); ++i) {
        SimHost::FindMaterial(Material)->ShadingType = captured[i].first;
        SimHost::FindMaterial(Material)->FacetingType = capturedFacets[i].first;
        TMaterialData m;
        CaptureMaterial(Material, m);
        EXPECT_EQ(m.Shading, captured[i].second) << captured[i].first;
        EXPECT_EQ(m.Faceting, capturedFacets[i].second) << capturedFacets[i].first;
    }
}

TEST_F(MaterialBridge, TextureFilesAreResolvedAndSentOnlyWhenFound)
{
    const std::string elsewhere = AddFile("elsewhere/wood.png");
    const std::string inTextures = AddFile("textures/wood.png");
    struct Row {
        std::string Stored;
        bool Sent;
        std::string After;
    } rows[] = {
        {"C:\\old\\wood.png", true, inTextures},
        {elsewhere, true, elsewhere}, // found where it says, although textures/ has it too
        {"C:\\old\\gone.png", false, "gone.png"},
        {"", false, ""},
    };
    for (const Row& row : rows) {
        SimHost::ClearCallLog();
        // The marker shows whether the host's file was touched: it must survive when no file is
        // found, while the record's name shrinks to the bare "gone.png".
        SimHost::FindMaterial(Material)->TextureFile = "host's own";
        TMaterialData m;
        m.Texture.FileName = row.Stored;
        ApplyMaterial(m, Material, true);
        EXPECT_EQ(m.Texture.FileName, row.After) << row.Stored;
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetTextureFilename"), row.Sent ? 1 : 0);
        // File, type and properties go together or not at all. The count also shows that a default
        // record's procedural part sends no type, although a full apply was asked for.
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetTextureType"), row.Sent ? 1 : 0);
        EXPECT_EQ(SimHost::CountCalls("tsxMaterialSetTextureProps"), row.Sent ? 1 : 0);
        EXPECT_EQ(Host().TextureFile, row.Sent ? row.After : "host's own") << row.Stored;
    }
}

TEST_F(MaterialBridge, AFailingHostCallLeavesThatPropertyAndTheRestGoesOn)
{
    SimHost::FailAlways("tsxMaterialSetColor");
    TMaterialData m = FullRecord();
    EXPECT_TRUE(ApplyMaterial(m, Material, true));
    // This is the colour a new host material starts with, not the record's 255, 128, 0, 255; the
    // result is still true and the later parts arrive.
    EXPECT_EQ(Host().Color, (std::array<std::uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(Host().Ior, 1.5f);
    EXPECT_EQ(Host().EnvrFile, SkyPath);
    EXPECT_EQ(Calls().back(), "CreateShadersFromProps");
}

TEST_F(MaterialBridge, CaptureReadsTheBasicPropertiesAndLeavesTheMaps)
{
    SimHost::Material& host = *SimHost::FindMaterial(Material);
    host.ShadingType = 1;
    host.FacetingType = 4;
    host.AutofacetAngle = 250;
    host.Color = {10, 20, 255, 0};
    host.SurfaceProps = {0.5f, 0.25f, 2.0f};
    host.Ior = 2.25f;
    TMaterialData m;
    // Marks in the parts that capturing must not touch; they are compared below.
    m.Reserved[0] = 7;
    m.Texture.FileName = "keep.png";
    m.Bump.Values[0] = 9;
    m.Environment.Flags = 4;
    m.ProcTexture[0] = 3;
    CaptureMaterial(Material, m);
    EXPECT_EQ(m.Shading, 'f');
    EXPECT_EQ(m.Faceting, 's');
    EXPECT_EQ(m.AutofacetAngle, 250);
    EXPECT_EQ(m.Color[0], 10.0f / 255.0f);
    EXPECT_EQ(m.Color[2], 1.0f);
    EXPECT_EQ(m.Color[3], 0.0f);
    EXPECT_EQ(m.SurfaceProps[1], 0.25f);
    EXPECT_EQ(m.SurfaceProps[2], 2.0f);
    EXPECT_EQ(m.Ior, 2.25f);
    EXPECT_EQ(m.Reserved[0], 7);
    EXPECT_EQ(m.Texture.FileName, "keep.png");
    EXPECT_EQ(m.Bump.Values[0], 9u);
    EXPECT_EQ(m.Environment.Flags, 4);
    EXPECT_EQ(m.ProcTexture[0], 3);

    // Sent back unchanged, the host gets the same colour bytes.
    tsxMATERIAL other = 0;
    ASSERT_EQ(tsxMaterialCreate(&other), tsxERR_SUCCESS);
    // A basic apply is enough here, since the colour belongs to it; 10, 20, 255, 0 must come back
    // as the same bytes after the trip through floats.
    ApplyMaterial(m, other, false);
    EXPECT_EQ(SimHost::FindMaterial(other)->Color, host.Color);
    tsxMaterialDestroy(other);
}

TEST_F(MaterialBridge, CaptureKeepsTheRecordsValuesWhenTheHostGivesNone)
{
    TMaterialData m;
    m.Color[1] = 0.5f;
    m.SurfaceProps[0] = 0.125f;
    // A failed getter must not clear the field: the record keeps what it held before.
    SimHost::FailAlways("tsxMaterialGetColor");
    SimHost::FailAlways("tsxMaterialGetSurfaceProps");
    CaptureMaterial(Material, m);
    EXPECT_EQ(m.Color[1], 0.5f);
    EXPECT_EQ(m.SurfaceProps[0], 0.125f);

    SimHost::ClearCallLog();
    // Handle 0 has to be turned away before any host call, hence the empty log.
    CaptureMaterial(0, m);
    EXPECT_TRUE(SimHost::CallLog().empty());
}

// The surface tool's two roads: make a material active from records, then read the active
// material back. Neither may leave a module-made shader info alive or touch a handle that is
// gone, also when a slot fails.
TEST_F(MaterialBridge, ApplyingAndCapturingLeaveTheHostClean)
{
    const std::string wood = AddFile("textures/wood.png");
    TMaterialData m = FullRecord();
    TShadersData shaders;
    // The slots cover success and failure: slot 0 mixes a usable layer with one whose shader the
    // host lacks, slot 1 is a plain shader, slot 2 names an unknown shader, and slot 3 has layers
    // left at their defaults.
    shaders.Slots[0] = LayeredRecord("c_layers", 1, 8);
    TLayerData& layer = shaders.Slots[0].Layers()->at(1);
    layer.Enabled = true;
    layer.Shader = PlainRecord("texture map", 1, {TextParam("File Name", "wood.png")});
    layer.MapFile = "wood.png";
    shaders.Slots[0].Layers()->at(3).Enabled = true; // a layer shader the host lacks
    shaders.Slots[0].Layers()->at(3).Shader = PlainRecord("gone", 1, {});
    shaders.Slots[1] =
        PlainRecord("plain transp", 2, {FloatsParam("Transparency", ptFloat, {0.3f})});
    shaders.Slots[2] = PlainRecord("no such shader", 3, {});
    shaders.Slots[3] = LayeredRecord("d_layers", 4, 8);

    for (bool withShaders : {true, false}) {
        tsxMATERIAL made = 0;
        ASSERT_EQ(tsxMaterialCreate(&made), tsxERR_SUCCESS);
        // With shaders the material goes over in the basic form and the slots follow; without them
        // the full form is used.
        EXPECT_TRUE(ApplyMaterial(m, made, !withShaders));
        if (withShaders) {
            for (TShaderData& slot : shaders.Slots)
                ApplyShader(slot, made);
        }
        ASSERT_EQ(tsxMaterialSetActive(made), tsxERR_SUCCESS);
        // The active material must not depend on this handle, which is destroyed before the active
        // one is copied.
        tsxMaterialDestroy(made);

        tsxMATERIAL copy = 0;
        ASSERT_EQ(tsxMaterialCreateCopyActive(&copy), tsxERR_SUCCESS);
        TMaterialData captured;
        TShadersData capturedShaders;
        CaptureMaterial(copy, captured);
        CaptureShaders(copy, capturedShaders);
        tsxMaterialDestroy(copy);
        EXPECT_EQ(captured.Ior, 1.5f);
        if (withShaders) {
            EXPECT_EQ(capturedShaders.Slots[0].InternalName, "c_layers");
            EXPECT_EQ(capturedShaders.Slots[1].InternalName, "plain transp");
        }
    }
    // The second creation fails, after the slot's own info exists, so the cleanup of a half-built
    // layered shader is covered.
    SimHost::FailOnCall("tsxShaderInfoCreate", 2); // a layer's info this time
    ApplyShader(shaders.Slots[0], Material);

    // These counts cover both rounds and the failed call: no shader info left, the two materials
    // of each round destroyed, and no call with a dead handle.
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1); // the fixture's own
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

} // namespace
