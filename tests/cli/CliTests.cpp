// The swatchery tool's library commands, run as the program a user or a script runs.
#include "BmpWriter.h"
#include "JsonForms.h"
#include "MlbWriter.h"
#include "PGraphic.h"
#include "SampleLibraries.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

// Gives each test a folder of its own and runs the real executable in a child process. Test name
// and process id are both part of the folder name, so tests running in parallel do not overwrite
// each other's stdout and stderr files.
class CliTest : public ::testing::Test {
protected:
    CliTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::temp_directory_path() /
                 ("swatchery-cli-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would mix old files into this run,
        // so it is emptied before it is created.
        fs::remove_all(Folder);
        fs::create_directories(Folder);
    }
    // Runs after a failed assertion too, so files needed for diagnosis have to be copied out
    // before the test ends.
    ~CliTest() override { fs::remove_all(Folder); }

    struct TRun {
        // Stays -1 unless the command exited normally. No test expects that value, so an abnormal
        // end cannot pass for a status of 0, 1 or 2.
        int Status = -1;
        std::string Out, Err;
    };

    // Runs the tool with the arguments (each quoted for the shell), its standard output sent to
    // a file read back afterwards or to the file given.
    TRun Run(const std::vector<std::string>& args, const std::string& stdoutFile = "") const
    {
        // Single quotes keep spaces and shell characters in the path and the arguments intact.
        // They do not protect a single quote itself, so arguments passed to Run must not contain
        // one.
        std::string command = std::string("'") + SWATCHERY_TOOL + "'";
        for (const std::string& a : args)
            command += " '" + a + "'";
        // With a file given, such as /dev/full, nothing is read back and Out stays empty.
        // Otherwise each run overwrites the previous run's output file, which is why the text is
        // copied into the result.
        const fs::path out = stdoutFile.empty() ? Folder / "stdout" : fs::path(stdoutFile);
        const fs::path err = Folder / "stderr";
        command += " >'" + out.string() + "' 2>'" + err.string() + "'";
        TRun run;
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not the exit code. WEXITSTATUS has a meaning only
        // when WIFEXITED holds.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.Out = stdoutFile.empty() ? ReadText(out) : "";
        run.Err = ReadText(err);
        return run;
    }

