/*
 * Checks materials in the simulated host: their plain properties, their shader slots, and the
 * conversions between the two. Ownership runs through these tests: making a material active or
 * putting an info into a slot copies it, so the module still has to destroy its own object, and
 * the copy must outlive that. The live counts and the bad handle count show at the end that
 * nothing was left over or used after its end.
 */
#include "SimHostFixture.h"

#include <array>

namespace {

void PutFloat(uint8_t* p, float v)
{
    uint32_t bits;
    // Copies the bits as they are; a cast would convert the number instead.
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>(bits >> (8 * k));
}

TEST_F(SimHostTest, PropertiesRoundTripThroughTheActiveMaterial)
{
    tsxMATERIAL m = 0;
    ASSERT_EQ(tsxMaterialCreate(&m), tsxERR_SUCCESS);
    ASSERT_NE(m, 0u);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 1);
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(m), 1);

    const uint8_t color[4] = {255, 128, 0, 200};
    uint8_t surface[tsxSURFPROPS_SIZE];
    PutFloat(surface, 0.25f);
    PutFloat(surface + 4, 0.5f);
    PutFloat(surface + 8, 0.75f);
    // The block holds four floats followed by a flags byte. Offset 8 is therefore the third float,
    // TextureValues[2], and offset 16 the flags, which the call log prints after the semicolon as
    // [0,0,2,0;3].
    uint8_t texture[tsxTEXTUREPROPS_SIZE] = {};
    PutFloat(texture + 8, 2.0f);
    texture[16] = 3;
    uint8_t proc[tsxPROCTEXTURE_SIZE] = {};
    proc[0] = 2;
    // A byte far into the block, checked again below, shows that more than its beginning is
    // copied.
    proc[56] = 77;
    tsxMaterialSetShadingType(m, tsxSHADE_METAL);
    tsxMaterialSetFacetingType(m, tsxFACET_SMOOTH);
    tsxMaterialSetAutofacetAngle(m, 200);
    tsxMaterialSetColor(m, color);
    tsxMaterialSetSurfaceProps(m, surface);
    tsxMaterialSetIor(m, 1.33f);
    tsxMaterialSetTextureType(m, tsxTEXTURE_IMAGE);
    tsxMaterialSetTextureFilename(m, "/maps/wood.png");
    tsxMaterialSetTextureProps(m, texture);
    tsxMaterialSetBumpFilename(m, "/maps/dents.png");
    tsxMaterialSetEnvrFlags(m, 5);
    tsxMaterialSetEnvrFilename(m, "/maps/sky.jpg");
    tsxMaterialSetProcTexture(m, proc);
    EXPECT_EQ(LastCall("tsxMaterialSetColor").Text(),
              "tsxMaterialSetColor(" + std::to_string(m) + ", [255,128,0,200])");
    EXPECT_EQ(LastCall("tsxMaterialSetTextureProps").Args.back(), "[0,0,2,0;3]");

    ASSERT_EQ(tsxMaterialSetActive(m), tsxERR_SUCCESS);
    EXPECT_EQ(SimHost::ActiveMaterialSource(), m);
    // Destroyed before the active material is read, so that the checks below would fail if the
    // host had kept a reference instead of a copy.
    ASSERT_EQ(tsxMaterialDestroy(m), tsxERR_SUCCESS);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);

    // The host kept its own copy: the active material outlives the module's.
    const SimHost::Material& active = SimHost::ActiveMaterial();
    EXPECT_EQ(active.TextureFile, "/maps/wood.png");
    EXPECT_EQ(active.TextureValues[2], 2.0f);
    EXPECT_EQ(active.TextureFlags, 3);
    EXPECT_EQ(active.BumpFile, "/maps/dents.png");
    EXPECT_EQ(active.EnvrFlags, 5);
    EXPECT_EQ(active.ProcTexture[56], 77);

    // The copy is a new material that belongs to the module, so it needs a destroy of its own.
    tsxMATERIAL copy = 0;
    ASSERT_EQ(tsxMaterialCreateCopyActive(&copy), tsxERR_SUCCESS);
    EXPECT_EQ(tsxMaterialGetShadingType(copy), tsxSHADE_METAL);
    EXPECT_EQ(tsxMaterialGetFacetingType(copy), tsxFACET_SMOOTH);
    EXPECT_EQ(tsxMaterialGetAutofacetAngle(copy), 200);
    uint8_t colorBack[4] = {};
    tsxMaterialGetColor(copy, colorBack);
    // Plain arrays would be compared by address; std::to_array makes this a comparison of the
    // contents.
    EXPECT_EQ(std::to_array(colorBack), std::to_array(color));
    uint8_t surfaceBack[tsxSURFPROPS_SIZE] = {};
    tsxMaterialGetSurfaceProps(copy, surfaceBack);
    EXPECT_EQ(std::to_array(surfaceBack), std::to_array(surface));
    EXPECT_EQ(tsxMaterialGetIor(copy), 1.33f);
    tsxMaterialDestroy(copy);
    EXPECT_EQ(SimHost::LiveModuleMaterials(), 0);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, ShaderSlotsTakeCopiesByClass)
{
    tsxMATERIAL m = 0;
    tsxMaterialCreate(&m);
    EXPECT_EQ(tsxMaterialGetShaderInfo(m, 1), 0u);

    const tsxSHADERINFO checker = InfoOf("checkers");
    float size = 0.5f;
    // The parameter is changed before the info goes into the slot, so that the copy can be told
    // from a fresh info with default values.
    tsxParameterValueSetData(tsxShaderInfoGetParameterValue(checker, 2), &size);
    // A material without a box refuses the info and stays without one.
    EXPECT_EQ(tsxMaterialSetShaderInfo(m, checker), tsxERR_FAILED);
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(m), 1);
    EXPECT_EQ(tsxMaterialGetShaderInfo(m, 1), 0u);
    EXPECT_TRUE(LastCall("tsxMaterialSetShaderInfo").Failed);

    ASSERT_EQ(tsxMaterialCreateShaderBox(m), tsxERR_SUCCESS);
    ASSERT_EQ(tsxMaterialSetShaderInfo(m, checker), tsxERR_SUCCESS);
    tsxShaderInfoDestroy(checker);
    // The info's class chooses the slot; the caller names none. The slot holds a copy under a
    // handle of its own, which stays alive although checker was destroyed on the line before.
    const tsxSHADERINFO slot = tsxMaterialGetShaderInfo(m, tsxSHADERCLASS_COLOR);
    ASSERT_NE(slot, 0u);
    EXPECT_NE(slot, checker);
    EXPECT_EQ(tsxShaderInfoGetShader(slot), Shader("checkers"));
    EXPECT_EQ(FloatOf(tsxShaderInfoGetParameterValue(slot, 2)), 0.5f);

    // A box with an empty slot is there but not valid; creating the box again fills the empty
    // slot and keeps the one set.
    ASSERT_TRUE(SimHost::ClearMaterialSlot(m, 2));
    EXPECT_EQ(tsxMaterialIsShaderBoxNull(m), 0);
    EXPECT_EQ(tsxMaterialIsShaderBoxValid(m), 0);
    ASSERT_EQ(tsxMaterialCreateShaderBox(m), tsxERR_SUCCESS);
    EXPECT_EQ(tsxMaterialIsShaderBoxValid(m), 1);
    EXPECT_EQ(tsxMaterialGetShaderInfo(m, 1), slot);
    EXPECT_NE(tsxMaterialGetShaderInfo(m, 2), 0u);
    // Slots run from 1 to 4. The numbers just outside give 0 without counting as bad handle calls,
    // because the material handle itself is good.
    EXPECT_EQ(tsxMaterialGetShaderInfo(m, 0), 0u);
    EXPECT_EQ(tsxMaterialGetShaderInfo(m, 5), 0u);
    tsxMaterialDestroy(m);
    EXPECT_EQ(SimHost::LiveModuleShaderInfos(), 0);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

