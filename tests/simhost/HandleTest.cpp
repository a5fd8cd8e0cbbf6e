/*
 * Checks how the simulated host treats handles: unknown, destroyed and host-owned ones, injected
 * faults, objects removed through the control API, and catalogues loaded from a file or from text.
 * A call with a bad handle must return its own failure value and raise a counter, so the tests
 * compare both results and counts. Tests that make bad calls on purpose set
 * Expected.BadHandleCalls first. The counters add up within a test, so the number of calls between
 * set-up and check matters.
 */
#include "SimHostFixture.h"

#include <cstdio>
#include <fstream>
#include <functional>

namespace {

// Every operation given a bad handle returns its failure value and counts the call.
struct BadCall {
    const char* Name;
    std::function<bool(tsxHANDLE)> FailsWith; // true when the call gave its failure value
};

// Builds the table of calls, each with the failure value of its own function: 0, -1, a null
// pointer, 0.0f or an error code. The lambdas capture the buffers by copy, so they stay usable
// after this function returns; those that pass a buffer to be written are mutable for that reason.
std::vector<BadCall> BadCalls()
{
    char buffer[tsxNAME_BUFFER_SIZE] = {};
    uint8_t bytes[tsxPROCTEXTURE_SIZE] = {};
    float data[4] = {};
    return {
        {"SobjGetType", [](tsxHANDLE h) { return tsxSobjGetType(h) == 0; }},
        {"GNodeGetNext", [](tsxHANDLE h) { return tsxGNodeGetNext(h) == 0; }},
        {"GNodeGetName", [=](tsxHANDLE h) mutable { return tsxGNodeGetName(h, buffer, 256) == 0; }},
        {"PolyhGetNextMaterialIdx",
         [](tsxHANDLE h) { return tsxPolyhGetNextMaterialIdx(h, 0) == -1; }},
        {"PolyhPaint", [](tsxHANDLE h) { return tsxPolyhPaint(h, h) == tsxERR_FAILED; }},
        {"MaterialDestroy", [](tsxHANDLE h) { return tsxMaterialDestroy(h) == tsxERR_FAILED; }},
        {"MaterialSetActive", [](tsxHANDLE h) { return tsxMaterialSetActive(h) == tsxERR_FAILED; }},
        {"MaterialIsShaderBoxNull", [](tsxHANDLE h) { return tsxMaterialIsShaderBoxNull(h) == 1; }},
        {"MaterialSetColor", [=](tsxHANDLE h) { return tsxMaterialSetColor(h, bytes) != 0; }},
        {"MaterialGetIor", [](tsxHANDLE h) { return tsxMaterialGetIor(h) == 0.0f; }},
        {"MaterialSetProcTexture",
         [=](tsxHANDLE h) { return tsxMaterialSetProcTexture(h, bytes) != 0; }},
        {"MaterialGetShaderInfo", [](tsxHANDLE h) { return tsxMaterialGetShaderInfo(h, 1) == 0; }},
        {"ShaderGetName", [](tsxHANDLE h) { return tsxShaderGetName(h) == nullptr; }},
        {"ShaderGetNext", [](tsxHANDLE h) { return tsxShaderGetNext(h) == 0; }},
        {"ShaderInfoDestroy", [](tsxHANDLE h) { return tsxShaderInfoDestroy(h) == tsxERR_FAILED; }},
        {"ShaderInfoGetParametersNumber",
         [](tsxHANDLE h) { return tsxShaderInfoGetParametersNumber(h) == 0; }},
        {"ShaderInfoGetParameterName",
         [=](tsxHANDLE h) mutable { return tsxShaderInfoGetParameterName(h, 0, buffer) == 0; }},
        {"ParameterValueGetType", [](tsxHANDLE h) { return tsxParameterValueGetType(h) == -1; }},
        {"ParameterValueGetData",
         [=](tsxHANDLE h) mutable { return tsxParameterValueGetData(h, data) == 0; }},
        {"ParameterValueSetData",
         [=](tsxHANDLE h) { return tsxParameterValueSetData(h, data) == 0; }},
    };
}

TEST_F(SimHostTest, UnknownHandlesFailAndAreCounted)
{
    Expected.BadHandleCalls = true; // unknown handles on purpose
    int expected = 0;
    for (const BadCall& call : BadCalls()) {
        // Zero stands for no object, and the other value is a number the host has not handed out.
        // Both must be treated as unknown, not as destroyed.
        for (const tsxHANDLE handle : {0u, 0xDEADBEEFu}) {
            EXPECT_TRUE(call.FailsWith(handle)) << call.Name << " " << handle;
            ++expected;
        }
    }
    // The table has 20 calls and each is tried with 2 handles, so 40 unknown calls are expected.
    // PolyhPaint gets two bad handles but adds just one per call.
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 0);
    // tsxPolyhPaint looks at its material only once the object is known.
    EXPECT_EQ(SimHost::UnknownHandleCalls(), expected);
}

