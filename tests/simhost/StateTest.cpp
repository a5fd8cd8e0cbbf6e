/*
 * Loads scenes from JSON text or files, dumps the host's state as JSON and compares the two.
 * LoadScene either replaces the old nodes or returns false with a reason and leaves the state as
 * it was. In a state loaded into a fresh host, material 0 is the host's active material and the
 * file's materials follow in file order, which is why the tests index from 1. Other tests cover
 * the call counts in the state and the operation names that faults accept.
 */
#include "SimHostFixture.h"

#include <dlfcn.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

using nlohmann::json;

// Each call parses a new snapshot, so a json value held by a test does not follow later host
// calls.
json State()
{
    return json::parse(SimHost::StateJson());
}

// A small scene with everything a scene file can say.
const char* SmallScene = R"({
  "materials": {
    "Red": {"color": [200, 10, 20, 128], "shading": 4, "faceting": 1, "autofacet": 45,
            "surface": [0.2, 0.7, 0.9], "ior": 1.5,
            "texture": {"type": 4, "file": "wood.bmp", "values": [0, 0, 2, 3], "flags": 3},
            "bump": {"file": "dents.bmp", "values": [1, 2, 3, 4, 5], "flags": 1},
            "environment": {"file": "sky.bmp", "flags": 7},
            "shaders": [{"internal": "checkers", "params": [{"name": "Size", "value": 0.5},
                                                             {"name": "Color 2", "value": [1, 0, 0]}]},
                        null]},
    "Bare": {"shaderBox": false, "shaders": [null]},
    "Layered": {"shaders": [{"internal": "c_layers", "params": [
                  {"name": "Layer 1", "value": {"internal": "wood"}},
                  {"name": "Weight 1", "value": 0.25}, {"name": "Map 1", "value": "a.bmp"},
                  {"name": "Layer 2", "value": null}]}]}
  },
  "scene": [
    {"type": "group", "name": "Room", "children": [
      {"type": "polyhedron", "name": "Table",
       "slots": [{"index": 5, "material": "Red"}, {"index": 0, "material": "Bare"}]},
      {"typeCode": 457, "name": "Odd"}]},
    {"type": "camera", "name": "Camera", "children": [{"type": "light", "name": "Lamp"}]}
  ],
  "selection": ["Room", "Table"],
  "active": "Red"
})";

// Searches the params array in order and returns null when no entry has the name. The pointer
// leads into info, so it is valid only while that json value lives and stays unchanged.
const json* ParamNamed(const json& info, const std::string& name)
{
    for (const json& p : info["params"])
        if (p["name"] == name)
            return &p;
    return nullptr;
}