    static std::string ReadText(const fs::path& path)
    {
        // Binary mode keeps every byte as it is, which the comparison of PPM pixels relies on. A
        // file that cannot be opened gives an empty string.
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        // The name may include a subfolder, as in "images/tiny.bmp", but that folder must already
        // exist. The stream is a temporary and closes at the end of its statement, so the data is
        // in the file before the path is returned.
        const std::string path = (Folder / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    fs::path Folder;
};

// A library of four entries with the cases a reader of the dump meets: Windows-1252 text,
// floats without a number value, a layered slot, a text parameter, a damaged shader box, a
// swatch too large to draw, a skipped swatch, an entry without a swatch and an unknown chunk.
TMlbWriter OddLibrary()
{
    // Makes a square swatch of one color, four bytes per pixel with the last one zero. A side of
    // 16 gives 256 pixels and 1024 bytes.
    const auto solid = [](int side, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        std::vector<std::uint8_t> rgbx;
        for (int i = 0; i < side * side; ++i)
            rgbx.insert(rgbx.end(), {r, g, b, 0});
        return SwatchData(side, side, rgbx);
    };
    TMaterialData odd;
    odd.Shading = 'm';
    // JSON has no numbers for these three values, so the dump has to write them as strings. The
    // ordinary 0.1 beside them shows that the rest of the array stays numeric.
    odd.Color[0] = std::numeric_limits<float>::quiet_NaN();
    odd.Color[1] = std::numeric_limits<float>::infinity();
    odd.Color[2] = -std::numeric_limits<float>::infinity();
    odd.Color[3] = 0.1f;
    // One third and 1e-30 have no exact short decimal form, so they test that the printed digits
    // are enough to recover the same float.
    odd.Ior = 1.0f / 3.0f;
    odd.Texture.FileName = "bois\xe9.png";
    odd.Texture.Values[2] = 1e-30f;
    TShadersData shaders;
    // Only one layer is supplied, yet the dump is expected to show eight.
    shaders.Slots[0] = LayeredShader(
        1, "c_layers",
        {MakeLayer(1, PlainShader(1, "plain color", {ColorParam("Color", 1, 0, 0)}))});
    shaders.Slots[1] = PlainShader(2, "transp map", {TextParam("Map", "glass\x80.png")});
    shaders.Slots[2] = PlainShader(3, "matte");
    shaders.Slots[3] = PlainShader(4, "none");
    TByteWriter badBox;
    // Announces one parameter and gives it type 5, which the shader decoder rejects with an
    // exception. The chunk itself is well formed, so only its payload is lost and the chunks after
    // it still load.
    badBox.U8(0).String("plain color").I32(1).String("Color").I32(5);

    TMlbWriter w;
    // The header fields are tag, header word, version, id and parent id. An entry names itself as
    // parent and so stands at the top level, while the material with id 2 hangs below entry 1 and
    // the shader box below material 2.
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Caf\xe9 \x80"));
    w.Chunk({"Mat1", 0, 0, 2, 1, {}}, MaterialData(odd));
    // The version stands both in the header and in the call that builds the data. The two must
    // agree, because it decides how wide the parameter counts are.
    w.Chunk({"ShBx", 0, 1, 3, 2, {}}, ShaderBoxData(shaders, 1));
    w.Chunk({"CImg", 0, 0, 4, 1, {}}, solid(16, 200, 10, 20));
    w.Chunk({"MLbE", 0, 0, 5, 5, {}}, EntryData("Big"));
    w.Chunk({"PrTx", 0, 0, 6, 5, {}}, MaterialData(TMaterialData{}));
    w.Chunk({"ShBx", 0, 1, 7, 6, {}}, badBox);
    w.Chunk({"CImg", 0, 0, 8, 5, {}}, solid(100, 0, 0, 255));
    w.Chunk({"MLbE", 0, 0, 9, 9, {}}, EntryData("Skipped"));
    w.Chunk({"Mat1", 0, 0, 10, 9, {}}, MaterialData(TMaterialData{}));
    // Placed between the material and the swatch of entry 9 on purpose. The swatch still has to be
    // attached to that entry, so the tree must follow the parent ids and not mere adjacency.
    w.Chunk({"Xtra", 7, 3, 11, 11, {}}, TByteWriter().U32(0));
    // 300 x 10 pixels at four bytes each are exactly 12000 bytes, so the data is complete. The
    // swatch is skipped for its dimensions and not because the chunk is short.
    w.Chunk({"CImg", 0, 0, 12, 9, {}}, TByteWriter().U32(300).U32(10).Zeros(12000));
    w.Chunk({"MLbE", 0, 0, 13, 13, {}}, EntryData("Bare"));
    w.EndMarker();
    return w;
}

TEST_F(CliTest, ExitStatusesAndMessages)
{
    const std::string good = Write("good.mlb", OddLibrary().Bytes());
    // The dump shows a file header as 64 hex digits, which is 32 bytes. 20 bytes therefore end
    // before the header is complete.
    const std::string shortFile = Write("short.mlb", std::vector<std::uint8_t>(20, 'x'));
    const std::string missing = (Folder / "missing.mlb").string();
    // The folder in the middle of the path does not exist, so opening the output fails although
    // the library itself reads well.
    const std::string badOut = (Folder / "no-such-folder" / "sheet.png").string();
    // The three statuses are 0 for success, 1 for a file that could not be read or written, and 2
    // for a wrong command line. One row gives -o before the library, so the order of the two is
    // free.
    const struct {
        std::vector<std::string> Args;
        int Status;
        std::string Named; // the file the one-line message names; empty: no message expected
    } cases[] = {
        {{"lib", "list", good}, 0, ""},
        {{"lib", "dump", good}, 0, ""},
        {{"lib", "sheet", good, "-o", (Folder / "s.png").string()}, 0, ""},
        {{"lib", "sheet", "-o", (Folder / "t.png").string(), good}, 0, ""},
        {{"lib", "list", missing}, 1, missing},
        {{"lib", "dump", missing}, 1, missing},
        {{"lib", "sheet", missing, "-o", (Folder / "u.png").string()}, 1, missing},
        {{"lib", "list", shortFile}, 1, shortFile},
        {{"lib", "dump", shortFile}, 1, shortFile},
        {{"lib", "dump", Folder.string()}, 1, Folder.string()},
        {{"lib", "sheet", good, "-o", badOut}, 1, badOut},
        {{"lib", "dump"}, 2, ""},
        {{"lib", "list", good, good}, 2, ""},
        {{"lib", "sheet", good}, 2, ""},
        {{"lib", "sheet", good, "-o"}, 2, ""},
        {{"lib", "sheet", good, "-o", "a.png", "-o", "b.png"}, 2, ""},
        {{"lib", "frobnicate", good}, 2, ""},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& a : c.Args)
            label += a + " ";
        SCOPED_TRACE(label);
        const TRun run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        // A successful run must leave standard error empty. Its normal output is the business of
        // the other tests, so the failure checks are skipped.
        if (c.Status == 0) {
            EXPECT_EQ(run.Err, "");
            continue;
        }
        EXPECT_EQ(run.Out, "");
        // A file error is exactly one line that names the file, which scripts can pass on as it
        // is. A usage error prints the usage text and names no file.
        if (c.Status == 1) {
            EXPECT_NE(run.Err.find(c.Named), std::string::npos) << run.Err;
            EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
        } else {
            EXPECT_NE(run.Err.find("usage:"), std::string::npos) << run.Err;
        }
    }
    EXPECT_FALSE(fs::exists(badOut));
    // A file that cannot be written is named with the reason.
    EXPECT_NE(Run({"lib", "sheet", good, "-o", badOut}).Err.find(badOut + ": No such file"),
              std::string::npos);
    // /dev/full opens normally and refuses every write, so this reaches the failure that appears
    // only while writing or closing, unlike the missing folder above.
    EXPECT_NE(Run({"lib", "sheet", good, "-o", "/dev/full"})
                  .Err.find("/dev/full: No space left on device"),
              std::string::npos);
}

TEST_F(CliTest, HelpPrintsTheUsageToStandardOutput)
{
    const TRun run = Run({"--help"});
    EXPECT_EQ(run.Status, 0);
    // rfind with position 0 tests for a prefix: it can match only at the very start of the text.
    // Asked-for help goes to standard output with status 0, whereas the usage shown after a
    // mistake goes to standard error with status 2.
    EXPECT_EQ(run.Out.rfind("usage: swatchery", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("swatchery lib dump FILE\n"), std::string::npos);
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(Run({"--help", "lib"}).Status, 2);
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure)
{
    const std::string good = Write("good.mlb", OddLibrary().Bytes());
    const std::string bmp = Write("tiny.bmp", EncodeBmp(TRgbaImage(3, 2, {10, 20, 30, 255})));
    // One command for each kind of output, including tiny ones. A few bytes usually stay in the
    // stream's buffer until it is flushed, so a tool that checks only its individual writes would
    // still report success here.
    const std::vector<std::string> commands[] = {
        {"lib", "chunks", good},
        {"lib", "list", good},
        {"lib", "dump", good},
        {"lib", "make-sample", (Folder / "samples").string()},
        {"image", "info", bmp},
        {"image", "decode", bmp},
        {"--help"},
    };
    for (const std::vector<std::string>& args : commands) {
        // "--help" is a command of one word, so the second word is added only when there is one.
        SCOPED_TRACE(args[0] + " " + (args.size() > 1 ? args[1] : ""));
        const TRun run = Run(args, "/dev/full");
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find("standard output"), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("No space left on device"), std::string::npos) << run.Err;
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n'), 1) << run.Err;
    }
}

// The keys of an object, in order.
std::vector<std::string> Keys(const json& object)
{
    // The order can be checked because json is an alias for ordered_json here, which keeps members
    // as they stood in the text. The library's default type would sort them by name.
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

using TKeys = std::vector<std::string>;

// Declared ahead because the two checks call each other: a shader has a list, and an item of a
// list of layers has a shader again.
void CheckShader(const json& s);

void CheckShaderList(const json& s, const char* key, bool layers)
{
    // A null list is accepted, and the loop below treats it as empty. The fatal assertion leaves
    // only this function, so the caller goes on with its next check.
    ASSERT_TRUE(s[key].is_null() || s[key].is_array()) << s.dump();
    for (const json& item : s[key].is_array() ? s[key] : json::array()) {
        if (layers) {
            EXPECT_EQ(Keys(item), (TKeys{"name", "enabled", "shader", "weight_name", "weight",
                                         "map_name", "map_file"}));
            CheckShader(item["shader"]);
        } else if (item["type"] == 10) {
            // Type 10 is the text parameter and carries "text". Parameters of other types carry
            // their raw bytes.
            EXPECT_EQ(Keys(item), (TKeys{"name", "type", "text"}));
        } else {
            EXPECT_EQ(Keys(item), (TKeys{"name", "type", "value_hex"}));
            // 32 hex digits are the full 16-byte value buffer, whatever the width of the type: a
            // one-byte value is still followed by 15 zero bytes.
            EXPECT_EQ(item["value_hex"].get<std::string>().size(), 32u);
        }
    }
}

void CheckShader(const json& s)
{
    const bool layered = s["layered"].get<bool>();
    // The list's key depends on the flag, so a layered shader must not have "params" nor a plain
    // one "layers".
    const char* list = layered ? "layers" : "params";
    EXPECT_EQ(Keys(s), (TKeys{"class", "internal", "name", "layered", "count", list}));
    CheckShaderList(s, list, layered);
}

void CheckPayload(const json& p)
{
    // Null stands for a chunk without a decoded payload, such as an entry, an unknown tag or a
    // damaged shader box.
    if (p.is_null())
        return;
    const std::string kind = p["kind"];
    if (kind == "material") {
        EXPECT_EQ(Keys(p),
                  (TKeys{"kind", "reserved", "shading", "faceting", "autofacet", "color", "surface",
                         "ior", "environment", "texture", "bump", "proc_kind", "proc_hex"}));
        EXPECT_EQ(p["color"].size(), 4u);
        EXPECT_EQ(p["surface"].size(), 3u);
        EXPECT_EQ(Keys(p["environment"]), (TKeys{"flags", "file"}));
        EXPECT_EQ(Keys(p["texture"]), (TKeys{"flags", "file", "values"}));
        EXPECT_EQ(p["texture"]["values"].size(), 4u);
        EXPECT_EQ(Keys(p["bump"]), (TKeys{"flags", "file", "values"}));
        EXPECT_EQ(p["bump"]["values"].size(), 5u);
        // 198 digits are the 99 bytes of the procedural record. They are printed in full even when
        // the material has no such record.
        EXPECT_EQ(p["proc_hex"].get<std::string>().size(), 198u);
    } else if (kind == "swatch") {
        EXPECT_EQ(Keys(p), (TKeys{"kind", "width", "height", "pixels_crc32"}));
    } else {
        // Any kind other than the first two has to be the shader box. The fatal assertion stops
        // before the slots of something unknown are looked up.
        ASSERT_EQ(kind, "shaders");
        EXPECT_EQ(Keys(p), (TKeys{"kind", "slots"}));
        ASSERT_EQ(p["slots"].size(), 4u);
        for (const json& s : p["slots"])
            CheckShader(s);
    }
}

void CheckNodes(const json& nodes)
{
    ASSERT_TRUE(nodes.is_array());
    for (const json& n : nodes) {
        TKeys keys = {"tag", "header_word", "version", "id", "parent_id", "data_size"};
        // Only entries have a name, and it comes between the data size and the payload. For this
        // reason the expected keys are put together in three steps.
        if (n["tag"] == "MLbE")
            keys.push_back("name");
        keys.insert(keys.end(), {"payload", "children"});
        EXPECT_EQ(Keys(n), keys) << n["tag"];
        CheckPayload(n["payload"]);
        // Descends through the whole tree. A chunk without children must still have an empty
        // array, since a missing or null one fails the assertion at the top.
        CheckNodes(n["children"]);
    }
}

TEST_F(CliTest, DumpFollowsTheSchema)
{
    const fs::path samples = Folder / "samples";
    fs::create_directories(samples);
    std::vector<std::string> files = WriteSampleLibraries(samples.string());
    files.push_back(Write("odd.mlb", OddLibrary().Bytes()));
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const TRun run = Run({"lib", "dump", file});
        // Fatal because the output of a failed run is not a document, and parsing it would throw
        // and hide the tool's own message.
        ASSERT_EQ(run.Status, 0) << run.Err;
        const json doc = json::parse(run.Out);
        EXPECT_EQ(Keys(doc), (TKeys{"file", "header_hex", "nodes"}));
        EXPECT_EQ(doc["file"], file);
        EXPECT_EQ(doc["header_hex"].get<std::string>().size(), 64u);
        CheckNodes(doc["nodes"]);
    }
}

// Reverses the dump's number form. A string is one of the three values JSON cannot hold, and one
// that is neither "nan" nor "inf" is taken as minus infinity, so the caller must pass only strings
// of that form.
float AsFloat(const json& value)
{
    if (value.is_string()) {
        const std::string text = value;
        if (text == "nan")
            return std::numeric_limits<float>::quiet_NaN();
        return text == "inf" ? std::numeric_limits<float>::infinity()
                             : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value.get<double>());
}

// One shader of many parameters: a node far larger than the others.
TMlbWriter WideLibrary(int parameters)
{
    TShaderParams params;
    // Odd parameters get an empty name and even ones a name with a quotation mark that the dump
    // must escape. The value is the index reduced to a byte, so it starts again at 0 after 255.
    for (int i = 0; i < parameters; ++i)
        params.push_back(
            UInt8Param(i % 2 ? "" : "p\"" + std::to_string(i), static_cast<std::uint8_t>(i)));
    TShadersData shaders;
    shaders.Slots[0] = PlainShader(1, "plain color", std::move(params));
    TMlbWriter w;
    w.Chunk({"MLbE", 0, 0, 1, 1, {}}, EntryData("Wide"));
    w.Chunk({"Mat1", 0, 0, 2, 1, {}}, MaterialData(TMaterialData{}));
    w.Chunk({"ShBx", 0, 1, 3, 2, {}}, ShaderBoxData(shaders, 1));
    w.EndMarker();
    return w;
}

TEST_F(CliTest, DumpIsLaidOutAsOneDocumentWrittenAtOnce)
{
    const std::string files[] = {Write("odd.mlb", OddLibrary().Bytes()),
                                 Write("wide.mlb", WideLibrary(3000).Bytes())};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const TRun run = Run({"lib", "dump", file});
        ASSERT_EQ(run.Status, 0) << run.Err;
        const json doc = json::parse(run.Out);
        // Serializing the parsed document again must give the same bytes, with two spaces of
        // indent and one final newline. The wide library makes a single node very large, so a seam
        // in the output at any point would show.
        EXPECT_EQ(run.Out, doc.dump(2) + "\n");
    }
    // The path runs from the entry to its material, then to the shader box below it, and there to
    // the first slot.
    const json params =
        json::parse(Run({"lib", "dump", files[1]}).Out)["nodes"][0]["children"][0]["children"][0]
                                                       ["payload"]["slots"][0]["params"];
    ASSERT_EQ(params.size(), 3000u);
    EXPECT_EQ(params[2998]["name"], "p\"2998");
    // 2999 is 11 times 256 plus 183, and 183 is b7 in hex. The other 15 bytes are padding.
    EXPECT_EQ(params[2999]["value_hex"], "b7000000000000000000000000000000");
}

