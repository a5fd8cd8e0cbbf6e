/*
 * Checks the shader catalogue and the shader infos made from it. A test gets an info for a shader,
 * fetches a parameter value by index, and reads or writes its data through an untyped pointer
 * whose width follows the value's type. A test destroys the infos it created, while infos nested
 * in a layer belong to the host. Value handles end when their info gets another shader, and the
 * text behind a lent string changes when the next string is lent.
 */
#include "SimHostFixture.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace {

// Uses the SimHostTest fixture unchanged and only gives the catalogue tests a suite name of their
// own, so they can be filtered as a group.
class Catalogue : public SimHostTest {};

TEST_F(Catalogue, BuiltInCatalogueCoversTheFourClasses)
{
    EXPECT_EQ(SimHost::CatalogueSource(), "built-in");
    std::set<int32_t> classes;
    std::set<int32_t> classesWithNone;
    int count = 0;
    // The walk ends when the next shader is 0, so the loop needs no count from the host.
    for (tsxSHADER s = tsxShaderGetFirst(); s; s = tsxShaderGetNext(s)) {
        ++count;
        classes.insert(tsxShaderGetClass(s));
        if (std::string(tsxShaderGetInternalName(s)) == "none")
            classesWithNone.insert(tsxShaderGetClass(s));
    }
    EXPECT_GE(count, 20);
    EXPECT_EQ(classes, (std::set<int32_t>{1, 2, 3, 4}));
    // Each of the four classes has its own shader with the internal name "none", so a search for
    // that name needs a class to be exact.
    EXPECT_EQ(classesWithNone, classes);
    // Display and internal names may differ.
    EXPECT_STREQ(tsxShaderGetName(Shader("checkers")), "checker");
}

TEST_F(Catalogue, BuiltInCatalogueUsesEveryValueTypeAndAFullLengthName)
{
    std::set<int32_t> types;
    size_t longest = 0;
    for (tsxSHADER s = tsxShaderGetFirst(); s; s = tsxShaderGetNext(s)) {
        // Parameters are read from an info, not from a shader, so each shader gets a temporary
        // one, destroyed before the next step.
        const tsxSHADERINFO info = tsxShaderInfoCreate();
        tsxShaderInfoSetShader(info, s);
        for (int32_t i = 0; i < tsxShaderInfoGetParametersNumber(info); ++i) {
            types.insert(tsxParameterValueGetType(tsxShaderInfoGetParameterValue(info, i)));
            longest = std::max(longest, ParamName(info, i).size());
        }
        tsxShaderInfoDestroy(info);
    }
    // A failed type read gives -1, which would enter the set as one more type and break this
    // count.
    EXPECT_EQ(types.size(), 14u); // 0 to 13
    // This is the longest name that still fits with its null into the buffer ParamName uses, so
    // the built-in catalogue reaches that limit.
    EXPECT_EQ(longest, size_t(tsxNAME_BUFFER_SIZE - 1));
}