TEST_F(SimHostTest, AScenesStateShowsWhatItsFileSaid)
{
    std::string error;
    ASSERT_TRUE(SimHost::LoadScene(SmallScene, &error)) << error;
    const json state = State();

    // The scene names Red as active, so the active material shows the values the file gives for
    // Red.
    const json& active = state["active"];
    EXPECT_EQ(active["color"], json({200, 10, 20, 128}));
    EXPECT_EQ(active["shading"], 4);
    EXPECT_EQ(active["faceting"], 1);
    EXPECT_EQ(active["autofacet"], 45);
    EXPECT_EQ(active["surface"], json({0.2, 0.7, 0.9}));
    EXPECT_EQ(active["ior"], 1.5);
    EXPECT_EQ(
        active["texture"],
        json::parse(R"({"type": 4, "file": "wood.bmp", "values": [0, 0, 2, 3], "flags": 3})"));
    EXPECT_EQ(active["bump"]["values"], json({1, 2, 3, 4, 5}));
    EXPECT_EQ(active["environment"], json::parse(R"({"file": "sky.bmp", "flags": 7})"));
    // The state writes two hex digits for each byte. The file gives Red no procedural data, so
    // every byte is zero.
    EXPECT_EQ(active["procedural"], std::string(2 * tsxPROCTEXTURE_SIZE, '0'));
    EXPECT_EQ(active["shaderBox"], true);
    EXPECT_EQ(active["shaderBoxValid"], false); // slot 2 was emptied
    const json& color = active["shaders"][0];
    EXPECT_EQ(color["internal"], "checkers");
    // The state gives both names: "internal" is what a scene file refers to, and "shader" is the
    // display name.
    EXPECT_EQ(color["shader"], "checker");
    EXPECT_EQ((*ParamNamed(color, "Size"))["value"], 0.5);
    EXPECT_EQ((*ParamNamed(color, "Size"))["type"], tsxPARAM_FLOAT);
    EXPECT_EQ((*ParamNamed(color, "Color 1"))["value"], json({1, 1, 1})); // default kept
    EXPECT_EQ((*ParamNamed(color, "Color 2"))["value"], json({1, 0, 0}));
    EXPECT_TRUE(active["shaders"][1].is_null());
    EXPECT_EQ(active["shaders"][2]["internal"], "metal"); // from the properties
    // The file lists only two shaders, so slots 3 and 4 are made from Red's properties. The 0.9
    // here is the third number of its surface, and the bump map in slot 4 goes with the bump
    // texture it was given.
    EXPECT_EQ((*ParamNamed(active["shaders"][2], "Specular"))["value"], 0.9);
    EXPECT_EQ(active["shaders"][3]["internal"], "bump map");

    // Three scene materials and the active one; the active one's source is "Red".
    ASSERT_EQ(state["materials"].size(), 4u);
    const json& bare = state["materials"][2];
    EXPECT_EQ(bare["shaderBox"], false);
    // The file lists a single null, yet all four slots are null, because a material without a
    // shader box has no shaders made from its properties.
    EXPECT_EQ(bare["shaders"], json({nullptr, nullptr, nullptr, nullptr}));
    const json& layered = state["materials"][3]["shaders"][0];
    EXPECT_EQ(layered["internal"], "c_layers");
    EXPECT_EQ((*ParamNamed(layered, "Layer 1"))["value"]["internal"], "wood");
    EXPECT_EQ((*ParamNamed(layered, "Weight 1"))["value"], 0.25);
    EXPECT_EQ((*ParamNamed(layered, "Map 1"))["value"], "a.bmp");
    EXPECT_TRUE((*ParamNamed(layered, "Layer 2"))["value"].is_null());
    // A layer the file sets to null is empty, while one it does not mention keeps its default
    // nested info.
    EXPECT_EQ((*ParamNamed(layered, "Layer 3"))["value"]["internal"], "none");

    const json& scene = state["scene"];
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_EQ(scene[0]["type"], "group");
    const json& table = scene[0]["children"][0];
    EXPECT_EQ(table["name"], "Table");
    EXPECT_EQ(table["type"], "polyhedron");
    // The file links slots to materials by name and the state by handle, so the handle has to be
    // looked up before the slots can be compared.
    const tsxMATERIAL red = state["materials"][1]["handle"];
    EXPECT_EQ(active["source"], red);
    // Slots keep the order of the file, 5 before 0, and are not sorted by index.
    EXPECT_EQ(table["slots"][0]["index"], 5);
    EXPECT_EQ(table["slots"][0]["material"], red);
    EXPECT_EQ(table["slots"][1]["index"], 0);
    EXPECT_EQ(table["slots"][1]["material"], state["materials"][2]["handle"]);
    EXPECT_EQ(scene[0]["children"][1]["type"], "polyhedron"); // 457 = 0x1C9
    // The state keeps the raw code beside the type name, so a type given as a number can still be
    // told from the plain one.
    EXPECT_EQ(scene[0]["children"][1]["typeCode"], 457);
    EXPECT_EQ(scene[1]["children"][0]["type"], "light");
    EXPECT_EQ(state["selection"]["handle"], table["handle"]);
    // The path lists the node names from the root down to the selected node, in the same form as
    // the scene file's selection.
    EXPECT_EQ(state["selection"]["path"], json({"Room", "Table"}));
    EXPECT_EQ(SimHost::SceneRoots().size(), 2u);
    EXPECT_EQ(SimHost::Selection(), table["handle"].get<tsxSOBJ>());
    EXPECT_EQ(state["counters"]["badHandleCalls"], 0);
}