TEST_F(CliTest, DumpValuesOfTheOddLibrary)
{
    const TRun run = Run({"lib", "dump", Write("odd.mlb", OddLibrary().Bytes())});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json nodes = json::parse(run.Out)["nodes"];
    ASSERT_EQ(nodes.size(), 5u); // four entries and the unknown chunk
    EXPECT_EQ(nodes[0]["name"], "Caf\u00e9 \u20ac");
    EXPECT_EQ(nodes[3]["tag"], "Xtra");
    EXPECT_EQ(nodes[3]["header_word"], 7);
    EXPECT_EQ(nodes[3]["version"], 3);
    EXPECT_EQ(nodes[3]["payload"], nullptr);

    const json& material = nodes[0]["children"][0]["payload"];
    // The float 0.1f must appear as 0.1. Printed as a double it would be 0.10000000149..., and the
    // comparison would fail.
    EXPECT_EQ(material["color"], json::parse(R"(["nan", "inf", "-inf", 0.1])"));
    EXPECT_EQ(AsFloat(material["ior"]), 1.0f / 3.0f);
    EXPECT_EQ(AsFloat(material["texture"]["values"][2]), 1e-30f);
    EXPECT_EQ(material["texture"]["file"], "bois\u00e9.png");
    EXPECT_EQ(material["shading"], 'm');

    const json& slots = nodes[0]["children"][0]["children"][0]["payload"]["slots"];
    EXPECT_EQ(slots[0]["name"], "color layers");
    EXPECT_EQ(slots[0]["layered"], true);
    ASSERT_EQ(slots[0]["layers"].size(), 8u);
    // The red component 1.0f is 3f800000, stored low byte first as 00 00 80 3f. Green and blue are
    // zero, and the last four bytes are unused because a color takes only 12 of the 16.
    EXPECT_EQ(slots[0]["layers"][0]["shader"]["params"][0]["value_hex"],
              "0000803f000000000000000000000000");
    EXPECT_EQ(slots[1]["params"][0]["text"], "glass\u20ac.png");

    const json& swatch = nodes[0]["children"][1]["payload"];
    EXPECT_EQ(swatch["width"], 16);
    EXPECT_EQ(swatch["pixels_crc32"].get<std::string>().size(), 8u);

    const json& damagedBox = nodes[1]["children"][0]["children"][0]; // below the PrTx
    EXPECT_EQ(damagedBox["tag"], "ShBx");
    EXPECT_EQ(damagedBox["payload"], nullptr);
    EXPECT_EQ(nodes[2]["children"][1]["payload"]["pixels_crc32"], nullptr); // skipped swatch
}