TEST_F(SimHostTest, DestroyedHandlesFailAndAreCounted)
{
    Expected.BadHandleCalls = true; // destroyed handles on purpose
    tsxMATERIAL m = 0;
    tsxMaterialCreate(&m);
    const tsxSHADERINFO info = InfoOf("plastic");
    // The value belongs to the info, so destroying the info below must end this handle as well,
    // though it is never destroyed by name.
    const tsxPARAMVALUE value = tsxShaderInfoGetParameterValue(info, 0);
    tsxMaterialDestroy(m);
    tsxShaderInfoDestroy(info);
    // Set-up and the first destruction must not count as bad calls; otherwise the totals below
    // would say nothing.
    ASSERT_EQ(SimHost::BadHandleCalls(), 0);

    EXPECT_EQ(tsxMaterialDestroy(m), tsxERR_FAILED);
    EXPECT_EQ(tsxMaterialGetShadingType(m), 0);
    EXPECT_EQ(tsxShaderInfoDestroy(info), tsxERR_FAILED);
    EXPECT_EQ(FloatOf(value), -1.0f);
    // Four calls used dead handles: the second destroy of the material, the read of its shading
    // type, the second destroy of the info and the read of its former parameter value.
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 4);
    EXPECT_EQ(SimHost::UnknownHandleCalls(), 0);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
}

TEST_F(SimHostTest, HostObjectsAreNotTheModulesToDestroy)
{
    Expected.BadHandleCalls = true; // destroys host objects on purpose
    // A material made by the host can be read by the module but not destroyed by it. The refused
    // calls go to a counter of their own, and both the material and its shader info must still be
    // there afterwards.
    const tsxMATERIAL host = SimHost::NewHostMaterial();
    EXPECT_EQ(tsxMaterialDestroy(host), tsxERR_FAILED);
    EXPECT_EQ(tsxShaderInfoDestroy(tsxMaterialGetShaderInfo(host, 1)), tsxERR_FAILED);
    EXPECT_EQ(SimHost::ForeignDestroyCalls(), 2);
    EXPECT_NE(SimHost::FindMaterial(host), nullptr);
    EXPECT_NE(tsxMaterialGetShaderInfo(host, 1), 0u);
}

TEST_F(SimHostTest, FaultInjectionAlwaysOrOnTheNthCall)
{
    // The fault hits the second call and no other, so the calls before and after it succeed and
    // two infos stay alive.
    SimHost::FailOnCall("tsxShaderInfoCreate", 2);
    const tsxSHADERINFO first = tsxShaderInfoCreate();
    const tsxSHADERINFO second = tsxShaderInfoCreate();
    const tsxSHADERINFO third = tsxShaderInfoCreate();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(second, 0u);
    EXPECT_NE(third, 0u);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 2);
    // The log counts from 0, so entry 1 is the second call.
    EXPECT_TRUE(SimHost::CallLog()[1].Failed);

    SimHost::FailAlways("tsxMaterialCreate");
    // Starting from a nonzero value shows that a failed create writes 0 to its output rather than
    // leaving it alone.
    tsxMATERIAL m = 123;
    EXPECT_NE(tsxMaterialCreate(&m), tsxERR_SUCCESS);
    EXPECT_EQ(m, 0u);
    EXPECT_NE(tsxMaterialCreate(&m), tsxERR_SUCCESS);
    SimHost::ClearFaults();
    EXPECT_EQ(tsxMaterialCreate(&m), tsxERR_SUCCESS);
    // Failed calls are counted too: two under the fault and one after it was cleared.
    EXPECT_EQ(SimHost::CountCalls("tsxMaterialCreate"), 3);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
    tsxMaterialDestroy(m);
    // Only the first and third infos exist; the second create returned 0, and destroying that
    // would count as a bad call.
    tsxShaderInfoDestroy(first);
    tsxShaderInfoDestroy(third);
}