TEST_F(SimHostTest, ValuesOfEveryTypeGoInAndOutAsWritten)
{
    // Each row holds a shader's internal name, its class, a parameter name and a value. Several
    // values sit at the edge of an integer width: 4294967295 for 32 bits unsigned, 65535 and
    // -32768 for 16 bits, and 255 for one byte.
    const json values = json::parse(R"([
        ["noise", 1, "Seed", 4294967295], ["noise", 1, "Frequency", 0.1],
        ["noise", 1, "Offset", [1, -2, 0.5]], ["transp map", 2, "Invert", true],
        ["transp map", 2, "File Name", "c:\\maps\\x.bmp"], ["phong", 3, "Exponent", -7],
        ["phong", 3, "Specular Color4", [1, 0.5, 0.25, 0]], ["ripples", 4, "Rings", 65535],
        ["ripples", 4, "Phase", -32768], ["rough", 4, "Octaves", 255]])");
    for (const json& v : values) {
        // nlohmann reads a braced list as an object when each element is a pair that starts with a
        // string, and as an array otherwise. The extra braces around the shader and around the
        // parameter therefore make one-element arrays.
        const json scene = {{"materials",
                             {{"A",
                               {{"shaders",
                                 {{{"internal", v[0]},
                                   {"class", v[1]},
                                   {"params", {{{"name", v[2]}, {"value", v[3]}}}}}}}}}}}};
        std::string error;
        // Each value in the slot of its class; the other slots stay as the properties make them.
        json file = scene;
        // This refers into file, so rebuilding the array changes the scene that gets loaded, while
        // the untouched copy in scene still has the entry under test.
        json& shaders = file["materials"]["A"]["shaders"];
        const int slot = v[1].get<int>();
        shaders = json::array();
        // A shader's place in the array decides its slot, so the earlier slots need entries of
        // their own class. For slot 3 the loop adds "plain color" and "none", and the tested
        // shader comes third.
        for (int k = 1; k < slot; ++k)
            shaders.push_back(json::parse(k == 1   ? R"({"internal": "plain color"})"
                                          : k == 2 ? R"({"internal": "none"})"
                                                   : R"({"internal": "matte"})"));
        shaders.push_back(scene["materials"]["A"]["shaders"][0]);
        // A fresh host for each row keeps the loaded material at index 1, right after the active
        // one.
        SimHost::Reset();
        ASSERT_TRUE(SimHost::LoadScene(file.dump(), &error)) << v << ": " << error;
        // Held by value, because the snapshot it comes from is gone at the end of the statement.
        const json info = State()["materials"][1]["shaders"][slot - 1];
        // The comparison is exact. A 0.1 stored as a float and widened to double would read about
        // 0.1000000015 and fail, so the state has to give the number back as it was written.
        EXPECT_EQ((*ParamNamed(info, v[2]))["value"], v[3]) << v;
    }
    // The host gives the value in its own width: one byte for the uint8 of the last row.
    const tsxSHADERINFO rough = tsxMaterialGetShaderInfo(SimHost::LiveMaterials()[1], 4);
    // The host still holds the material of the last row, so the "rough" row must stay last. The
    // second byte is a guard that a write wider than one byte would change.
    uint8_t bytes[2] = {0, 0x5A};
    ASSERT_NE(tsxParameterValueGetData(tsxShaderInfoGetParameterValue(rough, 2), bytes), 0);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0x5A);
}

TEST_F(SimHostTest, TheStateCountsCallsAndListsModuleObjects)
{
    Expected.BadHandleCalls = true; // counts an unknown handle on purpose
    tsxMATERIAL m = 0;
    tsxMaterialCreate(&m);
    const tsxSHADERINFO info = InfoOf("plastic");
    tsxCurrobjRefresh();
    tsxMaterialDestroy(0xDEAD);
    tsxMaterialGetIor(m);
    tsxMaterialGetIor(m);

    // The snapshot is taken while m and info are still alive, so each live counter shows 1.
    // Cleanup has to wait until the checks are done.
    const json state = State();
    EXPECT_EQ(state["calls"]["tsxMaterialGetIor"], 2);
    EXPECT_EQ(state["calls"]["tsxMaterialCreate"], 1);
    EXPECT_EQ(state["counters"]["liveModuleMaterials"], 1);
    EXPECT_EQ(state["counters"]["liveModuleShaderInfos"], 1);
    EXPECT_EQ(state["counters"]["unknownHandleCalls"], 1);
    EXPECT_EQ(state["counters"]["refreshes"], 1);
    ASSERT_EQ(state["moduleShaderInfos"].size(), 1u);
    EXPECT_EQ(state["moduleShaderInfos"][0]["handle"], info);
    EXPECT_EQ(state["moduleShaderInfos"][0]["moduleMade"], true);
    EXPECT_EQ(SimHost::ModuleShaderInfos(), std::vector<tsxSHADERINFO>{info});
    const std::vector<tsxMATERIAL> live = SimHost::LiveMaterials();
    // The list also holds host materials, so m is searched for and the list is not compared as a
    // whole.
    EXPECT_NE(std::find(live.begin(), live.end(), m), live.end());
    EXPECT_EQ(SimHost::CallCounts().at("tsxMaterialGetIor"), 2);

    SimHost::ClearCallLog();
    // The counts go with the log, so they must be read before it is cleared.
    EXPECT_TRUE(SimHost::CallCounts().empty());
    tsxShaderInfoDestroy(info);
    tsxMaterialDestroy(m);
}