// The rows follow the entries in file order, after a heading and before a summary. The unknown
// chunk gets no row of its own and appears only in the total.
TEST_F(CliTest, ListShowsEntriesAsThePanelDoes)
{
    const TRun run = Run({"lib", "list", Write("odd.mlb", OddLibrary().Bytes())});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::vector<std::string> lines;
    std::istringstream in(run.Out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u) << run.Out; // heading, four entries, summary
    EXPECT_NE(lines[1].find("Caf\u00e9 \u20ac"), std::string::npos);
    EXPECT_NE(lines[1].find("16x16"), std::string::npos);
    // The four slots are joined in class order using display names, so "c_layers" and "transp map"
    // from the file appear as "color layers" and "transparency map".
    EXPECT_NE(lines[1].find("color layers | transparency map | matte | none"), std::string::npos);
    EXPECT_NE(lines[2].find("PrTx"), std::string::npos);
    // The exclamation mark sets apart a swatch that is present but too large to draw.
    EXPECT_NE(lines[2].find("100x100!"), std::string::npos);
    EXPECT_NE(lines[3].find("none"), std::string::npos);
    EXPECT_EQ(lines[4].substr(0, 13), "    3     -  "); // no swatch: no cell
    // The skipped swatch still counts as a swatch, so only the entry "Bare" is left out. The 13
    // chunks are ids 1 to 13 without the end marker, and the damaged one is the shader box with id
    // 7.
    EXPECT_EQ(lines[5], "4 entries, 3 with swatches, 1 procedural; 13 chunks, 1 damaged");
}

