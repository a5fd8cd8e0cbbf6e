/*
 * These tests send shader records to the simulated host and read them back. A record is built into
 * a host shader info, plain values by position and layers as triples, then put into a material's
 * slot. Capturing goes the other way, from the material's infos into records. The tests share
 * SimHost, which keeps the catalogue, the materials, the call log and the faults, so a fault is
 * set just before the call it should hit. Many tests also count live infos, because an info made
 * for sending must be gone once it was sent or the sending failed.
 */
#include "BridgeFixture.h"
#include "SysUtils.h"
#include "TsMaterials.h"
#include "TsShaderParams.h"

#include <bit>
#include <cstring>

namespace {

// Adds nothing to BridgeTest; it only gives these tests a suite name of their own.
class ShaderTransfer : public BridgeTest {};

// Reads a host value as floats, one for every four bytes of its data: a colour of 12 bytes gives
// three. Bytes left over after the last full four are ignored.
std::vector<float> HostFloats(const SimHost::ParamValue& value)
{
    std::vector<float> floats;
    for (std::size_t k = 0; k < value.Data.size() / 4; ++k)
        floats.push_back(value.Float(k));
    return floats;
}

// --- Building plain infos ---

TEST_F(ShaderTransfer, PlainParametersAreSetByPositionUpToCount)
{
    // The second name is not the host's, yet its colour still lands in the host's second value,
    // because names play no part in the matching.
    TShaderData record = PlainRecord("checkers", 1,
                                     {FloatsParam("Color 1", ptColor, {0.1f, 0.2f, 0.3f}),
                                      FloatsParam("renamed", ptColor, {0.4f, 0.5f, 0.6f}),
                                      FloatsParam("Size", ptFloat, {0.9f})});
    // The record holds three parameters but says two, so the 0.9 for the size is not sent.
    record.Count = 2;
    const TOwnedShaderInfo info = BuildShaderInfo(record);
    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    EXPECT_EQ(HostShaderInternalName(host.Shader), "checkers");
    ASSERT_EQ(host.Params.size(), 3u);
    EXPECT_EQ(HostFloats(*host.Params[0]), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(HostFloats(*host.Params[1]), (std::vector<float>{0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(host.Params[2]->Float(), 0.25f) << "beyond Count the host's default stays";
}

TEST_F(ShaderTransfer, ACountBeyondTheRecordsParametersSendsOnlyThoseItHas)
{
    // Only one parameter stands behind a Count of 40. The smaller of the two numbers is the limit,
    // so the host's second and third values keep their defaults and nothing is read past the end
    // of the list.
    TShaderData record = PlainRecord("checkers", 1, {FloatsParam("c", ptColor, {0.5f, 0, 0})});
    record.Count = 40;
    const TOwnedShaderInfo info = BuildShaderInfo(record);
    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    EXPECT_EQ(host.Params[0]->Float(0), 0.5f);
    EXPECT_EQ(HostFloats(*host.Params[1]), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(host.Params[2]->Float(), 0.25f);
}

TEST_F(ShaderTransfer, TextParametersAreSentResolvedWhileTheRecordKeepsItsText)
{
    // The stored folder does not exist here. The file is found by its name among the test's files,
    // and the host gets that full path.
    const std::string wood = AddFile("textures/wood.png");
    TShaderData record = PlainRecord(
        "texture map", 1,
        {TextParam("File Name", "C:\\old\\wood.png"), FloatsParam("U Repeat", ptFloat, {2.0f})});
    const TOwnedShaderInfo info = BuildShaderInfo(record);
    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    EXPECT_EQ(host.Params[0]->Text, wood);
    EXPECT_EQ(host.Params[1]->Float(), 2.0f);
    // Resolving works on the text being sent, not on the record, so the path of the original
    // machine is still there the next time the record is used.
    EXPECT_EQ(record.PlainParams()->at(0).Text, "C:\\old\\wood.png");

    // A file found nowhere is sent as its bare name: D:\x\gone.png becomes gone.png.
    TShaderData missing =
        PlainRecord("texture map", 1, {TextParam("File Name", "D:\\x\\gone.png")});
    const TOwnedShaderInfo other = BuildShaderInfo(missing);
    EXPECT_EQ(HostInfo(other.Get()).Params[0]->Text, "gone.png");
}

// Parameters are matched by position only, so a record's value may meet a host value of another
// type: the host never reads past what the record holds, and a nested shader value is never
// overwritten from plain bytes (they would be taken as a shader info handle).
TEST_F(ShaderTransfer, MismatchedValueTypesAreReadSafely)
{
    // The value is filled to its last byte, with no zero to end it as text. The host must get
    // exactly the 16 characters of the four floats and stop there.
    TShaderParam wide;
    wide.ParamType = ptColor4;
    wide.Value.fill('A');
    TShaderData record = PlainRecord("texture map", 1, {wide, TextParam("U Repeat", "x")});
    const TOwnedShaderInfo info = BuildShaderInfo(record);
    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    EXPECT_EQ(host.Params[0]->Text, std::string(16, 'A'));
    // The text "x" is one character, and the host's float needs four bytes. The bytes after the
    // character arrive as zeros, so the float's bits read 0x78.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(host.Params[1]->Float()), std::uint32_t{'x'});

    // Read as a little-endian number these bytes are 0x7fffffff, which no live info uses as its
    // handle. Sent into a layer's shader value, they would show up as a bad handle call.
    TShaderParam handleLike;
    handleLike.ParamType = ptInt32;
    handleLike.Value = {0xff, 0xff, 0xff, 0x7f};
    TShaderData plainLayers = PlainRecord("c_layers", 1, {handleLike});
    const TOwnedShaderInfo layered = BuildShaderInfo(plainLayers);
    const SimHost::ParamValue& layer = *HostInfo(layered.Get()).Params[0];
    ASSERT_NE(layer.Nested, nullptr);
    // The nested info the host made for the layer is still in place, with its "none" shader.
    EXPECT_EQ(HostShaderInternalName(layer.Nested->Shader), "none");
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(ShaderTransfer, ParametersOfUnknownTypeKeepTheHostsValue)
{
    // Two colours go first so that the unknown parameter sits at the third position, where the
    // host has its size. The host keeps 0.25 instead of taking 0.75.
    TShaderParam unknown = FloatsParam("Size", ptFloat, {0.75f});
    unknown.ParamType = 0;
    TShaderData record = PlainRecord(
        "checkers", 1,
        {FloatsParam("c", ptColor, {1, 1, 1}), FloatsParam("c", ptColor, {1, 1, 1}), unknown});
    const TOwnedShaderInfo info = BuildShaderInfo(record);
    EXPECT_EQ(HostInfo(info.Get()).Params[2]->Float(), 0.25f);
}

TEST_F(ShaderTransfer, BuildFailuresRaiseTheirTextAndLeaveNoInfo)
{
    // The second row shows that the class counts in the look-up: "checkers" exists in class 1 but
    // not in class 2. The last two rows make the creation of the info fail after the shader was
    // found.
    struct Row {
        const char* Internal;
        int Class;
        const char* Fault; // operation made to fail, or nullptr
        const char* Text;
    } rows[] = {
        {"no such shader", 1, nullptr, "Failed FindShader"},
        {"checkers", 2, nullptr, "Failed FindShader"},
        {"checkers", 1, "tsxShaderInfoCreate", "Failed tsxShaderInfoCreate"},
        {"c_layers", 1, "tsxShaderInfoCreate", "Failed tsxShaderInfoCreate"},
    };
    for (const Row& row : rows) {
        SimHost::Reset();
        if (row.Fault)
            SimHost::FailAlways(row.Fault);
        TShaderData plain = PlainRecord(row.Internal, row.Class, {});
        TShaderData layered = LayeredRecord(row.Internal, row.Class, 8);
        // Both builders must fail with the same text, so each row goes through the plain and the
        // layered one.
        for (TShaderData* record : {&plain, &layered}) {
            try {
                if (record->Layered)
                    BuildLayeredShaderInfo(*record);
                else
                    BuildShaderInfo(*record);
                // Reached only if the builder returned. The info it returned is a temporary and
                // already destroyed by then.
                ADD_FAILURE() << row.Internal << ": no error";
            } catch (const EHostFailure& e) {
                EXPECT_STREQ(e.what(), row.Text) << row.Internal;
            }
        }
        EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0) << row.Internal;
        // A build that succeeds may add layers and raise Count, so this shows that the failure
        // comes before the record is touched.
        EXPECT_EQ(layered.Count, 8) << "a failed build leaves the record alone";
    }
}

// --- Building layered infos ---

TEST_F(ShaderTransfer, LayersAreSentAsTriplesAndMissingLayersAreAppended)
{
    // The host's layered shader has ten layers and the record eight. Layer i takes three host
    // values in a row: its shader at 3i, its weight at 3i + 1 and its map at 3i + 2.
    const std::string wood = AddFile("textures/wood.png");
    TShaderData record = LayeredRecord("c_layers", 1, 8);
    // The reference is to the list, not to a layer, so it stays valid when the build appends to
    // the list. A reference to a single layer might not.
    TLayers& layers = *record.Layers();
    layers[0].Enabled = true;
    layers[0].Shader =
        PlainRecord("plain color", 1, {FloatsParam("Color", ptColor, {0.2f, 0.4f, 0.6f})});
    layers[0].Weight = 0.5f;
    layers[0].MapFile = "C:\\maps\\wood.png";
    layers[1].Enabled = true; // a shader the host lacks: its value stays, the rest is sent
    layers[1].Shader = PlainRecord("no such shader", 1, {});
    layers[1].Weight = 0.25f;
    layers[1].MapFile = "a.png";
    layers[2].Weight = 0.3f; // disabled, but the host value holds a nested info

    const TOwnedShaderInfo info = BuildLayeredShaderInfo(record);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 1) << "each layer's info lives only while sent";
    // The two missing layers were added to the record itself, not only to what was sent, and Count
    // follows the list.
    EXPECT_EQ(record.Count, 10);
    ASSERT_EQ(record.Layers()->size(), 10u);
    EXPECT_FALSE(record.Layers()->at(9).Enabled);

    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    ASSERT_EQ(host.Params.size(), 30u);
    ASSERT_NE(host.Params[0]->Nested, nullptr);
    EXPECT_EQ(HostShaderInternalName(host.Params[0]->Nested->Shader), "plain color");
    EXPECT_EQ(HostFloats(*host.Params[0]->Nested->Params[0]),
              (std::vector<float>{0.2f, 0.4f, 0.6f}));
    EXPECT_EQ(host.Params[1]->Float(), 0.5f);
    EXPECT_EQ(host.Params[2]->Text, wood);
    // A layer's unknown shader does not raise an error as the record's own shader would. Its
    // weight and map still go out.
    EXPECT_EQ(HostShaderInternalName(host.Params[3]->Nested->Shader), "none");
    EXPECT_EQ(host.Params[4]->Float(), 0.25f);
    EXPECT_EQ(host.Params[5]->Text, "a.png");
    // The disabled layer's weight of 0.3 is replaced by 1.0 in the record as well as in the host,
    // so that both agree after the build. Layer index 2 has its weight at 3 * 2 + 1 = 7.
    EXPECT_EQ(layers.at(2).Weight, 1.0f);
    EXPECT_EQ(host.Params[7]->Float(), 1.0f);
    EXPECT_EQ(record.Layers()->at(0).MapFile, "C:\\maps\\wood.png");
}

TEST_F(ShaderTransfer, EmptyLayersTakeTheNoneShaderOfTheirLayeredShadersClass)
{
    // Classes other than 1 are used on purpose: a "none" shader taken from class 1 for every layer
    // would pass with "c_layers" and fail here.
    for (auto [internal, cls] : {std::pair{"r_layers", 3}, std::pair{"d_layers", 4}}) {
        TShaderData record = LayeredRecord(internal, cls, 8);
        const TOwnedShaderInfo info = BuildLayeredShaderInfo(record);
        const SimHost::ShaderInfo& host = HostInfo(info.Get());
        // Steps by three to visit only the shader value of each triple, not its weight or map.
        for (std::size_t i = 0; i < host.Params.size(); i += 3) {
            ASSERT_NE(host.Params[i]->Nested, nullptr);
            EXPECT_EQ(host.Params[i]->Nested->Class, cls) << internal << " value " << i;
        }
    }
}

TEST_F(ShaderTransfer, ADisabledLayerWithoutANestedInfoIsSkippedAsAWhole)
{
    // No "none" shader of class 4, so the host's layer values start without a nested info.
    InstallCatalogue(
        R"({"shaders": [{"name": "dl", "internal": "d_layers", "class": 4, "layers": 2}]})");
    // Two layers make six host values, with weights at 1 and 4 and maps at 2 and 5.
    TShaderData record = LayeredRecord("d_layers", 4, 2);
    for (TLayerData& layer : *record.Layers()) {
        layer.Weight = 0.3f;
        layer.MapFile = "m.png";
    }
    const TOwnedShaderInfo info = BuildLayeredShaderInfo(record);
    // The skip covers weight and map too, so no value at all is set.
    EXPECT_EQ(SimHost::CountCalls("tsxParameterValueSetData"), 0);
    const SimHost::ShaderInfo& host = HostInfo(info.Get());
    EXPECT_EQ(host.Params[1]->Float(), 1.0f);
    EXPECT_EQ(host.Params[5]->Text, "");
    // Unlike a disabled layer that has a nested info, a skipped layer keeps its own weight in the
    // record.
    EXPECT_EQ(record.Layers()->at(0).Weight, 0.3f);
}

TEST_F(ShaderTransfer, ALayeredRecordWithoutLayersGetsDefaultLayers)
{
    // The record is marked as layered but holds neither parameters nor layers. The build has to
    // make the list before it can fill it up to the host's ten.
    TShaderData record = LayeredRecord("c_layers", 1, 0);
    record.Params = std::monostate{};
    const TOwnedShaderInfo info = BuildLayeredShaderInfo(record);
    ASSERT_NE(record.Layers(), nullptr);
    EXPECT_EQ(record.Layers()->size(), 10u);
    EXPECT_EQ(record.Count, 10);
}

// --- Applying ---

TEST_F(ShaderTransfer, ApplyShaderFillsTheSlotThenFixesTheColourAndDestroysItsInfo)
{
    // The material gets its shader box by hand, because ApplyShader does not make one.
    tsxMATERIAL material = 0;
    ASSERT_EQ(tsxMaterialCreate(&material), tsxERR_SUCCESS);
    ASSERT_EQ(tsxMaterialCreateShaderBox(material), tsxERR_SUCCESS);
    TShaderData record =
        PlainRecord("plain color", 1, {FloatsParam("Color", ptColor, {1.0f, 0.5f, 0.0f})});
    // Cleared here so that the end of the log holds only what ApplyShader calls.
    SimHost::ClearCallLog();
    EXPECT_TRUE(ApplyShader(record, material));

    const SimHost::Material& host = *SimHost::FindMaterial(material);
    // The slot is read after the info was destroyed, so what the material holds does not depend on
    // that info.
    ASSERT_NE(host.Slots[0], nullptr);
    EXPECT_EQ(HostShaderInternalName(host.Slots[0]->Shader), "plain color");
    // The shader's green of 0.5 shows as 128 in the material's own colour.
    EXPECT_EQ(host.Color[1], 128) << "the host took the colour from the colour shader";
    // The order matters: the colour is taken from the shader in the slot, so it can only be fixed
    // after the shader was set, and the info must live until it was set.
    const std::vector<std::string> names = SimHost::CallNames();
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"tsxMaterialSetShaderInfo", "tsxMaterialFixColor",
                                              "tsxShaderInfoDestroy"}));
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
    tsxMaterialDestroy(material);
}

TEST_F(ShaderTransfer, AMaterialWithoutAShaderBoxTakesNoShader)
{
    tsxMATERIAL material = 0;
    ASSERT_EQ(tsxMaterialCreate(&material), tsxERR_SUCCESS);
    // The record is used for both tries, which shows that a refused ApplyShader leaves it fit for
    // use.
    TShaderData record = PlainRecord("checkers", 1, {});
    EXPECT_FALSE(ApplyShader(record, material));
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(material), 1) << "no box appears by itself";
    EXPECT_EQ(SimHost::FindMaterial(material)->Slots[0], nullptr);
    // Once a box is made, the same record goes in.
    ASSERT_EQ(tsxMaterialCreateShaderBox(material), tsxERR_SUCCESS);
    EXPECT_TRUE(ApplyShader(record, material));
    EXPECT_EQ(HostShaderInternalName(SimHost::FindMaterial(material)->Slots[0]->Shader),
              "checkers");
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
    tsxMaterialDestroy(material);
}

// A fresh material made active: its properties, then its shaders, then the box checked.
bool MakeActive(TMaterialData& material, TShaderData& color, tsxMATERIAL& host)
{
    // The steps depend on each other. ApplyMaterial makes the shader box that ApplyShader needs,
    // and the check at the end only repairs a box that is missing or not valid.
    tsxMaterialCreate(&host);
    ApplyMaterial(material, host, false);
    const bool sent = ApplyShader(color, host);
    if (tsxMaterialIsShaderBoxNull(host) == 1 || tsxMaterialIsShaderBoxValid(host) == 0)
        tsxMaterialCreateShaderBox(host);
    // Tells whether the shader went in, decided before the check. A box made by the check does not
    // turn a failure into a success.
    return sent;
}

TEST_F(ShaderTransfer, ShadersGoIntoTheBoxThePropertiesMade)
{
    TMaterialData material;
    TShaderData color = PlainRecord("checkers", 1, {});
    tsxMATERIAL host = 0;
    // The first run is the normal path: the box comes from the properties, the shader goes into
    // it, and the check has nothing to do.
    EXPECT_TRUE(MakeActive(material, color, host));
    EXPECT_EQ(HostShaderInternalName(SimHost::FindMaterial(host)->Slots[0]->Shader), "checkers");
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreateShaderBox"), 0) << "the box was valid";
    tsxMaterialDestroy(host);

    // Without the box the properties make, the shaders find none; the check makes one from the
    // properties, so the record's shaders are not in it.
    SimHost::FailAlways("tsxMaterialCreateShadersFromProps");
    EXPECT_FALSE(MakeActive(material, color, host));
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreateShaderBox"), 1);
    EXPECT_EQ(HostShaderInternalName(SimHost::FindMaterial(host)->Slots[0]->Shader), "plain color");
    tsxMaterialDestroy(host);
}

TEST_F(ShaderTransfer, AFailedSlotKeepsWhatTheHostMaterialHad)
{
    // The first four rows fail while the info is built, two in the look-up and two in the
    // creation. The last one fails later, when a finished info is put into the slot.
    struct Row {
        const char* Internal;
        bool Layered;
        const char* Fault;
    } rows[] = {
        {"no such shader", false, nullptr},
        {"no such layers", true, nullptr},
        {"checkers", false, "tsxShaderInfoCreate"},
        {"c_layers", true, "tsxShaderInfoCreate"},
        {"checkers", false, "tsxMaterialSetShaderInfo"},
    };
    for (const Row& row : rows) {
        SimHost::Reset();
        // The material is made before the fault is set, so the fault can only hit ApplyShader and
        // not the preparation.
        const tsxMATERIAL material = SimHost::NewHostMaterial();
        const tsxSHADER before = SimHost::FindMaterial(material)->Slots[0]->Shader;
        if (row.Fault)
            SimHost::FailAlways(row.Fault);
        TShaderData record =
            row.Layered ? LayeredRecord(row.Internal, 1, 8) : PlainRecord(row.Internal, 1, {});
        // The builders raise these failures as exceptions. ApplyShader turns them into false, and
        // an exception let through would end the test here.
        EXPECT_FALSE(ApplyShader(record, material)) << row.Internal;
        EXPECT_EQ(SimHost::FindMaterial(material)->Slots[0]->Shader, before) << row.Internal;
        // In the last row an info had been built before the slot refused it, so it has to be
        // destroyed on this path too.
        EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0) << row.Internal;
        EXPECT_EQ(SimHost::BadHandleCalls(), 0) << row.Internal;
    }
}

