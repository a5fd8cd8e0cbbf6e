/*
 * Checks how a texture's stored path is turned into a file that exists on this machine, using a
 * temporary host folder and a configuration file that can name more folders. The host folder and
 * the folder list are state outside the fixture, so SetUp and TearDown reset both around each
 * test. ResolveTextureFile edits the path it is given and reads the configuration itself while the
 * list is absent; LoadTextureFolders reads it at once.
 */
#include "TsTextureFolders.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A temporary host program folder with the three standard subfolders.
class TextureFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time apart, and leftovers under
        // the same name are removed first.
        Host = fs::temp_directory_path() / ("texfolders_" + std::to_string(::getpid()));
        fs::remove_all(Host);
        for (const char* sub : {"textures", "bumps", "envirmnt", "maps"})
            fs::create_directories(Host / sub);
        SetTextureHostFolder(Host.string());
        ClearTextureFolders();
    }
    void TearDown() override
    {
        ClearTextureFolders();
        SetTextureHostFolder("");
        fs::remove_all(Host);
    }
    // Binary mode keeps CR LF as written. The temporary stream closes at the end of the statement,
    // so the file is complete before it is read.
    void Write(const std::string& relative, const std::string& text = "x") const
    {
        std::ofstream(Host / relative, std::ios::binary) << text;
    }
    std::string At(const std::string& relative) const { return (Host / relative).string(); }
    // A null list means not read yet, an empty one means read with no folders; the marker keeps
    // the two apart in comparisons.
    std::vector<std::string> Folders() const
    {
        const std::vector<std::string>* folders = TextureFolders();
        return folders ? *folders : std::vector<std::string>{"<absent>"};
    }

    fs::path Host;
};

struct ConfigCase {
    const char* Name;
    const char* Text; // nullptr: no configuration file
    std::vector<std::string> Folders;
};

