/*
 * Checks the shell's small helpers: path clean-up and lookup, list bounds, the loading mark on a
 * form, and docking a form into another widget. The path lookup runs against real files in the
 * fixture's temporary folder, and docking against real Qt widgets.
 */
#include "ShellFixture.h"

#include <fstream>
#include <vector>

namespace {

TEST(Helpers, StripTrailingBackslash)
{
    // At most one separator is removed, so two trailing backslashes leave one. A lone separator
    // stays, which keeps a root from becoming an empty path.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Host\\", "C:\\Host"},
        {"C:\\Host", "C:\\Host"},
        {"a\\\\", "a\\"},
        {"", ""},
        {"\\", "\\"},
        {"/tmp/x/", "/tmp/x"},
        {"/", "/"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripTrailingBackslash(in), out) << '"' << in << '"';
}

TEST_F(ShellTest, PathExistsForFilesAndFolders)
{
    std::ofstream(Dir / "file.mlb") << "x";
    const std::string dir = Dir.string();
    EXPECT_TRUE(PathExists(dir));
    EXPECT_TRUE(PathExists(dir + "/"));
    EXPECT_TRUE(PathExists(dir + "/file.mlb"));
    EXPECT_TRUE(PathExists("/"));
    EXPECT_FALSE(PathExists(dir + "/missing"));
    EXPECT_FALSE(PathExists(""));
}

TEST(Helpers, IndexInRangeAndLoading)
{
    const std::vector<std::string> list{"a", "b"};
    for (const auto& [index, inside] :
         std::vector<std::pair<int, bool>>{{-1, false}, {0, true}, {1, true}, {2, false}})
        EXPECT_EQ(IndexInRange(index, list), inside) << index;
    EXPECT_FALSE(IndexInRange(0, std::vector<int>{}));

    TForm form;
    EXPECT_FALSE(IsLoading(&form));
    SetLoading(&form);
    EXPECT_TRUE(IsLoading(&form));
    // The mark lives in the form's Tag with the value 1; another nonzero Tag, such as 2 below,
    // does not count as loading.
    EXPECT_EQ(form.Tag(), 1);
    ClearLoading(&form);
    EXPECT_FALSE(IsLoading(&form));
    form.SetTag(2);
    EXPECT_FALSE(IsLoading(&form));
}

TEST(Helpers, DockFormMakesABorderlessFilledChild)
{
    QWidget sheet;
    sheet.resize(200, 150);
    sheet.show();
    auto* page = new TForm; // a top-level window until docked
    EXPECT_EQ(DockForm(page, &sheet, TAlign::Client), page);
    EXPECT_FALSE(page->isWindow());
    EXPECT_EQ(page->parentWidget(), &sheet);
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->geometry(), QRect(0, 0, 200, 150));
    // The docked page follows its parent without a second DockForm call.
    sheet.resize(220, 100);
    EXPECT_EQ(page->geometry(), QRect(0, 0, 220, 100));
}

} // namespace
