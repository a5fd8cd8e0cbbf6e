#include "IniFiles.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class IniFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() /
              ("ini-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
        Path = (Dir / "Quorrel.ini").string();
    }
    void TearDown() override { fs::remove_all(Dir); }

    void WriteFile(const std::string& bytes) const
    {
        std::ofstream(Path, std::ios::binary) << bytes;
    }
    std::string FileBytes() const
    {
        std::ifstream in(Path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    fs::path Dir;
    std::string Path;
};

const char* const Sample = "; written by hand\r\n"
                           "orphan=before any section\r\n"
                           "[Swatchery 4]\r\n"
                           "  Left = 120 \r\n"
                           "left=999\r\n"
                           "Quoted=\"  spaced  \"\r\n"
                           "Single='x'\r\n"
                           "Twice=\"\"inner\"\"\r\n"
                           "Half=\"open\r\n"
                           "NoEquals\r\n"
                           ";Commented=1\r\n"
                           "Empty=\r\n"
                           "\r\n"
                           "[swatchery 4]\r\n"
                           "Top=5\r\n"
                           "[Other]\r\n"
                           "Left=7\r\n";

TEST_F(IniFileTest, ReadsByTheLookupRules)
{
    WriteFile(Sample);
    const TIniFile ini(Path);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"Swatchery 4", "Left", "120"},          // trimmed; the first of two keys wins
        {"SWATCHERY 4", "LEFT", "120"},          // names fold case
        {"  Swatchery 4 ", " left ", "120"},     // names are trimmed before matching
        {"Swatchery 4", "Quoted", "  spaced  "}, // one pair of quotes is stripped
        {"Swatchery 4", "Single", "x"},
        {"Swatchery 4", "Twice", "\"inner\""}, // only one pair
        {"Swatchery 4", "Half", "\"open"},     // unmatched quote stays
        {"Swatchery 4", "Empty", ""},          // present and empty: not the default
        {"Swatchery 4", "Top", "default"},     // the first section of a name wins
        {"Swatchery 4", "NoEquals", "default"},
        {"Swatchery 4", ";Commented", "default"},
        {"Swatchery 4", "orphan", "default"}, // text before the first section is no section
        {"Other", "Left", "7"},
        {"Missing", "Left", "default"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "default"), c.expected)
            << c.section << " / " << c.key;
}

TEST_F(IniFileTest, MissingFileReadsDefaultsAndWriteCreatesIt)
{
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("S", "K", "d"), "d");
    EXPECT_EQ(ini.ReadInteger("S", "K", 28), 28);
    EXPECT_TRUE(ini.ReadSection("S").empty());
    EXPECT_TRUE(ini.EraseSection("S"));
    EXPECT_FALSE(fs::exists(Path)); // erasing nothing writes nothing
    ASSERT_TRUE(ini.WriteInteger("S", "K", 3));
    EXPECT_EQ(FileBytes(), "[S]\r\nK=3\r\n");
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans)
{
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"12", 12},
        {"-7", -7},
        {"+5", 5},
        {" 42 ", 42},
        {"0x1F", 31},
        {"0X10", 16},
        {"0xFFFFFFFF", -1},
        {"0x7fffffff", 2147483647},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", -99},
        {"0x100000000", -99},
        {"12abc", -99},
        {"", -99},
        {"0x", -99},
        {"0xG", -99},
        {"-0x5", -99},
        {"1.5", -99},
    };
    std::string file = "[N]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += "k" + std::to_string(i) + "=" + cases[i].text + "\n";
    WriteFile(file);
    const TIniFile ini(Path);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(ini.ReadInteger("N", "k" + std::to_string(i), -99), cases[i].expected)
            << '"' << cases[i].text << '"';
    EXPECT_TRUE(ini.ReadBool("N", "k0", false));
    EXPECT_FALSE(ini.ReadBool("N", "k13", false)); // unparsable: the default
    EXPECT_TRUE(ini.ReadBool("N", "absent", true));
}