TEST_F(CliTest, SheetDrawsTheCellsAsTheGridDoes)
{
    const std::string sheetPath = (Folder / "sheet.png").string();
    const TRun run = Run({"lib", "sheet", Write("odd.mlb", OddLibrary().Bytes()), "-o", sheetPath});
    ASSERT_EQ(run.Status, 0) << run.Err;
    TPGPicture sheet;
    sheet.LoadFromFile(sheetPath);
    // Three cells (the bare entry has none) in one row of 96-pixel tiles under a 16-pixel title.
    ASSERT_EQ(sheet.Width(), 3 * 96);
    ASSERT_EQ(sheet.Height(), 16 + 76);
    const auto rgb = [&](int x, int y) {
        // A row holds three bytes per pixel with blue first, so the bytes are turned around to
        // give red, green, blue.
        const std::uint8_t* p = sheet.Row(y) + 3 * x;
        return TPGColor{p[2], p[1], p[0]};
    };
    for (int cell = 0; cell < 3; ++cell) {
        // Each cell starts 16 pixels into its 96-pixel tile, so the second one has its left edge
        // at 96 + 16 = 112.
        const int left = cell * 96 + 16, top = 16;
        SCOPED_TRACE(cell);
        // These four probes cross one row of the frame at offsets 0, 2, 3 and 61. The row lies 30
        // pixels down, away from the corners, where the edges would meet.
        EXPECT_EQ(rgb(left, top + 30), (TPGColor{128, 128, 128}));     // ring
        EXPECT_EQ(rgb(left + 2, top + 30), (TPGColor{212, 208, 200})); // raised edge
        EXPECT_EQ(rgb(left + 3, top + 30), (TPGColor{255, 255, 255}));
        EXPECT_EQ(rgb(left + 61, top + 30), (TPGColor{64, 64, 64}));
    }
    // Offsets 4 and 59 are opposite corners of the drawn area. Both must show the swatch's color,
    // so the 16 pixels have been stretched over 56 and not merely placed in a corner.
    EXPECT_EQ(rgb(16 + 4, 16 + 4), (TPGColor{200, 10, 20})); // the 16-pixel swatch, scaled
    EXPECT_EQ(rgb(16 + 59, 16 + 59), (TPGColor{200, 10, 20}));
    // The center of the second cell is gray and not the swatch's blue: the cell is kept and
    // framed, and only its picture is left out.
    EXPECT_EQ(rgb(96 + 16 + 32, 16 + 32), (TPGColor{128, 128, 128})); // 100 x 100: not drawn
}