// --- Capturing ---

constexpr const char* AllTypesCatalogue = R"({"shaders": [{"name": "All Types", "internal": "all",
  "class": 1, "params": [
    {"name": "b", "type": 1, "default": true}, {"name": "u8", "type": 2, "default": 200},
    {"name": "i16", "type": 3, "default": -300}, {"name": "i32", "type": 4, "default": -70000},
    {"name": "u16", "type": 5, "default": 60000}, {"name": "u32", "type": 6, "default": 4000000000},
    {"name": "f", "type": 7, "default": 0.25}, {"name": "d", "type": 8, "default": 2.5},
    {"name": "t", "type": 9, "default": "wood.png"}, {"name": "v", "type": 10, "default": [1, 2, 3]},
    {"name": "v2", "type": 11, "default": [4, 5, 6]},
    {"name": "c", "type": 12, "default": [0.1, 0.2, 0.3]},
    {"name": "c4", "type": 13, "default": [0.1, 0.2, 0.3, 0.4]},
    {"name": "0123456789012345678901234567890123456789012345678901234567890123456789", "type": 7}
  ]}]})";

TEST_F(ShaderTransfer, CaptureReadsEveryHostValueTypeAndSendsItBackUnchanged)
{
    // The catalogue has one parameter for each host type from 1 to 13. The u32 default of
    // 4000000000 does not fit a signed 32-bit number, so reading it as one would show. A last
    // parameter has a very long name.
    InstallCatalogue(AllTypesCatalogue);
    const tsxMATERIAL material = SimHost::NewHostMaterial();
    const SimHost::ShaderInfo* host =
        SimHost::SetMaterialShader(material, SimHost::FindShaderByInternalName("all"));
    ASSERT_NE(host, nullptr);

    TShaderData record;
    CaptureShader(host->Handle, record);
    EXPECT_EQ(record.InternalName, "all");
    EXPECT_EQ(record.Name, "All Types");
    EXPECT_EQ(record.Class, 1);
    EXPECT_FALSE(record.Layered);
    // The record's types in the order of the catalogue's parameters. The last one belongs to the
    // float with the long name.
    const std::uint8_t expectedTypes[] = {ptBool,    ptUInt8, ptInt16,  ptInt32, ptUInt16,
                                          ptUInt32,  ptFloat, ptDouble, ptText,  ptVector,
                                          ptVector2, ptColor, ptColor4, ptFloat};
    ASSERT_NE(record.PlainParams(), nullptr);
    const TShaderParams& params = *record.PlainParams();
    ASSERT_EQ(params.size(), std::size(expectedTypes));
    EXPECT_EQ(record.Count, static_cast<int>(params.size()));
    for (std::size_t i = 0; i < params.size(); ++i) {
        const SimHost::ParamValue& value = *host->Params[i];
        EXPECT_EQ(params[i].ParamType, expectedTypes[i]) << value.Name;
        // Names are cut to 64 characters in the record, which matters only for the last parameter.
        // The others are short and must be whole.
        EXPECT_EQ(params[i].Name, value.Name.substr(0, 64));
        // Text lives in its own field. Other values are compared only over the bytes the host has,
        // since the record's value array has one fixed size for all types.
        if (params[i].ParamType == ptText)
            EXPECT_EQ(params[i].Text, "wood.png");
        else
            EXPECT_EQ(std::memcmp(params[i].Value.data(), value.Data.data(), value.Data.size()), 0)
                << value.Name;
    }

    // Sent back, every value arrives as it was read.
    const TOwnedShaderInfo sent = BuildShaderInfo(record);
    const SimHost::ShaderInfo& back = HostInfo(sent.Get());
    for (std::size_t i = 0; i < params.size(); ++i) {
        EXPECT_EQ(back.Params[i]->Data, host->Params[i]->Data) << host->Params[i]->Name;
        // The text is looked up as a file when it is sent. A name that is not found goes out bare,
        // so "wood.png" comes back the same.
        EXPECT_EQ(back.Params[i]->Text, host->Params[i]->Text) << host->Params[i]->Name;
    }
}