TEST_F(Catalogue, OtherClassesAndRepeatedNamesAreHeldButFillNoSlot)
{
    std::string error;
    // Shaders a and b share a display name, c has an empty one and class 0, and fog has class 5.
    // All of them load, and the walk below gives them in file order.
    ASSERT_TRUE(SimHost::ResetWithCatalogue(R"({"shaders": [
        {"name": "twin", "internal": "a", "class": 1},
        {"name": "twin", "internal": "b", "class": 1},
        {"name": "", "internal": "c", "class": 0},
        {"name": "fog", "internal": "fog", "class": 5},
        {"name": "none", "internal": "none", "class": 1}]})",
                                            &error))
        << error;
    // Each name is copied into a std::string at once, because the text tsxShaderGetName returns is
    // overwritten by the next lent string.
    std::vector<std::pair<std::string, int32_t>> walked;
    for (tsxSHADER s = tsxShaderGetFirst(); s; s = tsxShaderGetNext(s))
        walked.emplace_back(tsxShaderGetName(s), tsxShaderGetClass(s));
    EXPECT_EQ(walked, (std::vector<std::pair<std::string, int32_t>>{
                          {"twin", 1}, {"twin", 1}, {"", 0}, {"fog", 5}, {"none", 1}}));

    const tsxSHADERINFO fog = InfoOf("fog");
    EXPECT_EQ(tsxShaderInfoGetClass(fog), 5);
    const tsxMATERIAL host = SimHost::NewHostMaterial();
    // Material slots exist for classes 1 to 4 only. The module's call reports failure for class 5,
    // and the control call returns null for class 5 and class 0 alike.
    EXPECT_EQ(tsxMaterialSetShaderInfo(host, fog), tsxERR_FAILED);
    EXPECT_EQ(SimHost::SetMaterialShader(host, Shader("fog")), nullptr);
    EXPECT_EQ(SimHost::SetMaterialShader(host, Shader("c")), nullptr);
    tsxShaderInfoDestroy(fog);
    // Refusing a shader for its class is an ordinary failure on live handles, so no bad handle
    // call is counted.
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, InfoTakesTheShadersParametersWithDefaults)
{
    Expected.BadHandleCalls = true; // reads a replaced value on purpose
    const tsxSHADERINFO info = tsxShaderInfoCreate();
    ASSERT_NE(info, 0u);
    // A new info has no shader and no parameters until tsxShaderInfoSetShader fills it.
    EXPECT_EQ(tsxShaderInfoGetShader(info), 0u);
    EXPECT_EQ(tsxShaderInfoGetParametersNumber(info), 0);

    ASSERT_EQ(tsxShaderInfoSetShader(info, Shader("texture map")), tsxERR_SUCCESS);
    EXPECT_EQ(tsxShaderInfoGetClass(info), tsxSHADERCLASS_COLOR);
    EXPECT_EQ(tsxShaderInfoGetShader(info), Shader("texture map"));
    ASSERT_EQ(tsxShaderInfoGetParametersNumber(info), 4);

    // From here on this local type hides the fixture member of the same name, so the flag on that
    // member has to be set above it.
    struct Expected {
        const char* Name;
        int32_t Type;
    };
    const Expected expected[] = {{"File Name", tsxPARAM_TEXT},
                                 {"U Repeat", tsxPARAM_FLOAT},
                                 {"V Repeat", tsxPARAM_FLOAT},
                                 {"Smooth", tsxPARAM_BOOL}};
    for (int32_t i = 0; i < 4; ++i) {
        const tsxPARAMVALUE v = tsxShaderInfoGetParameterValue(info, i);
        EXPECT_EQ(ParamName(info, i), expected[i].Name);
        EXPECT_EQ(tsxParameterValueGetType(v), expected[i].Type);
        EXPECT_EQ(tsxParameterValueIsShaderInfo(v), 0);
    }
    EXPECT_EQ(TextOf(tsxShaderInfoGetParameterValue(info, 0)), "");
    EXPECT_EQ(FloatOf(tsxShaderInfoGetParameterValue(info, 1)), 1.0f);
    // Filled with 9, so a call that reported success but wrote nothing could not pass for true.
    uint8_t smooth[4] = {9, 9, 9, 9};
    ASSERT_NE(tsxParameterValueGetData(tsxShaderInfoGetParameterValue(info, 3), smooth), 0);
    EXPECT_EQ(smooth[0], 1);

    // A colour is three floats; a colour with alpha four.
    const tsxSHADERINFO phong = InfoOf("phong");
    // Starts at zero, so the 1.0 at index 3 must come from the fourth float of the value.
    float color4[4] = {};
    ASSERT_NE(tsxParameterValueGetData(tsxShaderInfoGetParameterValue(phong, 4), color4), 0);
    EXPECT_EQ(color4[3], 1.0f);

    // Setting a shader again replaces the parameters; the old values are gone.
    const tsxPARAMVALUE old = tsxShaderInfoGetParameterValue(info, 0);
    tsxShaderInfoSetShader(info, Shader("plain color"));
    EXPECT_EQ(tsxShaderInfoGetParametersNumber(info), 1);
    // A failed type read gives -1 because 0 is a valid type. This single read of the old value is
    // the one destroyed handle call counted below.
    EXPECT_EQ(tsxParameterValueGetType(old), -1);
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 1);

    tsxShaderInfoDestroy(info);
    tsxShaderInfoDestroy(phong);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
}