// ---------------------------------------------------------------------------------------------
// The JSON forms on their own

// Digits of a number's mantissa without leading and trailing zeros.
std::size_t SignificantDigits(const std::string& number)
{
    // Sign, point and exponent do not count. "1.6777216e+07" leaves 16777216 and gives 8, "0.1"
    // leaves 01 and gives 1, and a zero gives 0.
    std::string digits;
    for (const char c : number.substr(0, number.find_first_of("eE"))) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos)
        return 0;
    return digits.find_last_not_of('0') - first + 1;
}

TEST(JsonForms, FloatsReadBackToTheSameValue)
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated. Random
    // bit patterns cover the whole exponent range, including very small numbers, which random
    // values from an interval would hardly touch.
    std::mt19937 random(7);
    for (int i = 0; i < 200000; ++i) {
        const float f = std::bit_cast<float>(static_cast<std::uint32_t>(random()));
        if (!std::isfinite(f))
            continue;
        const std::string text = JsonFloat(f).dump();
        const float back = static_cast<float>(json::parse(text).get<double>());
        // The bits are compared because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(f)) << text;
        // Nine significant digits are enough to identify any float, so a longer text means that
        // the value was printed with the precision of a double.
        EXPECT_LE(SignificantDigits(text), 9u) << text;
    }
    // Fixes the exact spelling. A whole number keeps its ".0", zero keeps its sign, and larger
    // numbers change to exponent form.
    const struct {
        float Value;
        const char* Text;
    } cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1.0"},
        {-0.0f, "-0.0"},
        {16777216.0f, "1.6777216e+07"},
        {3e38f, "3e+38"},
        {std::numeric_limits<float>::quiet_NaN(), "\"nan\""},
        {std::numeric_limits<float>::infinity(), "\"inf\""},
        {-std::numeric_limits<float>::infinity(), "\"-inf\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JsonFloat(c.Value).dump(), c.Text);
}