TEST_F(ShaderTransfer, CapturedLayersKeepLaterWeightsAndMapsAndDropEmptyLayers)
{
    // The file exists, so the base layer's map really reaches the host as a full path. That it is
    // missing after the capture is then due to the capture.
    AddFile("textures/wood.png");
    TShaderData sent = LayeredRecord("c_layers", 1, 8);
    TLayers& layers = *sent.Layers();
    layers[0].Enabled = true;
    layers[0].Shader =
        PlainRecord("plain color", 1, {FloatsParam("Color", ptColor, {0.2f, 0.4f, 0.6f})});
    layers[0].Weight = 0.5f;
    layers[0].MapFile = "wood.png";
    // Layer index 1 stays disabled between two used ones, which makes a gap for the capture to
    // close.
    layers[2].Enabled = true;
    layers[2].Shader = PlainRecord("checkers", 1, {});
    layers[2].Weight = 0.75f;
    layers[2].MapFile = "b.png";
    const tsxMATERIAL material = SimHost::NewHostMaterial();
    ASSERT_TRUE(ApplyShader(sent, material));

    TShadersData captured;
    CaptureShaders(material, captured);
    const TShaderData& slot = captured.Slots[0];
    EXPECT_EQ(slot.InternalName, "c_layers");
    EXPECT_EQ(slot.Name, "color layers");
    EXPECT_TRUE(slot.Layered);
    ASSERT_NE(slot.Layers(), nullptr);
    // Of the host's ten layers only the two with a real shader remain, and Count gives that
    // number.
    ASSERT_EQ(slot.Layers()->size(), 2u) << "\"none\" layers are not kept";
    EXPECT_EQ(slot.Count, 2);
    struct Expected {
        const char* Name;
        const char* Shader;
        const char* WeightName;
        float Weight;
        const char* MapName;
        std::string MapFile;
    } expected[] = {
        {"Layer 1", "plain color", "", 1.0f, "", ""}, // the base layer keeps its defaults
        {"Layer 3", "checkers", "Weight 3", 0.75f, "Map 3", "b.png"},
    };
    // The list is closed up but the names keep the host's numbering: the second captured layer is
    // still "Layer 3" with "Weight 3" and "Map 3".
    for (std::size_t k = 0; k < 2; ++k) {
        const TLayerData& layer = slot.Layers()->at(k);
        EXPECT_TRUE(layer.Enabled);
        EXPECT_EQ(layer.Name, expected[k].Name);
        EXPECT_EQ(layer.Shader.InternalName, expected[k].Shader);
        EXPECT_EQ(layer.Shader.Class, 1);
        EXPECT_EQ(layer.WeightName, expected[k].WeightName);
        EXPECT_EQ(layer.Weight, expected[k].Weight);
        EXPECT_EQ(layer.MapName, expected[k].MapName);
        EXPECT_EQ(layer.MapFile, expected[k].MapFile);
    }
    ASSERT_NE(slot.Layers()->at(0).Shader.PlainParams(), nullptr);
    EXPECT_EQ(slot.Layers()->at(0).Shader.PlainParams()->size(), 1u);
    // The record was sent with the internal name alone; the display name comes from the host.
    EXPECT_EQ(slot.Layers()->at(1).Shader.Name, "checker");
}

