/*
 * Checks the bytes the library writer produces, from single chunks up to whole sample files. The
 * first tests compare chunks, material data and shader box data with bytes and sizes worked out by
 * hand. The sample libraries are then held against the shader catalogue, and once more written to
 * a folder and read back with the chunk reader, following the ids that link an entry to its
 * material, shaders and swatch. The last test looks at single pixels of a rendered swatch.
 */
#include "ChunkTestFiles.h"

#include "MlbWriter.h"
#include "SampleLibraries.h"
#include "TsChunkFile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <set>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Drops the 32 bytes a new writer starts with, so that a test can compare the chunks alone.
Bytes Tail(const TMlbWriter& w)
{
    return Bytes(w.Bytes().begin() + 32, w.Bytes().end());
}

TEST(TMlbWriter, WritesHeadersStringsAndMarkerByteForByte)
{
    TMlbWriter w;
    EXPECT_EQ(w.Bytes().size(), 32u);
    TByteWriter data;
    // A string is a 16-bit length and its characters, with no zero at the end. The second call
    // writes a length of 5 but only one character, which allows data whose length does not match.
    // Together they make 2 + 2 + 2 + 1 = 7 bytes.
    data.String("Ab").StringWithLength(5, "x");
    // Numbers are stored low byte first, so 0x0102 becomes 02 01. With no size given, the header
    // takes the size of the data. The second chunk gives -2, which is written as it is, and its
    // tag is cut to four characters.
    w.Chunk({"AB", 0x0102, 0x0304, 0x05060708, 0x090A0B0C, {}}, data)
        .Chunk({"LongTag", 0, 0, 1, 1, -2})
        .EndMarker();
    // clang-format off
    const Bytes expected = {
        'A', 'B', 0, 0, 0x02, 0x01, 0x04, 0x03, 0x08, 0x07, 0x06, 0x05, 0x0C, 0x0B, 0x0A, 0x09,
        7, 0, 0, 0, // DataSize: the data written
        2, 0, 'A', 'b', 5, 0, 'x',
        'L', 'o', 'n', 'g', 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF,
        'E', 'N', 'D', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    // clang-format on
    EXPECT_EQ(Tail(w), expected);
}

TEST(MaterialData, SurfaceBlockThenSubRecordsOfPresentMaps)
{
    TMaterialData m;
    m.Reserved[0] = 9;
    m.Shading = 'm';
    m.Faceting = 'a';
    m.AutofacetAngle = 45;
    m.Color[0] = 1.0f;
    m.Ior = 2.0f;
    // Without maps there is only the surface block, so 37 is also where the first sub-record
    // starts below.
    EXPECT_EQ(MaterialData(m).Size(), 37u);

    // A map counts as present when it has a file name, and the procedural texture when its first
    // byte is not zero.
    m.Texture.Flags = 3;
    m.Texture.FileName = "wood.png";
    m.Bump.FileName = "dents.png";
    m.Environment.FileName = "sky.jpg";
    m.ProcTexture[0] = 2;
    const TByteWriter data = MaterialData(m);
    const Bytes& b = data.Bytes;
    // The angle takes a single byte, so the first colour float begins at offset 5: 1.0 is
    // 0x3F800000, stored as 00 00 80 3F.
    const Bytes surface = {9, 0, 'm', 'a', 45, 0, 0, 0x80, 0x3F};
    EXPECT_EQ(Bytes(b.begin(), b.begin() + 9), surface);
    // The last float of the block: 2.0 is 0x40000000.
    EXPECT_EQ(Bytes(b.begin() + 33, b.begin() + 37), (Bytes{0, 0, 0, 0x40}));

    std::size_t at = 37;
    // Checks the letter at the current offset and moves on by the record's size. The offset is
    // carried from call to call, so the calls must follow the order in the data, which is not the
    // order the maps were set in.
    auto expectRecord = [&](char letter, std::size_t size) {
        ASSERT_LT(at, b.size());
        EXPECT_EQ(b[at], letter);
        at += size;
    };
    // The last number is the length of the file name, 7 for "sky.jpg"; the texture and bump
    // records have further fields after theirs.
    expectRecord('e', 2 + 1 + 2 + 7);
    expectRecord('t', 2 + 1 + 2 + 8 + 16);
    expectRecord('b', 2 + 1 + 2 + 9 + 20);
    expectRecord('m', 2 + 55);
    // Ending exactly at the size, 37 + 12 + 29 + 34 + 57 = 169, shows that nothing follows the
    // last record.
    EXPECT_EQ(at, b.size());

    EXPECT_EQ(ProcRecordSize(1), 99u);
    EXPECT_EQ(ProcRecordSize(3), 77u);
    EXPECT_EQ(ProcRecordSize(4), 0u);
}

TEST(ShaderBoxData, CountWidthFollowsTheVersion)
{
    TShadersData shaders;
    // The class is stored less one, so the class 1 of this slot appears as the 0 at the start of
    // the expected bytes.
    shaders.Slots[0] = PlainShader(1, "plain color", {ColorParam("Color", 1, 0, 0)});
    for (int i = 1; i < 4; ++i)
        shaders.Slots[i] = PlainShader(i + 1, "none");
    // clang-format off
    const Bytes slot1Version1 = {
        0, 11, 0, 'p', 'l', 'a', 'i', 'n', ' ', 'c', 'o', 'l', 'o', 'r',
        1, 0, 0, 0, // 32-bit count
        5, 0, 'C', 'o', 'l', 'o', 'r', 7, 0, 0, 0,
        0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0,
    };
    // clang-format on
    const Bytes v1 = ShaderBoxData(shaders, 1).Bytes;
    // Guards the range below, which would run past the end of shorter data.
    ASSERT_GE(v1.size(), slot1Version1.size());
    EXPECT_EQ(Bytes(v1.begin(), v1.begin() + slot1Version1.size()), slot1Version1);
    EXPECT_EQ(v1[slot1Version1.size()], 1) << "slot 2 is written with class byte 1";
    // Each "none" slot: class byte, counted "none", count.
    EXPECT_EQ(v1.size(), slot1Version1.size() + 3 * (1 + 6 + 4));
    // Only version 1 has the 32-bit count. The others use one byte, which saves 3 bytes in each of
    // the 4 slots: 74 becomes 62.
    for (std::uint16_t version : {0, 2, 0xFFFF})
        EXPECT_EQ(ShaderBoxData(shaders, version).Size(), v1.size() - 4 * 3) << version;
}

TEST(ShaderBoxData, LayeredSlotsAlwaysWriteEightLayers)
{
    TShadersData shaders;
    for (int i = 0; i < 4; ++i)
        shaders.Slots[i] = PlainShader(i + 1, "none");
    // The size with four "none" slots is the base for the sum below, where one of them is swapped
    // for a layered slot.
    const std::size_t plain = ShaderBoxData(shaders, 0).Size();

    // The list is empty, yet eight disabled layers are written in its place.
    shaders.Slots[0] = LayeredShader(1, "c_layers", {});
    TByteWriter emptyLayer;
    WriteLayer(emptyLayer, MakeLayer(1, std::nullopt), 0);
    // "Layer 1", word, enabled 0, "Weight 1", type 3, float, "Map 1", word, "".
    EXPECT_EQ(emptyLayer.Size(), 9u + 4 + 1 + 10 + 4 + 4 + 7 + 4 + 2);
    // Class byte, length, the 8 characters of "c_layers" and a one-byte count. The whole comes to
    // 32 - 8 + 12 + 8 * 45 = 396 bytes.
    const std::size_t header = 1 + 2 + 8 + 1;
    EXPECT_EQ(ShaderBoxData(shaders, 0).Size(),
              plain - (1 + 6 + 1) + header + 8 * emptyLayer.Size());

    TByteWriter byteWeight;
    WriteLayer(byteWeight, MakeLayer(1, std::nullopt), 0, ptUInt8);
    // The weight takes one byte instead of the four of a float.
    EXPECT_EQ(byteWeight.Size(), emptyLayer.Size() - 3);

    TByteWriter enabled;
    WriteLayer(enabled, MakeLayer(1, PlainShader(1, "none")), 1);
    // An enabled layer also carries its shader: class byte, counted "none" and, in version 1, a
    // 32-bit count, 11 bytes in all.
    EXPECT_EQ(enabled.Size(), emptyLayer.Size() + 1 + 6 + 4);
}

// ---------------------------------------------------------------------------------------------
// The sample libraries

const std::set<std::string> SampleFiles = {
    "wood.png", "marble.jpg", "brick.tif", "checker.bmp", "granite.tga", "tiles.pcx",
    "rust.ppm", "noise.jpg",  "dents.png", "ripples.bmp", "sky.jpg",
};

// Returns what follows the last backslash, slash or colon, so "C:\maps\wood.png" and "C:wood.png"
// both give "wood.png". A path without any of them is returned whole.
std::string FileNamePart(const std::string& path)
{
    const auto cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Catalogue parameter type (host value type) -> the ParamType stored in libraries.
const std::map<int, int> HostTypeToParamType = {
    {0, 0}, {1, 6}, {2, 45}, {3, 33}, {4, 1},  {5, 34}, {6, 2},
    {7, 3}, {8, 4}, {9, 10}, {10, 8}, {11, 9}, {12, 7}, {13, 49},
};

// Holds the parsed catalogue and checks shaders against it. Each test gets a fixture of its own
// and so parses the file anew.
class SampleLibrariesTest : public ::testing::Test {
protected:
    // Static, because it runs while the fixture is still being constructed, to initialise the
    // member below.
    static nlohmann::json Catalogue()
    {
        std::ifstream in(SHADER_CATALOGUE_PATH);
        return nlohmann::json::parse(in);
    }

    // Name and class must both match, as a name such as "none" occurs in several classes. The
    // pointer leads into the fixture's own catalogue and is good as long as that is not changed;
    // nullptr means not found.
    const nlohmann::json* FindShader(const std::string& internal, int shaderClass) const
    {
        for (const auto& s : Shaders["shaders"]) {
            if (s["internal"] == internal && s["class"] == shaderClass)
                return &s;
        }
        return nullptr;
    }

    // Checks one shader and, for a layered one, calls itself for the shaders of the enabled
    // layers, which must have the same class. A failed ASSERT leaves only this call, so the caller
    // goes on with its next shader.
    void ExpectCatalogueShader(const TShaderData& shader, int shaderClass, const std::string& where)
    {
        SCOPED_TRACE(where + " " + shader.InternalName);
        EXPECT_EQ(shader.Class, shaderClass);
        const nlohmann::json* entry = FindShader(shader.InternalName, shaderClass);
        ASSERT_NE(entry, nullptr) << "not in the catalogue";
        if (shader.Layered) {
            EXPECT_TRUE(entry->contains("layers"));
            const TLayers* layers = shader.Layers();
            ASSERT_NE(layers, nullptr);
            // Fewer layers than the limit are fine, since the writer fills up the rest.
            EXPECT_LE(layers->size(), std::size_t{LayerRecordsPerShader});
            for (std::size_t i = 0; i < layers->size(); ++i) {
                const TLayerData& layer = (*layers)[i];
                const std::string k = std::to_string(i + 1);
                EXPECT_EQ(layer.Name, "Layer " + k);
                EXPECT_EQ(layer.WeightName, "Weight " + k);
                EXPECT_EQ(layer.MapName, "Map " + k);
                if (!layer.MapFile.empty()) {
                    EXPECT_TRUE(SampleFiles.count(FileNamePart(layer.MapFile))) << layer.MapFile;
                }
                if (layer.Enabled)
                    ExpectCatalogueShader(layer.Shader, shaderClass, where + " layer " + k);
            }
            return;
        }
        EXPECT_FALSE(entry->contains("layers"));
        const TShaderParams* params = shader.PlainParams();
        ASSERT_NE(params, nullptr);
        const auto& expected = (*entry)["params"];
        // Parameters are compared by position, so the number must agree before the loop may index
        // both lists.
        ASSERT_EQ(params->size(), expected.size());
        EXPECT_EQ(shader.Count, static_cast<int>(params->size()));
        for (std::size_t i = 0; i < params->size(); ++i) {
            const TShaderParam& p = (*params)[i];
            EXPECT_EQ(p.Name, expected[i]["name"].get<std::string>());
            EXPECT_EQ(p.ParamType, HostTypeToParamType.at(expected[i]["type"].get<int>()))
                << p.Name;
            // Only this text parameter names a file; other texts are not held against the sample
            // files.
            if (p.ParamType == ptText && p.Name == "File Name") {
                EXPECT_TRUE(SampleFiles.count(FileNamePart(p.Text))) << p.Text;
            }
        }
    }

    nlohmann::json Shaders = Catalogue();
};

TEST_F(SampleLibrariesTest, ShadersAreTheCataloguesWithParametersInItsOrder)
{
    std::set<std::string> used;
    for (const TSampleLibrary& lib : SampleLibraries()) {
        EXPECT_GE(lib.Entries.size(), 12u) << lib.FileName;
        EXPECT_LE(lib.Entries.size(), 40u) << lib.FileName;
        for (const TSampleEntry& e : lib.Entries) {
            // Slot 0 holds the shader of class 1, and so on up to slot 3 with class 4.
            for (int slot = 0; slot < 4; ++slot) {
                ExpectCatalogueShader(e.Shaders.Slots[slot], slot + 1, lib.FileName + " " + e.Name);
                // Takes the slot's own shader only. One that is used just inside a layer does not
                // count for the check at the end.
                used.insert(e.Shaders.Slots[slot].InternalName);
            }
            for (const std::string* file : {&e.Material.Texture.FileName, &e.Material.Bump.FileName,
                                            &e.Material.Environment.FileName}) {
                if (!file->empty()) {
                    EXPECT_TRUE(SampleFiles.count(FileNamePart(*file))) << e.Name << " " << *file;
                }
            }
        }
    }
    // The demo shows the kinds of shader the surface tool treats specially.
    for (const char* name : {"texture map", "plain transp", "bump map", "c_layers", "r_layers"})
        EXPECT_TRUE(used.count(name)) << name;
}

TEST_F(SampleLibrariesTest, FilesHoldLinkedEntriesWithSwatches)
{
    TempFolder folder;
    const std::vector<std::string> paths = WriteSampleLibraries(folder.Path.string());
    const std::vector<TSampleLibrary> libs = SampleLibraries();
    ASSERT_EQ(paths.size(), libs.size());
    ASSERT_GE(paths.size(), 3u);
    for (std::size_t li = 0; li < paths.size(); ++li) {
        SCOPED_TRACE(paths[li]);
        TTsChunkFile file(paths[li]);
        file.Open();
        std::size_t entries = 0;
        // The ids of the latest entry and material. Later chunks are compared with them, so an
        // entry must come before its material, and the material before its shader box.
        std::uint32_t entryId = 0, materialId = 0;
        while (!file.AtEnd()) {
            file.ReadHeader();
            const TTsChunkHeader& h = file.Header();
            const std::string tag(h.TagText());
            if (tag == "MLbE") {
                // An entry is its own parent, which marks it as the top of its group.
                EXPECT_EQ(h.ParentId, h.Id);
                EXPECT_EQ(file.ReadString(), libs[li].Entries[entries].Name);
                entryId = h.Id;
                ++entries;
            } else if (tag == "Mat1" || tag == "PrTx") {
                // The count was raised when the entry was read, so the current entry is at one
                // less.
                EXPECT_EQ(tag, libs[li].Entries[entries - 1].MaterialTag);
                EXPECT_EQ(h.ParentId, entryId);
                TMaterialData m;
                // Reads the surface block straight into the record; the map records after it stay
                // unread.
                file.ReadBytes(m.SurfaceBytes(), SurfaceBlockSize);
                EXPECT_EQ(m.Color[0], libs[li].Entries[entries - 1].Material.Color[0]);
                EXPECT_NE(m.Shading, 0);
                materialId = h.Id;
            } else if (tag == "ShBx") {
                EXPECT_EQ(h.ParentId, materialId);
                EXPECT_EQ(h.Version, libs[li].ShaderBoxVersion);
            } else {
                ASSERT_EQ(tag, "CImg");
                EXPECT_EQ(h.ParentId, entryId);
                // Width and height take 8 bytes and each of the 64 * 64 pixels takes 4, which
                // makes 16392.
                EXPECT_EQ(h.DataSize, 8 + 64 * 64 * 4);
                EXPECT_EQ(file.ReadUInt32(), 64u);
                EXPECT_EQ(file.ReadUInt32(), 64u);
            }
            // Moves to the end of the chunk however much of it was read, which for a shader box is
            // nothing.
            file.SkipChunk();
        }
        EXPECT_EQ(entries, libs[li].Entries.size());
        // The end marker is a header of 20 bytes without data. The reader reports the end in front
        // of it, so the position is 20 short of the file's size.
        EXPECT_EQ(file.Position(), file.Size() - 20) << "stops at the end marker";
    }
}

TEST(RenderSphereSwatch, SphereInTheMaterialColourOverTheBackground)
{
    TSwatchLook look;
    look.Base[0] = 0.9f, look.Base[1] = 0.1f, look.Base[2] = 0.1f;
    // Without a highlight the lit side keeps the red of the base colour; a bright spot would lift
    // green as well and spoil the comparison below.
    look.Specular = 0;
    const Bytes pixels = RenderSphereSwatch(look, 64);
    ASSERT_EQ(pixels.size(), 64u * 64 * 4);
    // Rows follow each other from the top with four bytes a pixel: (26, 26) starts at (26 * 64 +
    // 26) * 4 = 6760.
    auto at = [&](int x, int y) { return &pixels[(y * 64 + x) * 4]; };
    const std::uint8_t* corner = at(0, 0);
    EXPECT_EQ(corner[0], corner[1]) << "grey background";
    const std::uint8_t* lit = at(26, 26); // towards the light, upper left
    EXPECT_GT(lit[0], 3 * lit[1]) << "red sphere";
    EXPECT_GT(lit[0], at(44, 44)[0]) << "lit side brighter than the far side";
    // Starts at 3 and steps by 4 to visit the fourth byte of every pixel, which stays zero.
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        ASSERT_EQ(pixels[i], 0);
}

} // namespace
