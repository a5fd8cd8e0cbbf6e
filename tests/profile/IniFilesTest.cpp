#include "IniFiles.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    void TearDown() override
    {
        ::chmod(Dir.c_str(), 0755); // a test may have left it read-only
        fs::remove_all(Dir);
    }

    void WriteFile(const std::string& bytes) const
    {
        std::ofstream(Path, std::ios::binary) << bytes;
    }
    std::string FileBytes() const { return BytesOf(Path); }
    static std::string BytesOf(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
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

namespace {

TEST_F(IniFileTest, ALoneCarriageReturnEndsALine)
{
    struct Case {
        const char* name;
        std::string file, expected; // after writing x=3 in [A]
    };
    const Case cases[] = {
        {"lines ending in CR", "[A]\rx=1\ry=2\r", "[A]\rx=3\ry=2\r"},
        {"a stray CR inside a line", "[A]\r\nx=1\ry=2\r\n", "[A]\r\nx=3\ry=2\r\n"},
        {"all three line ends", "; c\r[A]\nx=1\r\ny=2", "; c\r[A]\nx=3\r\ny=2"},
    };
    for (const Case& c : cases) {
        WriteFile(c.file);
        TIniFile ini(Path);
        EXPECT_EQ(ini.ReadString("A", "x", "default"), "1") << c.name;
        EXPECT_EQ(ini.ReadString("A", "y", "default"), "2") << c.name;
        ASSERT_TRUE(ini.WriteString("A", "x", "3"));
        EXPECT_EQ(FileBytes(), c.expected) << c.name;
    }
    WriteFile("[A]\rx=1");
    TIniFile ini(Path);
    ASSERT_TRUE(ini.WriteString("A", "y", "2")); // new lines take the file's first line end
    EXPECT_EQ(FileBytes(), "[A]\rx=1\ry=2\r");
}

// Modes and owners as the caller sees them.
struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

std::string WriteOnce(const std::string& path)
{
    try {
        TIniFile(path).WriteString("S", "K", "new");
        return "written";
    } catch (const ESettingsFileError& e) {
        return std::string("refused: ") + e.what();
    }
}

TEST_F(IniFileTest, AReadOnlyFileIsRefusedWhoeverWrites)
{
    // No write permission bit is the read-only attribute: it holds even for root, whom the
    // permission bits themselves never stop.
    WriteFile("[S]\nK=old\n");
    ::chmod(Path.c_str(), 0444);
    EXPECT_EQ(WriteOnce(Path), "refused: Unable to write to " + Path);
    EXPECT_EQ(FileBytes(), "[S]\nK=old\n");
    EXPECT_EQ(StatOf(Path).st_mode & 0777, 0444u);
    EXPECT_EQ(TIniFile(Path).ReadString("S", "K", ""), "old");
}

constexpr uid_t Nobody = 65534;

// Runs fn as a user without privileges: as root, in a child process that drops to "nobody"
// (root's writes pass every permission check). Returns what fn returns.
std::string AsUnprivileged(const std::function<std::string()>& fn)
{
    if (::geteuid() != 0)
        return fn();
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string result =
            ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0 ? fn() : "cannot drop privileges";
        (void)!::write(channel[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

TEST_F(IniFileTest, TheFilesOwnRightsDecideAndTheOwnerStays)
{
    const struct {
        const char* name;
        mode_t folderMode;
        int fileMode; // -1: no file
        bool written;
    } cases[] = {
        {"writable file in a read-only folder: written in place", 0555, 0666, true},
        {"another owner's file writable by all: written, owner kept", 0777, 0666, true},
        {"a file the caller may not write", 0777, 0644, false},
        {"no file in a read-only folder", 0555, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(Dir.c_str(), 0755);
        fs::remove(Path);
        if (c.fileMode >= 0) {
            WriteFile("[S]\nK=old\n");
            ::chmod(Path.c_str(), static_cast<mode_t>(c.fileMode));
        }
        ::chmod(Dir.c_str(), c.folderMode);
        const uid_t owner = ::geteuid();
        const std::string result = AsUnprivileged([&] { return WriteOnce(Path); });
        if (c.written) {
            EXPECT_EQ(result, "written");
            EXPECT_EQ(FileBytes(), "[S]\nK=new\n");
            EXPECT_EQ(StatOf(Path).st_uid, owner);
            EXPECT_EQ(StatOf(Path).st_mode & 0777, static_cast<mode_t>(c.fileMode));
        } else {
            EXPECT_EQ(result, "refused: Unable to write to " + Path);
            EXPECT_EQ(fs::exists(Path) ? FileBytes() : "none",
                      c.fileMode >= 0 ? "[S]\nK=old\n" : "none");
        }
        int entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir))
            ++entries;
        EXPECT_EQ(entries, c.fileMode >= 0 ? 1 : 0); // no temporary file left
    }
}

TEST_F(IniFileTest, RootKeepsTheOwnerOfAFileItReplaces)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the file another owner";
    WriteFile("[S]\nK=old\n");
    ASSERT_EQ(::chown(Path.c_str(), Nobody, Nobody), 0);
    ::chmod(Path.c_str(), 0640);
    EXPECT_EQ(WriteOnce(Path), "written");
    EXPECT_EQ(FileBytes(), "[S]\nK=new\n");
    const struct stat st = StatOf(Path);
    EXPECT_EQ(st.st_uid, Nobody);
    EXPECT_EQ(st.st_gid, Nobody);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniFileTest, WritesGoThroughLinksToTheirTarget)
{
    fs::create_directories(Dir / "real");
    const fs::path target = Dir / "real" / "settings.ini";
    std::ofstream(target, std::ios::binary) << "[S]\nK=old\n";
    fs::create_symlink("hop", Path);                      // relative, to another link
    fs::create_symlink("real/settings.ini", Dir / "hop"); // relative to the link's folder
    EXPECT_EQ(TIniFile(Path).ReadString("S", "K", ""), "old");
    EXPECT_EQ(WriteOnce(Path), "written");
    EXPECT_TRUE(fs::is_symlink(Path));
    EXPECT_TRUE(fs::is_symlink(Dir / "hop"));
    EXPECT_EQ(BytesOf(target), "[S]\nK=new\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir / "real"), fs::directory_iterator()), 1);

    // A link to a file that does not exist yet creates it; links in a loop are refused.
    fs::remove(target);
    EXPECT_EQ(WriteOnce(Path), "written");
    EXPECT_EQ(BytesOf(target), "[S]\r\nK=new\r\n");
    fs::remove(Dir / "hop");
    fs::create_symlink("Quorrel.ini", Dir / "hop");
    EXPECT_EQ(WriteOnce(Path), "refused: Unable to write to " + Path);
    EXPECT_TRUE(fs::is_symlink(Path));
}

TEST_F(IniFileTest, AFileWithOtherNamesIsWrittenInPlace)
{
    WriteFile("[S]\nK=old\n");
    const fs::path other = Dir / "other-name.ini";
    fs::create_hard_link(Path, other);
    EXPECT_EQ(WriteOnce(Path), "written");
    EXPECT_EQ(BytesOf(other), "[S]\nK=new\n");
    EXPECT_EQ(fs::hard_link_count(Path), 2u);
}

// Runs fn; should it wait on the pipe at path for more than a moment, a watchdog opens the
// pipe's other end to release it. True when fn never needed that.
bool RunsWithoutWaitingOn(const std::string& path, const std::function<void()>& fn)
{
    std::mutex lock;
    std::condition_variable finished;
    bool done = false, released = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(lock);
        while (!finished.wait_for(hold, std::chrono::seconds(2), [&] { return done; })) {
            const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK); // both ends: never waits
            if (fd >= 0)
                ::close(fd);
            released = true;
        }
    });
    fn();
    {
        const std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    return !released;
}

TEST_F(IniFileTest, APipeNamedLikeTheFileIsNeverOpened)
{
    ASSERT_EQ(::mkfifo(Path.c_str(), 0666), 0);
    TIniFile ini(Path);
    EXPECT_TRUE(RunsWithoutWaitingOn(Path, [&] {
        EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
        EXPECT_TRUE(ini.ReadSection("S").empty());
        EXPECT_EQ(WriteOnce(Path), "refused: Unable to write to " + Path);
    }));
    EXPECT_TRUE(S_ISFIFO(StatOf(Path).st_mode));
}

// Gives the file at path the modification time (to the nanosecond) of the file at from.
void CopyModificationTime(const std::string& from, const std::string& path)
{
    const struct stat source = StatOf(from);
    const timespec times[2] = {source.st_atim, source.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Rewrites the file in place with bytes of the same length and gives it back its modification
// time: to the file system's eye it has not changed.
void RewriteUnseen(const std::string& path, const std::string& bytes)
{
    const std::string saved = path + ".time";
    std::ofstream(saved) << "";
    CopyModificationTime(path, saved);
    std::ofstream(path, std::ios::binary | std::ios::in | std::ios::out) << bytes;
    CopyModificationTime(saved, path);
    fs::remove(saved);
}

TEST_F(IniFileTest, TheFileIsReadAgainOnlyWhenItChanged)
{
    WriteFile("[S]\nK=1\n");
    EXPECT_EQ(TIniFile(Path).ReadString("S", "K", ""), "1");
    RewriteUnseen(Path, "[S]\nK=2\n");
    const TIniFile other(Path); // the parsed file outlives the object that read it
    EXPECT_EQ(other.ReadString("S", "K", ""), "1");

    const std::function<void()> changes[] = {
        [&] { // the modification time, by one nanosecond
            RewriteUnseen(Path, "[S]\nK=3\n");
            fs::last_write_time(Path, fs::last_write_time(Path) + std::chrono::nanoseconds(1));
        },
        [&] { WriteFile("[S]\nK=44\n"); }, // the size
        [&] { // the file index: another file of the same size and time put in its place
            std::ofstream(Path + ".new", std::ios::binary) << "[S]\nK=55\n";
            CopyModificationTime(Path, Path + ".new");
            fs::rename(Path + ".new", Path);
        },
        [&] { fs::remove(Path); },
    };
    const char* const expected[] = {"3", "44", "55", "none"};
    for (std::size_t i = 0; i < std::size(changes); ++i) {
        changes[i]();
        EXPECT_EQ(other.ReadString("S", "K", "none"), expected[i]) << "change " << i;
    }
    // A write starts from the file as it is on disk, not from what was read before.
    WriteFile("[S]\nK=6\nJ=7\n");
    TIniFile writer(Path);
    ASSERT_TRUE(writer.WriteString("S", "K", "8"));
    EXPECT_EQ(FileBytes(), "[S]\nK=8\nJ=7\n");
}

} // namespace