struct FromPropsCase {
    const char* Name;
    int32_t TextureType;
    const char* TextureFile;
    uint8_t Alpha;
    int32_t Shading;
    const char* BumpFile;
    // Internal names of the shaders expected in slots 1 to 4, at index slot - 1.
    std::array<const char*, 4> Shaders;
};

TEST_F(SimHostTest, ShadersFromProperties)
{
    // Slot 1 follows the texture, and an image type without a file name falls back to the plain
    // colour. Slot 2 turns transparent when alpha is below 255, as with 128 here. Slot 3 follows
    // the shading type: flat gives matte, phong plastic, metal metal. Slot 4 needs a bump file.
    const FromPropsCase cases[] = {
        {"plain", 0, "", 255, tsxSHADE_PHONG, "", {"plain color", "none", "plastic", "none"}},
        {"image map",
         4,
         "/m/wood.png",
         255,
         tsxSHADE_FLAT,
         "",
         {"texture map", "none", "matte", "none"}},
        {"image type without a file",
         4,
         "",
         255,
         tsxSHADE_PHONG,
         "",
         {"plain color", "none", "plastic", "none"}},
        {"procedural",
         2,
         "",
         128,
         tsxSHADE_METAL,
         "/m/dents.png",
         {"marble", "plain transp", "metal", "bump map"}},
    };
    for (const FromPropsCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tsxMATERIAL m = 0;
        tsxMaterialCreate(&m);
        const uint8_t color[4] = {255, 0, 51, c.Alpha};
        tsxMaterialSetColor(m, color);
        tsxMaterialSetTextureType(m, c.TextureType);
        tsxMaterialSetTextureFilename(m, c.TextureFile);
        tsxMaterialSetShadingType(m, c.Shading);
        tsxMaterialSetBumpFilename(m, c.BumpFile);
        ASSERT_EQ(tsxMaterialCreateShadersFromProps(m), tsxERR_SUCCESS);
        EXPECT_EQ(tsxMaterialIsShaderBoxValid(m), 1);
        for (int32_t slot = 1; slot <= 4; ++slot) {
            // The info belongs to the material and goes with it, so the loop destroys the material
            // alone.
            const tsxSHADERINFO info = tsxMaterialGetShaderInfo(m, slot);
            EXPECT_EQ(tsxShaderInfoGetClass(info), slot);
            EXPECT_STREQ(tsxShaderGetInternalName(tsxShaderInfoGetShader(info)),
                         c.Shaders[slot - 1]);
        }
        tsxMaterialDestroy(m);
    }
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, FixColorTakesTheColourShader)
{
    tsxMATERIAL m = 0;
    tsxMaterialCreate(&m);
    tsxMaterialCreateShaderBox(m);
    const tsxSHADERINFO plain = InfoOf("plain color");
    // Shader colours are floats from 0 to 1 and material colours are bytes, so 0.2 becomes 0.2 *
    // 255 = 51. The shader has no alpha to give, and the material's stays at 255.
    const float red[3] = {1.0f, 0.2f, 0.0f};
    tsxParameterValueSetData(tsxShaderInfoGetParameterValue(plain, 0), red);
    tsxMaterialSetShaderInfo(m, plain);
    tsxShaderInfoDestroy(plain);
    tsxMaterialFixColor(m);
    uint8_t color[4] = {};
    tsxMaterialGetColor(m, color);
    EXPECT_EQ(std::to_array(color), (std::array<uint8_t, 4>{255, 51, 0, 255}));
    tsxMaterialDestroy(m);
}

} // namespace