TEST_F(ShaderTransfer, CaptureShadersClearsEverySlotAndLeavesTheMaterialsInfos)
{
    tsxMATERIAL material = 0;
    ASSERT_EQ(tsxMaterialCreate(&material), tsxERR_SUCCESS); // no shader box: all slots empty
    ASSERT_NE(SimHost::SetMaterialShader(material, SimHost::FindShaderByInternalName("checkers")),
              nullptr);
    TShadersData shaders;
    // Old contents in every slot make it visible what a capture replaces, what it clears and what
    // it leaves.
    for (TShaderData& slot : shaders.Slots) {
        slot =
            PlainRecord("old", 3, {FloatsParam("a", ptFloat, {1}), FloatsParam("b", ptFloat, {2})});
        slot.Name = "Old";
    }
    CaptureShaders(material, shaders);
    EXPECT_EQ(shaders.Slots[0].InternalName, "checkers");
    EXPECT_EQ(shaders.Slots[0].Count, 3);
    // A slot the material has no info for loses only its parameters and its Count. The old names
    // and class stay, so they do not tell whether a slot is empty; the missing parameters do.
    for (std::size_t j = 1; j < ShaderSlotCount; ++j) {
        EXPECT_EQ(shaders.Slots[j].InternalName, "old");
        EXPECT_EQ(shaders.Slots[j].Name, "Old");
        EXPECT_EQ(shaders.Slots[j].Class, 3);
        EXPECT_EQ(shaders.Slots[j].Count, 0);
        EXPECT_FALSE(shaders.Slots[j].HasParams());
    }
    // The infos read here belong to the material. Destroying one, as is done with an info built
    // for sending, would take it away from the material.
    EXPECT_NE(SimHost::FindMaterial(material)->Slots[0], nullptr);
    EXPECT_EQ(SimHost::CountCalls("tsxShaderInfoDestroy"), 0);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);

    CaptureShaders(0, shaders); // nothing to read, nothing changes
    EXPECT_EQ(shaders.Slots[0].Count, 3);
    tsxMaterialDestroy(material);
}