TEST_F(TextureFoldersTest, ConfigurationLine)
{
    // The text after the key is split at each semicolon and blanks are kept, so a trailing
    // semicolon adds an empty entry and the bare key gives a single one. Each load replaces the
    // list of the case before.
    const ConfigCase cases[] = {
        {"two folders", "TextureDir=D:\\maps\\;E:\\more\\", {"D:\\maps\\", "E:\\more\\"}},
        {"trailing semicolon",
         "TextureDir=D:\\maps\\;E:\\more\\;",
         {"D:\\maps\\", "E:\\more\\", ""}},
        {"kept as written", "TextureDir= a ;;b", {" a ", "", "b"}},
        {"first line wins, CR LF",
         "[Paths]\r\nTextureDir=/a/;/b/\r\nTextureDir=/c/\r\n",
         {"/a/", "/b/"}},
        {"key alone", "TextureDir", {""}},
        {"lower-case key", "texturedir=D:\\maps\\\nTEXTUREDIR=E:\\", {}},
        {"no such line", "Other=1\n", {}},
        {"no file", nullptr, {}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(Host / "Truespac.cfg");
        if (c.Text)
            Write("Truespac.cfg", c.Text);
        LoadTextureFolders();
        EXPECT_EQ(Folders(), c.Folders);
    }
}

TEST_F(TextureFoldersTest, UnreadableConfigurationGivesAnEmptyList)
{
    // A folder in the file's place has the right name but cannot be read as text.
    fs::create_directories(Host / "Truespac.cfg");
    LoadTextureFolders();
    EXPECT_EQ(Folders(), std::vector<std::string>{});
}

struct ResolveCase {
    const char* Name;
    std::vector<std::string> Files; // relative to the host folder
    std::string Path;               // "@" stands for the host folder
    bool Found;
    std::string Result;
};

TEST_F(TextureFoldersTest, ResolutionOrder)
{
    const std::string maps = At("maps");
    Write("Truespac.cfg", "TextureDir=" + maps + "/;" + maps + "\n");
    // A path that exists is kept. Otherwise its last part, after either kind of slash, is looked
    // for in the host folder, then textures, bumps and envirmnt; a configured folder can supply it
    // too. On failure the path is left as that last part, so C:\old\wood.bmp becomes wood.bmp.
    const ResolveCase cases[] = {
        {"in textures", {"textures/wood.bmp"}, "C:\\old\\wood.bmp", true, "@textures/wood.bmp"},
        {"host folder first",
         {"wood.bmp", "textures/wood.bmp"},
         "C:\\old\\wood.bmp",
         true,
         "@wood.bmp"},
        {"textures before bumps",
         {"bumps/w.png", "textures/w.png"},
         "w.png",
         true,
         "@textures/w.png"},
        {"bumps before envirmnt", {"envirmnt/w.png", "bumps/w.png"}, "w.png", true, "@bumps/w.png"},
        {"envirmnt", {"envirmnt/sky.jpg"}, "D:/x/sky.jpg", true, "@envirmnt/sky.jpg"},
        {"configured folder", {"maps/rust.ppm"}, "E:\\rust.ppm", true, "@maps/rust.ppm"},
        {"existing path unchanged",
         {"textures/wood.bmp", "wood.bmp"},
         "@textures/wood.bmp",
         true,
         "@textures/wood.bmp"},
        {"found nowhere", {}, "C:\\old\\wood.bmp", false, "wood.bmp"},
        {"empty", {}, "", false, ""},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(c.Name);
        for (const std::string& file : c.Files)
            Write(file);
        auto host = [&](std::string s) { return s.rfind("@", 0) == 0 ? At(s.substr(1)) : s; };
        std::string path = host(c.Path);
        EXPECT_EQ(ResolveTextureFile(path), c.Found);
        EXPECT_EQ(path, host(c.Result));
        // Left in place, textures/wood.bmp would satisfy the later case that expects to find
        // nothing.
        for (const std::string& file : c.Files)
            fs::remove(Host / file);
    }
}

// An entry is joined as written: without its own separator it does not name the folder.
TEST_F(TextureFoldersTest, EntryWithoutSeparatorIsJoinedAsWritten)
{
    Write("Truespac.cfg", "TextureDir=" + At("maps"));
    Write("maps/wood.bmp");
    std::string path = "D:\\maps\\wood.bmp";
    EXPECT_FALSE(ResolveTextureFile(path));
    EXPECT_EQ(path, "wood.bmp");
    // This is the entry joined directly to the name: a file beside the maps folder, not in it.
    Write("mapswood.bmp");
    path = "wood.bmp";
    EXPECT_TRUE(ResolveTextureFile(path));
    EXPECT_EQ(path, At("mapswood.bmp"));
}

// Without a configuration file the very first resolution still works and reports no error.
TEST_F(TextureFoldersTest, MissingConfigurationStillResolvesFirstTime)
{
    Write("textures/wood.bmp");
    std::string path = "C:\\old\\wood.bmp";
    EXPECT_TRUE(ResolveTextureFile(path));
    EXPECT_EQ(path, At("textures/wood.bmp"));
    EXPECT_EQ(Folders(), std::vector<std::string>{});
}

TEST_F(TextureFoldersTest, ConfigurationIsReadOnce)
{
    // Asking for the list does not read the configuration.
    EXPECT_EQ(TextureFolders(), nullptr);
    std::string empty;
    EXPECT_FALSE(ResolveTextureFile(empty)); // an empty path still reads the file first
    EXPECT_EQ(Folders(), std::vector<std::string>{});

    // A file that appears later is not read until the folders are forgotten.
    Write("Truespac.cfg", "TextureDir=" + At("maps") + "/");
    Write("maps/tiles.pcx");
    std::string path = "tiles.pcx";
    EXPECT_FALSE(ResolveTextureFile(path));
    // The failed call left tiles.pcx as it was, since it has no folder part, so the same path can
    // be tried again.
    ClearTextureFolders();
    EXPECT_TRUE(ResolveTextureFile(path));
    EXPECT_EQ(path, At("maps/tiles.pcx"));
}

} // namespace