// Objects taken away through the control API leave their handles dead, not dangling.
TEST_F(SimHostTest, ControlApiRemovalsKillTheirHandles)
{
    Expected.BadHandleCalls = true; // calls with removed objects on purpose
    const tsxMATERIAL host = SimHost::NewHostMaterial();
    const tsxSHADERINFO color = tsxMaterialGetShaderInfo(host, 1);
    // Emptying a slot leaves the box in place, so it is neither null nor valid, and the info that
    // was in the slot is dead.
    ASSERT_TRUE(SimHost::ClearMaterialSlot(host, 1));
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(host), 0);
    EXPECT_EQ(tsxMaterialIsShaderBoxValid(host), 0);
    EXPECT_EQ(tsxShaderInfoGetParametersNumber(color), 0);

    const tsxSHADERINFO layers = SimHost::SetMaterialShader(host, Shader("c_layers"))->Handle;
    const tsxPARAMVALUE layer = tsxShaderInfoGetParameterValue(layers, 0);
    const tsxSHADERINFO nested = tsxParameterValueGetShaderInfo(layer);
    // The parameter keeps its type and still says it holds a shader info, but there is none to
    // get. The nested info's old handle is dead.
    ASSERT_TRUE(SimHost::ClearNestedInfo(layer));
    EXPECT_EQ(tsxParameterValueIsShaderInfo(layer), 1);
    EXPECT_EQ(tsxParameterValueGetShaderInfo(layer), 0u);
    EXPECT_EQ(tsxShaderInfoGetClass(nested), 0);

    ASSERT_TRUE(SimHost::RemoveShaderBox(host));
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(host), 1);
    EXPECT_EQ(tsxShaderInfoGetShader(layers), 0u);
    // One call each was made with the dead handles color, nested and layers. Asking the layer
    // parameter for its missing info is no bad call, as the parameter itself is alive.
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 3);
}

TEST_F(SimHostTest, CatalogueFromFile)
{
    const std::string path = ::testing::TempDir() + "simhost_catalogue.json";
    {
        std::ofstream(path) << R"({"shaders": [{"name": "Solo", "internal": "solo", "class": 3}]})";
    }
    std::string error;
    ASSERT_TRUE(SimHost::ResetWithCatalogueFile(path, &error)) << error;
    EXPECT_EQ(SimHost::CatalogueSource(), path);
    EXPECT_STREQ(tsxShaderGetName(tsxShaderGetFirst()), "Solo");
    EXPECT_EQ(tsxShaderGetNext(tsxShaderGetFirst()), 0u);
    std::remove(path.c_str());
    // With the file gone, the load fails and the built-in catalogue takes the place of the one
    // loaded before.
    EXPECT_FALSE(SimHost::ResetWithCatalogueFile(path, &error));
    EXPECT_EQ(SimHost::CatalogueSource(), "built-in");
}

TEST_F(SimHostTest, CatalogueFromJson)
{
    // Two shaders share an internal name in different classes; a layered one has 2 layers.
    const char* json = R"({"shaders": [
        {"name": "A", "internal": "same", "class": 2, "params": []},
        {"name": "B", "internal": "same", "class": 1, "params": [
            {"name": "N", "type": 3, "default": -5}]},
        {"name": "none", "internal": "none", "class": 1},
        {"name": "L", "internal": "c_layers", "class": 1, "layers": 2}]})";
    std::string error;
    ASSERT_TRUE(SimHost::ResetWithCatalogue(json, &error)) << error;
    // The internal name alone is ambiguous here, so the class decides: class 1 picks B, the second
    // shader, although A comes first.
    EXPECT_EQ(SimHost::FindShaderByInternalName("same", 1), tsxShaderGetNext(tsxShaderGetFirst()));
    const tsxSHADERINFO info = InfoOf("same", 1);
    // The value is copied out as raw data, so the variable must have the width of the parameter's
    // type, here 16 bits.
    int16_t n = 0;
    tsxParameterValueGetData(tsxShaderInfoGetParameterValue(info, 0), &n);
    EXPECT_EQ(n, -5);
    EXPECT_EQ(tsxShaderInfoGetParametersNumber(InfoOf("c_layers")), 6);

    // Apart from the first, these are well-formed JSON with one value the loader must refuse. The
    // class 4294967296 is 2 to the power of 32 and would wrap to 0 in 32 bits; 1e300 is beyond the
    // range of a float.
    const char* bad[] = {
        "not json",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 4294967296}]})",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 1, "params": [{"name": "p", "type": 14}]}]})",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 1, "params": [{"name": "p", "type": 2, "default": 300}]}]})",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 1, "params": [{"name": "p", "type": 12, "default": [1, 2]}]}]})",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 1, "layers": 100000}]})",
        R"({"shaders": [{"name": "x", "internal": "x", "class": 1, "params": [{"name": "p", "type": 7, "default": 1e300}]}]})",
    };
    for (const char* text : bad) {
        // Cleared so that the message checked below comes from this text and not from the one
        // before.
        error.clear();
        EXPECT_FALSE(SimHost::ResetWithCatalogue(text, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(SimHost::CatalogueSource(), "built-in");
    }
}

} // namespace
