// Listing a folder with the thumbnail mask: case-insensitive matching and order, hidden files and
// folders left out.
#include "FileFind.h"
#include "PGThumbs.h"

#include "ThumbFixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(FileMask, MatchesPatternsWithoutRegardToCase)
{
    // A semicolon separates patterns, and empty pieces between them do no harm. The last name
    // cannot match because it ends in b, but a matcher that retries every star recursively would
    // need an enormous number of attempts to find that out.
    const struct {
        const char* name;
        const char* mask;
        bool matches;
    } cases[] = {
        {"photo.jpg", "*.JPG", true},
        {"PHOTO.JPEG", "*.jpeg", true},
        {"photo.jpeg", "*.JPG", false},
        {"photo.jpg.txt", "*.JPG", false},
        {"a.tif", "*.TIF;*.TIFF", true},
        {"a.tiff", "*.TIF;*.TIFF", true},
        {"noext", "*.BMP", false},
        {"x.b", "?.?", true},
        {"ab.b", "?.?", false},
        {"a.bmp", ";;*.bmp;", true},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*a*c", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

TEST(FindFiles, ListsImageFilesSortedWithoutHiddenOnes)
{
    TempFolder folder;
    for (const char* name : {"b.PNG", "A.jpg", "c.txt", ".hidden.png", "a2.Tif", "Z.pcx", "m.JPEG"})
        folder.Write(name, {1, 2, 3});
    // Its name fits the mask, so only the check for a folder can keep it out.
    std::filesystem::create_directory(folder.Path / "dir.png");
    // Byte order would put Z.pcx before a2.Tif; ignoring case puts it last.
    EXPECT_EQ(FindFiles(folder.Path.string(), ThumbFileMask),
              (std::vector<std::string>{"A.jpg", "a2.Tif", "b.PNG", "m.JPEG", "Z.pcx"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(FindFiles(folder.File("missing"), ThumbFileMask).empty());
}

} // namespace