TEST(JsonForms, Windows1252BecomesUtf8)
{
    // 0x80 to 0x9f is where Windows-1252 differs from Latin-1: 0x80 becomes U+20AC, while 0xa0 and
    // above keep their number. The five bytes that have no character there become the control
    // codes of the same number, so no input byte is dropped.
    const struct {
        const char* From;
        const char* To;
    } cases[] = {
        {"plain", "plain"},
        {"\xe9t\xe9", "\u00e9t\u00e9"},
        {"\x80\x9f\xa0\xff", "\u20ac\u0178\u00a0\u00ff"},
        {"\x81\x8d\x8f\x90\x9d", "\u0081\u008d\u008f\u0090\u009d"},
        {"\x85\x99", "\u2026\u2122"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp1252ToUtf8(c.From), c.To) << c.From;
    // Two lower-case digits per byte, with the leading zero kept. The fixed lengths checked in the
    // dump depend on this.
    EXPECT_EQ(HexBytes(std::vector<std::uint8_t>{0x00, 0xab, 0x7f}), "00ab7f");
}

// The image commands: decode to PPM, header info as JSON, thumbnails of a folder, and their
// failures.
TEST_F(CliTest, ImageCommandsDecodeDescribeAndThumbnail)
{
    TRgbaImage image(3, 2, {10, 20, 30, 255});
    // One odd pixel in the last column of the last row breaks the symmetry, so a picture decoded
    // upside down, mirrored or with red and blue exchanged no longer matches.
    image.At(2, 1) = {200, 100, 50, 255};
    // The picture gets a folder of its own, so the thumbnail command finds exactly one image. The
    // damaged copy and the output files stay outside it.
    fs::create_directories(Folder / "images");
    const std::string bmp = Write("images/tiny.bmp", EncodeBmp(image));
    std::vector<std::uint8_t> cut = EncodeBmp(image);
    // 30 bytes cannot hold the picture: after the 14-byte file header, the two rows alone need 24
    // bytes, since 3 pixels of 3 bytes are padded to 12.
    cut.resize(30);
    const std::string damaged = Write("damaged.bmp", cut);
    const std::string ppm = (Folder / "tiny.ppm").string();

    TRun run = Run({"image", "decode", bmp, "-o", ppm});
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::string expected = "P6\n3 2\n255\n";
    // Binary PPM has three bytes per pixel, from the top row down and without padding, so the
    // alpha value is left out.
    for (const TRgba& p : image.Pixels)
        expected += {static_cast<char>(p[0]), static_cast<char>(p[1]), static_cast<char>(p[2])};
    EXPECT_EQ(ReadText(ppm), expected);
    EXPECT_EQ(Run({"image", "decode", bmp}).Out, expected) << "standard output without -o";

    run = Run({"image", "info", bmp});
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json info = json::parse(run.Out);
    EXPECT_EQ(info["ImageWidth"], 3);
    EXPECT_EQ(info["ImageHeight"], 2);
    EXPECT_EQ(info["BitsPerPixel"], 24);
    // 24 bits per pixel give 16,777,216 colors, shown cut and not rounded: 16.7M, where rounding
    // would give 16.8M.
    EXPECT_EQ(info["ColorsText"], "16.7M");

    const std::string sheet = (Folder / "sheet.png").string();
    run = Run({"image", "thumbs", (Folder / "images").string(), "--size", "32x32", "-o", sheet});
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("1 thumbnails in ", 0), 0u) << run.Out;
    TPGPicture picture;
    picture.LoadFromFile(sheet);
    // Only a lower bound: the sheet has to be wider than the 32-pixel thumbnail, and the exact
    // margins are left open.
    EXPECT_GT(picture.Width(), 32);

    const std::string missing = (Folder / "missing.png").string();
    // The row with size "0x" and the unknown subcommand are mistakes in the command line and give
    // 2, although the file they name exists. A damaged or missing file gives 1.
    const struct {
        std::vector<std::string> Args;
        int Status;
    } failures[] = {
        {{"image", "decode", damaged}, 1}, {{"image", "decode", missing}, 1},
        {{"image", "info", missing}, 1},   {{"image", "thumbs", missing}, 1},
        {{"image", "decode"}, 2},          {{"image", "thumbs", bmp, "--size", "0x"}, 2},
        {{"image", "frobnicate", bmp}, 2},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.Args[1] + " " + c.Args.back());
        run = Run(c.Args);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_EQ(run.Out, "");
        // Compares two conditions, so it checks both ways: a file error is exactly one line, and a
        // usage error must not be just one.
        EXPECT_EQ(std::count(run.Err.begin(), run.Err.end(), '\n') == 1, c.Status == 1) << run.Err;
    }
}

} // namespace