TEST_F(SimHostTest, ParameterOutOfRangeFails)
{
    const tsxSHADERINFO info = InfoOf("plain color");
    char buffer[tsxNAME_BUFFER_SIZE] = "x";
    // This shader has one parameter, so index 0 is the only valid one, and both neighbours of that
    // range are tried.
    EXPECT_EQ(tsxShaderInfoGetParameterValue(info, 1), 0u);
    EXPECT_EQ(tsxShaderInfoGetParameterValue(info, -1), 0u);
    EXPECT_EQ(tsxShaderInfoGetParameterName(info, 1, buffer), 0);
    EXPECT_EQ(tsxShaderInfoGetParameterName(info, 0, nullptr), 0);
    // A wrong index or a null buffer fails on a live handle, so neither counts as a bad handle
    // call.
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
    tsxShaderInfoDestroy(info);
}

TEST_F(SimHostTest, LayeredShaderHasTriplesWithDefaults)
{
    const tsxSHADERINFO info = InfoOf("r_layers");
    ASSERT_EQ(tsxShaderInfoGetParametersNumber(info), 30);
    for (int32_t k = 0; k < 10; ++k) {
        const std::string n = std::to_string(k + 1);
        // Layer k takes indices 3k, 3k + 1 and 3k + 2. For k = 9 these are 27, 28 and 29, the last
        // of the 30, and their names end in 10.
        const tsxPARAMVALUE layer = tsxShaderInfoGetParameterValue(info, 3 * k);
        const tsxPARAMVALUE weight = tsxShaderInfoGetParameterValue(info, 3 * k + 1);
        const tsxPARAMVALUE map = tsxShaderInfoGetParameterValue(info, 3 * k + 2);
        EXPECT_EQ(ParamName(info, 3 * k), "Layer " + n);
        EXPECT_EQ(tsxParameterValueIsShaderInfo(layer), 1);
        EXPECT_EQ(tsxParameterValueGetType(layer), tsxPARAM_SHADERINFO);
        const tsxSHADERINFO nested = tsxParameterValueGetShaderInfo(layer);
        ASSERT_NE(nested, 0u);
        // The class is given because "none" exists in all four classes, and the default layer must
        // be the one of the reflectance class.
        EXPECT_EQ(tsxShaderInfoGetShader(nested), Shader("none", tsxSHADERCLASS_REFLECTANCE));
        EXPECT_EQ(ParamName(info, 3 * k + 1), "Weight " + n);
        EXPECT_EQ(tsxParameterValueGetType(weight), tsxPARAM_FLOAT);
        EXPECT_EQ(FloatOf(weight), 1.0f);
        EXPECT_EQ(ParamName(info, 3 * k + 2), "Map " + n);
        EXPECT_EQ(tsxParameterValueGetType(map), tsxPARAM_TEXT);
        EXPECT_EQ(TextOf(map), "");
    }
    tsxShaderInfoDestroy(info);
}

TEST_F(SimHostTest, NestedInfoIsCopiedIntoTheLayer)
{
    Expected.BadHandleCalls = true; // reads a replaced layer and destroys a host info on purpose
    const tsxSHADERINFO layers = InfoOf("c_layers");
    const tsxSHADERINFO wood = InfoOf("wood");
    // A value to recognise later: the copy in the layer must still hold it after wood is
    // destroyed.
    float grain = 0.75f;
    tsxParameterValueSetData(tsxShaderInfoGetParameterValue(wood, 2), &grain);

    const tsxPARAMVALUE layer = tsxShaderInfoGetParameterValue(layers, 3);
    const tsxSHADERINFO before = tsxParameterValueGetShaderInfo(layer);
    // The info goes as the handle itself; a pointer to it names no info.
    EXPECT_EQ(tsxParameterValueSetData(layer, &wood), 0);
    EXPECT_EQ(SimHost::UnknownHandleCalls(), 1);
    // The refused write leaves the old nested info in place.
    EXPECT_EQ(tsxParameterValueGetShaderInfo(layer), before);
    ASSERT_NE(tsxParameterValueSetData(layer, TsxInfoAsData(wood)), 0);
    tsxShaderInfoDestroy(wood);

    const tsxSHADERINFO nested = tsxParameterValueGetShaderInfo(layer);
    EXPECT_NE(nested, wood);
    EXPECT_EQ(tsxShaderInfoGetShader(nested), Shader("wood"));
    EXPECT_EQ(FloatOf(tsxShaderInfoGetParameterValue(nested, 2)), 0.75f);
    // Reading and writing differ here: a read stores the nested info's handle in the variable
    // pointed to, while a write takes the handle itself as the data argument.
    tsxSHADERINFO viaData = 0;
    ASSERT_NE(tsxParameterValueGetData(layer, &viaData), 0);
    EXPECT_EQ(viaData, nested);
    // The replaced default layer is gone; infos of the host are not the module's to destroy.
    EXPECT_EQ(tsxShaderInfoGetClass(before), 0);
    // The nested info is the host's copy, so the destroy is refused and counted as a foreign one,
    // apart from unknown handles.
    EXPECT_EQ(tsxShaderInfoDestroy(nested), tsxERR_FAILED);
    EXPECT_EQ(SimHost::ForeignDestroyCalls(), 1);
    // Only layers is left, as wood was destroyed above and the nested copies do not count as the
    // module's.
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 1);
    tsxShaderInfoDestroy(layers);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
}