// The state without any handle, at every depth.
json WithoutHandles(json value)
{
    // The value was passed by copy, so erasing keys leaves the caller's json as it was. Erasing a
    // key that is absent does nothing.
    if (value.is_object()) {
        value.erase("handle");
        // The source is a handle as well, so it also differs from one host to the next.
        value.erase("source");
    }
    // True for arrays and objects alike. Iterating over an object gives its member values, so one
    // loop reaches every depth.
    if (value.is_structured())
        for (json& item : value)
            item = WithoutHandles(item);
    return value;
}

TEST_F(SimHostTest, AStatesMaterialsLoadBackAsTheyWere)
{
    ASSERT_TRUE(SimHost::LoadScene(SmallScene));
    const json first = State()["materials"];
    // The state's materials, written back as a scene file in their order.
    json file = {{"materials", json::object()}};
    char name[16];
    for (const json& m : first) {
        // json objects sort their keys, so the zero padding keeps the materials in handle order.
        // Without it "m10" would sort before "m9" and the index comparison below would pair the
        // wrong ones.
        std::snprintf(name, sizeof name, "m%06d", m["handle"].get<int>());
        // The entry goes in as the state wrote it, handle included, so the loader has to accept
        // what the state adds.
        file["materials"][name] = m;
    }
    SimHost::Reset();
    std::string error;
    ASSERT_TRUE(SimHost::LoadScene(file.dump(), &error)) << error;
    const json second = State()["materials"];
    // The first state has 4 materials, its active one among them. All 4 load as scene materials,
    // and the new host's active material makes 5.
    ASSERT_EQ(second.size(), first.size() + 1); // and the new host's own active material
    // Index 0 of the second list is the new host's active material, hence the shift by one.
    for (size_t k = 0; k < first.size(); ++k)
        EXPECT_EQ(WithoutHandles(second[k + 1]), WithoutHandles(first[k])) << k;
}

TEST_F(SimHostTest, ABadSceneFileSaysWhyAndChangesNothing)
{
    ASSERT_TRUE(SimHost::LoadScene(R"({"scene": [{"type": "group", "name": "Kept"}]})"));
    // The full text is compared after each refused load, so a node removed, a material left behind
    // or a counter moved would show.
    const std::string before = SimHost::StateJson();
    // Pairs a scene text with a fragment that its error must contain. The rest of the message is
    // free to change.
    struct Case {
        const char* Text;
        const char* Says;
    };
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "an object is expected"},
        {R"({"scene": [{"type": "cube"}]})", "'type' must be"},
        {R"({"scene": [{"type": "group", "slots": []}]})", "only a polyhedron"},
        {R"({"scene": [{"type": "polyhedron", "slots": [{"index": 0, "material": "X"}]}]})",
         "no material named 'X'"},
        {R"({"materials": {"A": {}}, "scene": [{"type": "polyhedron", "slots": [
            {"index": 1, "material": "A"}, {"index": 1, "material": "A"}]}]})",
         "repeated"},
        {R"({"materials": {"A": {"color": [1, 2, 3]}}})", "an array of 4 values"},
        {R"({"materials": {"A": {"autofacet": 256}}})", "0 to 255"},
        {R"({"materials": {"A": {"shaders": [{"internal": "nope"}]}}})",
         "no installed shader 'nope'"},
        {R"({"materials": {"A": {"shaders": [{"internal": "matte"}]}}})",
         "no installed shader 'matte' of class 1"},
        {R"({"materials": {"A": {"shaders": [{"internal": "checkers", "params": [
            {"name": "Size", "value": "big"}]}]}}})",
         "parameter 'Size': a number is expected"},
        {R"({"materials": {"A": {"shaders": [{"internal": "checkers", "params": [
            {"name": "Nope", "value": 1}]}]}}})",
         "no such parameter"},
        {R"({"materials": {"A": {"shaderBox": false, "shaders": [{"internal": "wood"}]}}})",
         "without a shader box"},
        {R"({"materials": {"A": {"procedural": "00"}}})", "148 bytes"},
        {R"({"scene": [], "selection": ["Nobody"]})", "no node 'Nobody'"},
        {R"({"active": "Nobody"})", "no material named 'Nobody'"},
    };
    // All cases run on the same host without a reset, so a load that changed something would also
    // fail the cases after it.
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(SimHost::LoadScene(c.Text, &error)) << c.Text;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Text << " gave: " << error;
        EXPECT_EQ(SimHost::StateJson(), before) << c.Text;
    }
    std::string open, close;
    // Each step opens one more group and its children list, and close gets the matching ends. The
    // text is valid JSON with 300 nested groups, so the refusal must come from the depth limit, as
    // the message check confirms.
    for (int k = 0; k < 300; ++k) {
        open += R"({"type": "group", "children": [)";
        close += "]}";
    }
    std::string error;
    EXPECT_FALSE(SimHost::LoadScene(R"({"scene": [)" + open + close + "]}", &error));
    EXPECT_NE(error.find("deeper than"), std::string::npos) << error;
    EXPECT_EQ(SimHost::StateJson(), before);
    EXPECT_EQ(SimHost::BadHandleCalls(), 0);
}