TEST_F(IniFileTest, WritesTouchOnlyTheirLine)
{
    WriteFile(Sample);
    TIniFile ini(Path);
    ASSERT_TRUE(ini.WriteInteger("SWATCHERY 4", "LEFT", 64));
    ASSERT_TRUE(ini.WriteString("Swatchery 4", "Page", "2"));
    ASSERT_TRUE(ini.WriteString("New", "Key", "v"));

    std::string expected = Sample;
    // The key keeps the spelling the file has; the line loses its odd spacing.
    expected.replace(expected.find("  Left = 120 "), 13, "Left=64");
    // A new key follows the section's last key line, before the blank separator.
    expected.insert(expected.find("Empty=\r\n") + 8, "Page=2\r\n");
    expected += "\r\n[New]\r\nKey=v\r\n";
    EXPECT_EQ(FileBytes(), expected);
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Left", 0), 64);
}

TEST_F(IniFileTest, NewLinesFollowTheFilesLineEnds)
{
    WriteFile("[A]\nx=1"); // LF only, no line end on the last line
    TIniFile ini(Path);
    ASSERT_TRUE(ini.WriteString("A", "y", "2"));
    EXPECT_EQ(FileBytes(), "[A]\nx=1\ny=2\n");
}

TEST_F(IniFileTest, ALoneCarriageReturnAtTheEndIsNoPartOfTheValue)
{
    WriteFile("[A]\nx=1\r"); // found by fuzzing: the value read "1\r" until a write ended the line
    TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    ASSERT_TRUE(ini.WriteString("A", "y", "2"));
    EXPECT_EQ(ini.ReadString("A", "x", ""), "1");
    EXPECT_EQ(ini.ReadString("A", "y", ""), "2");
}

TEST_F(IniFileTest, ValuesRoundTripExactly)
{
    TIniFile ini(Path);
    const char* const values[] = {
        "plain", "  leading",        "trailing  ",      "\"quoted\"",      "'single'", "\"",
        "a=b=c", "C:\\Tex\\a b.jpg", "[not a section]", "; not a comment", ""};
    for (const char* v : values) {
        ASSERT_TRUE(ini.WriteString("Values", "Key", v)) << v;
        EXPECT_EQ(ini.ReadString("Values", "Key", "default"), v);
    }
    EXPECT_EQ(ini.ReadSection("Values"), std::vector<std::string>{"Key"});
}