TEST_F(SimHostTest, TextIsCopiedInAndLentOut)
{
    const tsxSHADERINFO info = InfoOf("bump map");
    const tsxPARAMVALUE file = tsxShaderInfoGetParameterValue(info, 0);
    char path[] = "/maps/dents.png";
    ASSERT_NE(tsxParameterValueSetData(file, path), 0);
    // Changing the caller's array after the call shows that the host kept its own copy of the
    // text.
    path[1] = 'X';
    EXPECT_EQ(TextOf(file), "/maps/dents.png");
    // The last logged call is the read inside TextOf, so no other tsx call may come between. The
    // log shows the handle in decimal and an output argument as &.
    EXPECT_EQ(SimHost::CallLog().back().Text(),
              "tsxParameterValueGetData(" + std::to_string(file) + ", &)");

    // Values of other types take their width in bytes from the pointer.
    const tsxPARAMVALUE offset = tsxShaderInfoGetParameterValue(info, 2);
    const float vector[3] = {1.0f, 2.0f, 3.0f};
    ASSERT_NE(tsxParameterValueSetData(offset, vector), 0);
    EXPECT_EQ(SimHost::CallLog().back().Args.back(), "[1,2,3]");
    // The fourth float is a guard: a three-float value must write 12 bytes and leave the 42 alone.
    float back[4] = {0, 0, 0, 42.0f};
    tsxParameterValueGetData(offset, back);
    EXPECT_EQ(back[2], 3.0f);
    EXPECT_EQ(back[3], 42.0f);
    tsxShaderInfoDestroy(info);
}

TEST_F(SimHostTest, LentStringsLastUntilTheNextStringIsLent)
{
    const tsxSHADER checkers = Shader("checkers");
    const char* name = tsxShaderGetName(checkers);
    EXPECT_STREQ(name, "checker");
    tsxShaderGetClass(checkers); // calls that lend nothing leave it
    tsxShaderGetNext(checkers);
    EXPECT_STREQ(name, "checker");

    // The next lent string overwrites it, whatever call lends it.
    EXPECT_STREQ(tsxShaderGetInternalName(checkers), "checkers");
    // The old pointer now shows the new text, since both calls lend the same storage. A caller
    // that needs a name for longer has to copy it before the next lending call.
    EXPECT_STREQ(name, "checkers");
    const tsxSHADERINFO info = InfoOf("texture map");
    const tsxPARAMVALUE file = tsxShaderInfoGetParameterValue(info, 0);
    tsxParameterValueSetData(file, "a.bmp");
    const char* text = nullptr;
    ASSERT_NE(tsxParameterValueGetData(file, &text), 0);
    EXPECT_STREQ(text, "a.bmp");
    EXPECT_STREQ(name, "a.bmp");
    EXPECT_STREQ(tsxShaderGetName(checkers), "checker");
    // Parameter text is lent from the same storage, so fetching a shader name replaces it too.
    EXPECT_STREQ(text, "checker");
    tsxShaderInfoDestroy(info);
}

} // namespace
