/*
 * Checks how folder names are brought to one normal form and what is built on it: comparing two
 * folders, splitting a path into its chain of parents, naming and joining, and listing or opening
 * real folders. The name tests work from strings, with the current folder as the base of relative
 * ones. The listing tests use a fixture that creates a folder tree for each test and deletes it
 * afterwards.
 */
#include "FolderNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(FolderNames, NormalFormTable)
{
    // Going up from the root stays at the root, so surplus ".." parts vanish: "/home/ann/../../.."
    // uses up both names and has one step left over, which gives "/".
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"//", "/"},
        {"/home/ann", "/home/ann"},
        {"/home/ann/", "/home/ann"},
        {"/home//ann///", "/home/ann"},
        {"/home/./ann/.", "/home/ann"},
        {"/home/ann/..", "/home"},
        {"/home/ann/../../..", "/"},
        {"/..", "/"},
        {"/home/../etc/./x/../y", "/etc/y"},
        {"/Home/Ann", "/Home/Ann"},    // case is kept
        {"/maps\\old/", "/maps\\old"}, // a backslash is part of a name
        {"/a/...", "/a/..."},          // three dots are a name
        {"/a/.hidden/", "/a/.hidden"},
        {"", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(NormalizeFolder(in), out) << in;
}

TEST(FolderNames, RelativeStringsStartAtTheCurrentFolder)
{
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(NormalizeFolder("."), cwd);
    // At the root the current folder already ends in a slash, so adding "/sub" to it would expect
    // "//sub".
    EXPECT_EQ(NormalizeFolder("sub/"), cwd == "/" ? "/sub" : cwd + "/sub");
    // This also holds at the root, because the parent_path of "/" is "/" itself.
    EXPECT_EQ(NormalizeFolder(".."), fs::current_path().parent_path().string());
}

TEST(FolderNames, SameFolderComparesNormalFormsExactly)
{
    struct Case {
        const char* A;
        const char* B;
        bool Same;
    };
    const Case cases[] = {
        {"/home/ann", "/home/ann/", true},
        {"/home/ann", "/home//ann", true},
        {"/home/ann", "/home/ann/x/..", true},
        {"/", "//", true},
        {"/home/ann", "/home/Ann", false}, // two folders on a case-telling file system
        {"/home/ann", "/home/ann2", false},
        {"/home/ann", "", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameFolder(c.A, c.B), c.Same) << c.A << " | " << c.B;
        // The swapped call checks that the order of the two arguments makes no difference.
        EXPECT_EQ(SameFolder(c.B, c.A), c.Same) << c.B << " | " << c.A;
    }
}

TEST(FolderNames, ChainDisplayNamesAndChildren)
{
    EXPECT_EQ(FolderChain("/home/ann/"), (std::vector<std::string>{"/", "/home", "/home/ann"}));
    EXPECT_EQ(FolderChain("/"), (std::vector<std::string>{"/"}));
    EXPECT_TRUE(FolderChain("").empty());
    EXPECT_EQ(FolderDisplayName("/home/ann"), "ann");
    EXPECT_EQ(FolderDisplayName("/"), "/");
    EXPECT_EQ(FolderChild("/", "x"), "/x");
    EXPECT_EQ(FolderChild("/a", "x"), "/a/x");
    // A trailing slash on the parent must not lead to a doubled one in the result.
    EXPECT_EQ(FolderChild("/a/", "x"), "/a/x");
}

class FolderListing : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("folder_names_" + std::to_string(::getpid()));
        for (const char* name : {"beta", "Alpha", "alpha2", ".git", "Zeta"})
            fs::create_directories(Dir / name);
        std::ofstream(Dir / "file.txt") << "x";
        // The link points to a folder, so it has to be listed and opened like one.
        fs::create_directory_symlink(Dir / "beta", Dir / "link");
    }
    void TearDown() override
    {
        // A test may have taken all rights from beta. Without giving them back, remove_all could
        // not read that folder and the clean-up would fail for an ordinary user.
        fs::permissions(Dir / "beta", fs::perms::owner_all);
        fs::remove_all(Dir);
    }
    std::string At(const char* name) const { return (Dir / name).string(); }
    fs::path Dir;
};

TEST_F(FolderListing, SubFoldersSortedWithoutHiddenOnesOrFiles)
{
    // The order ignores case: by byte values "Zeta" would come before "alpha2", since capitals
    // sort ahead of small letters.
    EXPECT_EQ(FindSubFolders(Dir.string()),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "link", "Zeta"}));
    EXPECT_TRUE(FindSubFolders(At("file.txt")).empty());
    EXPECT_TRUE(FindSubFolders(At("missing")).empty());
    EXPECT_TRUE(FindSubFolders("").empty());
}

TEST_F(FolderListing, OnlyReadableFoldersOpen)
{
    EXPECT_TRUE(CanOpenFolder(Dir.string()));
    EXPECT_TRUE(CanOpenFolder(At("link")));
    EXPECT_FALSE(CanOpenFolder(At("file.txt")));
    EXPECT_FALSE(CanOpenFolder(At("missing")));
    EXPECT_FALSE(CanOpenFolder(""));
    // Done last in this test, since the rights come back only in TearDown.
    fs::permissions(Dir / "beta", fs::perms::none);
    if (::geteuid() != 0) { // the superuser reads every folder
        EXPECT_FALSE(CanOpenFolder(At("beta")));
    }
}

} // namespace