TEST_F(IniFileTest, RefusedWritesLeaveTheFileAsItWas)
{
    WriteFile(Sample);
    TIniFile ini(Path);
    struct Case {
        const char* name;
        std::string section, key, value;
    };
    const Case cases[] = {
        {"line break in value", "S", "K", "a\r\nb"},
        {"LF in value", "S", "K", "a\nb"},
        {"CR in key", "S", "K\r", "v"},
        {"LF in section", "S\n[Evil]", "K", "v"},
        {"NUL in value", "S", "K", std::string("a\0b", 3)},
        {"= in key", "S", "a=b", "v"},
        {"[ leading key", "S", "[Evil]", "v"},
        {"[ after blanks", "S", "  [Evil]", "v"},
        {"; leading key", "S", ";x", "v"},
        {"empty key", "S", "  ", "v"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(ini.WriteString(c.section, c.key, c.value)) << c.name;
    EXPECT_FALSE(ini.EraseSection("a\nb"));
    EXPECT_EQ(FileBytes(), Sample);
    // A key that merely holds "[" or "]" later on is fine.
    EXPECT_TRUE(ini.WriteString("S", "C:\\a[1].mlb", ""));
    EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>{"C:\\a[1].mlb"});
}

TEST_F(IniFileTest, EraseSectionRemovesEveryCopyAndNothingElse)
{
    WriteFile("top\n[Keep]\na=1\n[Gone]\nb=2\n; its comment\n[keep2]\nc=3\n[GONE]\nd=4\n");
    TIniFile ini(Path);
    ASSERT_TRUE(ini.EraseSection("gone"));
    EXPECT_EQ(FileBytes(), "top\n[Keep]\na=1\n[keep2]\nc=3\n");
    EXPECT_FALSE(ini.SectionExists("Gone"));
    EXPECT_TRUE(ini.ReadSection("Gone").empty());
    ASSERT_TRUE(ini.WriteString("Gone", "e", "5"));
    EXPECT_EQ(ini.ReadSectionValues("Gone"),
              (std::vector<std::pair<std::string, std::string>>{{"e", "5"}}));
}

TEST_F(IniFileTest, ReadSectionListsEachNameOnceInFileOrder)
{
    WriteFile(
        "[Sw4 Material Pages]\nMetals=Page\nwood=Page\nMETALS=Other\nEmpty=\nStone=\"Page\"\n");
    const TIniFile ini(Path);
    EXPECT_EQ(ini.ReadSection("sw4 material pages"),
              (std::vector<std::string>{"Metals", "wood", "Empty", "Stone"}));
    EXPECT_EQ(ini.ReadSectionValues("Sw4 Material Pages"),
              (std::vector<std::pair<std::string, std::string>>{
                  {"Metals", "Page"}, {"wood", "Page"}, {"Empty", ""}, {"Stone", "Page"}}));
}

TEST_F(IniFileTest, KeyNamesStopAtTheLastWholeNameThatFits)
{
    // 100-byte names take 101 bytes each; the list's own terminator takes one more. 162 names
    // use 16363 bytes; a 20-byte name then fits exactly (16384), a 21-byte one would not.
    const std::string base(96, 'k');
    auto fill = [&](std::size_t lastLength) {
        std::string file = "[S]\n";
        for (int i = 0; i < 162; ++i) {
            char num[8];
            std::snprintf(num, sizeof num, "%04d", i);
            file += base + num + "=\n";
        }
        file += std::string(lastLength, 'z') + "=\nafter=\n";
        WriteFile(file);
    };
    const TIniFile ini(Path);
    fill(20);
    std::vector<std::string> names = ini.ReadSection("S");
    ASSERT_EQ(names.size(), 163u);
    EXPECT_EQ(names.back(), std::string(20, 'z'));
    fill(21);
    names = ini.ReadSection("S");
    ASSERT_EQ(names.size(), 162u); // neither a cut name nor the later "after"
    EXPECT_EQ(names.back(), base + "0161");
}

TEST_F(IniFileTest, LongValuesAreCutAt2047)
{
    const std::string longValue(3000, 'v');
    WriteFile("[S]\nK=" + longValue + "\n");
    const TIniFile ini(Path);
    EXPECT_EQ(ini.ReadString("S", "K", ""), longValue.substr(0, 2047));
    EXPECT_EQ(ini.ReadString("S", "absent", longValue), longValue.substr(0, 2047));
}

TEST_F(IniFileTest, RefusedFileSystemWriteThrowsNamingTheFile)
{
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"missing folder", (Dir / "no-such-folder" / "Quorrel.ini").string()},
        {"path is a folder", Dir.string()},
    };
    for (const auto& c : cases) {
        TIniFile ini(c.path);
        try {
            ini.WriteString("S", "K", "v");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ESettingsFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
        EXPECT_EQ(ini.ReadString("S", "K", "d"), "d") << c.name;
    }
    // Nothing but the folder itself remains: no temporary file is left behind.
    EXPECT_TRUE(fs::is_empty(Dir));
}

TEST_F(IniFileTest, WritesReplaceTheFileAndKeepItsMode)
{
    WriteFile("[S]\nK=1\n");
    ::chmod(Path.c_str(), 0600);
    TIniFile ini(Path);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ini.WriteInteger("S", "K" + std::to_string(i), i));
    struct stat st {};
    ASSERT_EQ(::stat(Path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