TEST_F(ShaderTransfer, ParametersTheHostDoesNotGiveAreLeftOut)
{
    const tsxMATERIAL material = SimHost::NewHostMaterial();
    const SimHost::ShaderInfo* checkers =
        SimHost::SetMaterialShader(material, SimHost::FindShaderByInternalName("checkers"));
    TShaderData plain;
    // The second name asked for is that of "Color 2". The parameter is dropped and the list closes
    // up, so "Size" moves from index 2 to 1.
    SimHost::FailOnCall("tsxShaderInfoGetParameterName", 2);
    CaptureShader(checkers->Handle, plain);
    ASSERT_NE(plain.PlainParams(), nullptr);
    ASSERT_EQ(plain.Count, 2);
    EXPECT_EQ(plain.PlainParams()->at(0).Name, "Color 1");
    EXPECT_EQ(plain.PlainParams()->at(1).Name, "Size");

    SimHost::ClearFaults();
    // Here the name is known but the value is not, and the parameter is left out all the same.
    // "Color 1" goes, and the list starts with "Color 2".
    SimHost::FailOnCall("tsxParameterValueGetData", 1);
    TShaderData noValue;
    CaptureShader(checkers->Handle, noValue);
    EXPECT_EQ(noValue.Count, 2);
    EXPECT_EQ(noValue.PlainParams()->at(0).Name, "Color 2");

    // A layer whose weight name the host does not give keeps its defaults from there on. The
    // name calls are: the layer's, its shader's one parameter, then the weight's.
    SimHost::ClearFaults();
    TShaderData sent = LayeredRecord("c_layers", 1, 8);
    sent.Layers()->at(0).Enabled = true;
    sent.Layers()->at(0).Shader = PlainRecord("plain color", 1, {});
    sent.Layers()->at(0).Weight = 0.5f;
    sent.Layers()->at(0).MapFile = "m.png";
    ASSERT_TRUE(ApplyShader(sent, material));
    TShaderData layered;
    // Set after the record was sent, so that the fault meets the capture and not the sending.
    SimHost::FailOnCall("tsxShaderInfoGetParameterName", 3);
    // The host counts the shaders of a material from 1, while the record's slots count from 0.
    CaptureShader(tsxMaterialGetShaderInfo(material, 1), layered);
    ASSERT_NE(layered.Layers(), nullptr);
    // The layer is kept even though its weight and map could not be read, because its shader was.
    // The other nine hold "none" and are dropped.
    ASSERT_EQ(layered.Layers()->size(), 1u);
    EXPECT_EQ(layered.Layers()->at(0).Shader.InternalName, "plain color");
    EXPECT_EQ(layered.Layers()->at(0).Weight, 1.0f);
    EXPECT_EQ(layered.Layers()->at(0).MapFile, "");
}

TEST_F(ShaderTransfer, AnInfoWithoutAShaderSetsOnlyTheClass)
{
    // A new info has no shader yet, so there is no name or parameter to read from it.
    const tsxSHADERINFO info = tsxShaderInfoCreate();
    TShaderData record = PlainRecord("old", 3, {FloatsParam("a", ptFloat, {1})});
    CaptureShader(info, record);
    // The class goes from 3 to 0 while the name and the parameter of the old record stay.
    EXPECT_EQ(record.Class, 0);
    EXPECT_EQ(record.InternalName, "old");
    EXPECT_EQ(record.Count, 1);
    // With a zero handle the record is left as it is.
    CaptureShader(0, record);
    EXPECT_EQ(record.Count, 1);
    // Capturing does not take over the info, so the test destroys what it created.
    tsxShaderInfoDestroy(info);
}

} // namespace
