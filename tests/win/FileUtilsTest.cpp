/*
 * Checks path splitting, trailing delimiters, file attribute queries and the lookup of the running
 * program's own path. The string checks run from tables of input and expected output. The
 * attribute checks share a fixture that builds a small folder tree under the temporary folder
 * before each test and removes it afterwards. The last test feeds the program's path through the
 * splitting and existence helpers.
 */
#include "FileUtils.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

struct PathCase {
    const char* Path;
    const char* FileName;
    const char* Folder;
};

TEST(PathHelpers, FileNameAndFolderParts)
{
    // The folder part keeps its delimiter, be it a slash, a backslash or a drive colon, so folder
    // plus name gives back the path: "C:wood.bmp" splits into "C:" and "wood.bmp".
    const PathCase cases[] = {
        {"C:\\old\\wood.bmp", "wood.bmp", "C:\\old\\"},
        {"/home/u/wood.bmp", "wood.bmp", "/home/u/"},
        {"maps\\sub/wood.bmp", "wood.bmp", "maps\\sub/"},
        {"C:wood.bmp", "wood.bmp", "C:"},
        {"wood.bmp", "wood.bmp", ""},
        {"C:\\old\\", "", "C:\\old\\"},
        {"", "", ""},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(ExtractFileName(c.Path), c.FileName) << c.Path;
        EXPECT_EQ(ExtractFilePath(c.Path), c.Folder) << c.Path;
    }
}

TEST(PathHelpers, TrailingDelimiter)
{
    const std::pair<const char*, const char*> include[] = {
        {"/host", "/host/"}, {"/host/", "/host/"}, {"C:\\host\\", "C:\\host\\"}, {"", ""}};
    for (const auto& [in, out] : include)
        EXPECT_EQ(IncludeTrailingPathDelimiter(in), out) << in;
    // A lone "/" must survive, because stripping it would turn the root into an empty path.
    const std::pair<const char*, const char*> exclude[] = {
        {"/host/", "/host"}, {"/host", "/host"}, {"C:\\host\\", "C:\\host"}, {"/", "/"}, {"", ""}};
    for (const auto& [in, out] : exclude)
        EXPECT_EQ(ExcludeTrailingPathDelimiter(in), out) << in;
}

class FileAttributes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs at the same time out of each other's folders.
        Dir = fs::temp_directory_path() / ("win_tests_" + std::to_string(::getpid()));
        fs::create_directories(Dir / "folder");
        std::ofstream(Dir / "file.txt") << "x";
        std::ofstream(Dir / ".hidden") << "x";
        std::ofstream(Dir / "locked.txt") << "x";
        fs::permissions(Dir / "locked.txt", fs::perms::owner_read);
    }
    // Deleting needs write permission on the folder, not on the file, so the read-only locked.txt
    // does not stop the removal.
    void TearDown() override { fs::remove_all(Dir); }
    std::string At(const char* name) const { return (Dir / name).string(); }
    fs::path Dir;
};

TEST_F(FileAttributes, ExistenceTellsFilesFromFolders)
{
    EXPECT_TRUE(FileExists(At("file.txt")));
    EXPECT_FALSE(FileExists(At("folder")));
    EXPECT_FALSE(FileExists(At("missing.txt")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(DirectoryExists(At("folder")));
    EXPECT_TRUE(DirectoryExists(At("folder") + "/"));
    EXPECT_FALSE(DirectoryExists(At("file.txt")));
    EXPECT_FALSE(DirectoryExists(""));
}

TEST_F(FileAttributes, AttributeBits)
{
    EXPECT_EQ(FileGetAttr(At("file.txt")), faArchive);
    EXPECT_EQ(FileGetAttr(At("folder")), faDirectory);
    EXPECT_EQ(FileGetAttr(At(".hidden")), faArchive | faHidden);
    // -1 has every bit set, so callers must compare with it before testing single bits; a missing
    // file would otherwise look like a folder.
    EXPECT_EQ(FileGetAttr(At("missing.txt")), -1);
    EXPECT_EQ(FileGetAttr(At("locked.txt")), faArchive | faReadOnly);
}

TEST(ExecutablePath, IsThisTestProgram)
{
    const std::string exe = ExecutablePath();
    EXPECT_EQ(ExtractFileName(exe), "win_tests");
    EXPECT_TRUE(FileExists(exe));
    // Holds only while the test program is built under the name win_tests.
    EXPECT_EQ(ExecutableFolder() + "win_tests", exe);
    EXPECT_EQ(ExecutableFolder().back(), '/');
}

} // namespace