TEST_F(SimHostTest, SceneFilesAreReadOnlyWhenTheyAreRegularFiles)
{
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("simhost-scene-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "scene.json").string();
    // The temporary stream is closed at the end of this statement, so the whole text is in the
    // file before it is loaded.
    std::ofstream(file) << SmallScene;
    std::string error;
    EXPECT_TRUE(SimHost::LoadSceneFile(file, &error)) << error;
    EXPECT_FALSE(SimHost::LoadSceneFile((dir / "missing.json").string(), &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
    // The directory exists, so this failure differs from the missing file above and needs its own
    // message.
    EXPECT_FALSE(SimHost::LoadSceneFile(dir.string(), &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST_F(SimHostTest, ALoadedSceneReplacesTheOldNodes)
{
    Expected.BadHandleCalls = true; // calls with a removed node on purpose
    ASSERT_TRUE(SimHost::LoadScene(R"({"scene": [{"type": "group", "name": "Old"}]})"));
    const tsxGNODE old = SimHost::SceneRoots().at(0);
    ASSERT_TRUE(SimHost::LoadScene(R"({"scene": [{"type": "camera", "name": "New"}]})"));
    ASSERT_EQ(SimHost::SceneRoots().size(), 1u);
    // The new node gets a different handle, so a stale one is recognised as destroyed and does not
    // reach the new node by accident.
    EXPECT_NE(SimHost::SceneRoots()[0], old);
    EXPECT_EQ(tsxSobjGetType(old), 0);
    EXPECT_EQ(SimHost::DestroyedHandleCalls(), 1);
}

TEST_F(SimHostTest, SceneNamesAreCutTo255Characters)
{
    const json file = {{"scene", {{{"type", "group"}, {"name", std::string(300, 'n')}}}}};
    // A name that is too long does not make the load fail. Its 300 characters appear as 255 in the
    // state.
    ASSERT_TRUE(SimHost::LoadScene(file.dump()));
    EXPECT_EQ(State()["scene"][0]["name"], std::string(255, 'n'));
}

TEST_F(SimHostTest, FaultsNameOperationsThatExist)
{
    // A misspelled name would match no call and its fault would never fire, so it is refused when
    // it is set.
    EXPECT_THROW(SimHost::FailAlways("tsxMaterialCreat"), std::invalid_argument);
    EXPECT_THROW(SimHost::FailOnCall("tsxNoSuchCall", 1), std::invalid_argument);
    // Calls are counted from 1, so 0 names no call.
    EXPECT_THROW(SimHost::FailOnCall("tsxMaterialCreate", 0), std::invalid_argument);
    try {
        SimHost::FailAlways("tsxShaderGetNames");
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("tsxShaderGetNames"), std::string::npos);
    }
    // Every listed operation is one the library exports, and the header declares no other.
    const std::vector<std::string> names = SimHost::OperationNames();
    for (const std::string& name : names) {
        // dlsym searches the symbols loaded in the process by plain name, so an operation is found
        // only if it is exported under exactly that unmangled name.
        EXPECT_NE(dlsym(RTLD_DEFAULT, name.c_str()), nullptr) << name;
        EXPECT_NO_THROW(SimHost::FailOnCall(name, 3)) << name;
    }
    // An operation added to or removed from the list has to change this number as well.
    EXPECT_EQ(names.size(), 63u);
    // The loop set a fault on the third call of every operation, so they are cleared before the
    // test ends.
    SimHost::ClearFaults();
}

} // namespace
