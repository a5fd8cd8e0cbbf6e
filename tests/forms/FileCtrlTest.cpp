/*
 * Tests the file list, the folder list and the drive box against a real folder tree that is built
 * before each fixture test and removed after it. The controls are chained: choosing a drive moves
 * the linked folder list, which in turn moves the linked file list, and moving the folder list
 * also updates the drive box. Much of the checking concerns what must stay as it was when a folder
 * cannot be opened, and how often OnChange runs.
 */
#include "FileCtrl.h"

#include "FileUtils.h"
#include "FolderNames.h"

#include <QTest>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A folder tree in the temporary folder:
//   lib/  a.mlb  b.MLB  C.mlb  .x.mlb  note.txt  z.mlb/ (a folder)
//         Alpha/  beta/  .hidden/  sub/deep/
class FileControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs that run at the same time out of each other's tree.
        Root = fs::temp_directory_path() / ("file_ctrl_" + std::to_string(::getpid()));
        Lib = (Root / "lib").string();
        // The folder z.mlb fits the file masks on purpose, to show that folders stay out of the
        // file list. Creating the folders first also creates lib, which the files below need.
        for (const char* folder : {"z.mlb", "Alpha", "beta", ".hidden", "sub/deep"})
            fs::create_directories(Root / "lib" / folder);
        for (const char* file : {"a.mlb", "b.MLB", "C.mlb", ".x.mlb", "note.txt"})
            std::ofstream(Root / "lib" / file) << "x";
    }
    void TearDown() override { fs::remove_all(Root); }
    std::string In(const char* name) const { return FolderChild(Lib, name); }

    fs::path Root;
    std::string Lib;
};

// Gives the last n entries, or the whole list when it is shorter. The folder tests compare only
// the end because the rows above it depend on where the temporary folder lies.
QStringList Tail(const QStringList& items, qsizetype n)
{
    return items.mid(std::max<qsizetype>(0, items.size() - n));
}

TEST_F(FileControls, FileListMaskTable)
{
    // Masks are separated by semicolons and a file is listed if one of them fits; an empty mask
    // lists nothing.
    const std::pair<const char*, QStringList> cases[] = {
        {"*.mlb", {"a.mlb", "b.MLB", "C.mlb"}}, // case folded in matching and sorting
        {"*.MLB", {"a.mlb", "b.MLB", "C.mlb"}},
        {"?.mlb;*.txt", {"a.mlb", "b.MLB", "C.mlb", "note.txt"}},
        {"*", {"a.mlb", "b.MLB", "C.mlb", "note.txt"}}, // no hidden files, no folders
        {"*.bmp", {}},
        {"", {}},
    };
    TFileListBox list(nullptr);
    // The trailing slash is dropped, so Directory() returns the plain path.
    ASSERT_TRUE(list.SetDirectory(Lib + "/"));
    EXPECT_EQ(list.Directory(), Lib);
    for (const auto& [mask, items] : cases) {
        list.SetMask(mask);
        EXPECT_EQ(list.Items(), items) << mask;
        // The Qt property has to give the same list as the method.
        EXPECT_EQ(list.property("Items").toStringList(), items) << mask;
        EXPECT_EQ(list.Files().size(), std::size_t(items.size())) << mask;
    }
}

TEST_F(FileControls, FileListSelectionAndFolderChanges)
{
    TFileListBox list(nullptr);
    list.SetMask("*.mlb");
    ASSERT_TRUE(list.SetDirectory(Lib));
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.FileName(), "");
    list.SetItemIndex(1);
    EXPECT_EQ(list.FileName(), In("b.MLB"));
    EXPECT_EQ(list.property("FileName").toString().toStdString(), In("b.MLB"));
    // There are only three items, so an index out of range clears the selection instead of keeping
    // row 1.
    list.SetItemIndex(7);
    EXPECT_EQ(list.ItemIndex(), -1);

    // A folder that cannot be opened changes nothing.
    for (const std::string& bad : {In("missing"), In("note.txt"), std::string()}) {
        EXPECT_FALSE(list.SetDirectory(bad)) << bad;
        EXPECT_EQ(list.Directory(), Lib) << bad;
        EXPECT_EQ(list.Items().size(), 3) << bad;
    }
    // The folder listed is not read again; Update reads it.
    std::ofstream(Root / "lib" / "d.mlb") << "x";
    // The path resolves to the folder already shown, so the call succeeds without reading it, and
    // d.mlb stays unlisted until Update.
    EXPECT_TRUE(list.SetDirectory(In("sub") + "/.."));
    EXPECT_EQ(list.Items().size(), 3);
    list.Update();
    EXPECT_EQ(Tail(list.Items(), 1), QStringList{"d.mlb"});
}

TEST_F(FileControls, FileListItemRects)
{
    TFileListBox list(nullptr);
    list.SetItemHeight(16);
    // At 16 pixels a row, row 3 would start at 48, below the 40 pixels of the widget.
    list.resize(120, 40); // two rows and a half visible
    ASSERT_TRUE(list.SetDirectory(Lib));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QRect first = list.ItemRect(0);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first.height(), 16);
    EXPECT_EQ(list.ItemRect(1).top(), first.top() + 16);
    EXPECT_TRUE(list.ItemRect(3).isEmpty()); // scrolled out of view
    EXPECT_TRUE(list.ItemRect(-1).isEmpty());
    EXPECT_TRUE(list.ItemRect(9).isEmpty());
    int clicks = 0;
    list.OnClick = [&](QObject*) {
        ++clicks;
        EXPECT_EQ(list.ItemIndex(), 1); // the selection is made when the handler runs
    };
    // ItemRect is relative to the list widget, while the click is sent to the viewport inside its
    // frame, hence the mapping.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.viewport()->mapFrom(&list, list.ItemRect(1).center()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(FileControls, FolderListShowsParentsAndSubFolders)
{
    TDirectoryListBox dirs(nullptr);
    ASSERT_TRUE(dirs.SetDirectory(Lib + "//"));
    EXPECT_EQ(dirs.Directory(), Lib);
    const std::vector<std::string> chain = FolderChain(Lib);
    const QStringList items = dirs.Items();
    // One row for each folder from "/" down to lib, then its four visible subfolders; .hidden is
    // left out.
    ASSERT_EQ(items.size(), qsizetype(chain.size() + 4));
    EXPECT_EQ(items.first(), "/");
    EXPECT_EQ(Tail(items, 5), (QStringList{"lib", "Alpha", "beta", "sub", "z.mlb"}));
    EXPECT_EQ(dirs.ItemIndex(), qsizetype(chain.size()) - 1); // the folder itself
    EXPECT_EQ(dirs.RowFolder(0), "/");
    // The last row is z.mlb, so the one before it is sub. An index past the end gives an empty
    // string, as the next check shows.
    EXPECT_EQ(dirs.RowFolder(int(items.size()) - 2), In("sub"));
    EXPECT_EQ(dirs.RowFolder(int(items.size())), "");
    EXPECT_EQ(dirs.property("Directory").toString().toStdString(), Lib);
}

TEST_F(FileControls, FolderListRefusesWhatItCannotOpenAndReportsOnlyMoves)
{
    TDirectoryListBox dirs(nullptr);
    TFileListBox files(nullptr);
    files.SetMask("*.mlb");
    dirs.SetFileList(&files);
    // Done before OnChange is set, so this first move is not recorded.
    ASSERT_TRUE(dirs.SetDirectory(Lib));
    std::vector<std::string> seen; // the file list's folder when each change ran
    // Records the file list's folder and not the folder list's own, which proves that the linked
    // list has already moved when the handler runs.
    dirs.OnChange = [&](QObject*) { seen.push_back(files.Directory()); };
    const QStringList items = dirs.Items();

    for (const std::string& bad : {In("missing"), In("note.txt"), std::string()}) {
        EXPECT_FALSE(dirs.SetDirectory(bad)) << bad;
        EXPECT_EQ(dirs.Directory(), Lib) << bad;
        EXPECT_EQ(dirs.Items(), items) << bad;
    }
    EXPECT_TRUE(dirs.SetDirectory(Lib + "/"));         // the folder it shows
    EXPECT_TRUE(dirs.SetDirectory(In("sub") + "/..")); // the same in other words
    EXPECT_TRUE(seen.empty());

    EXPECT_TRUE(dirs.SetDirectory(In("sub")));
    EXPECT_EQ(seen, std::vector<std::string>{In("sub")});
    // The folder sub holds only another folder, so the mask finds nothing.
    EXPECT_TRUE(files.Items().isEmpty());
}

TEST_F(FileControls, FolderListMovesByDoubleClickAndEnter)
{
    TDirectoryListBox dirs(nullptr);
    dirs.resize(150, 400);
    ASSERT_TRUE(dirs.SetDirectory(Lib));
    int changes = 0;
    dirs.OnChange = [&](QObject*) { ++changes; };
    dirs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dirs));
    const int sub = int(dirs.Items().indexOf("sub"));
    const QPoint at = dirs.viewport()->mapFrom(&dirs, dirs.ItemRect(sub).center());
    QTest::mouseClick(dirs.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dirs.Directory(), Lib); // a click only selects
    QTest::mouseDClick(dirs.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dirs.Directory(), In("sub"));
    EXPECT_EQ(Tail(dirs.Items(), 2), (QStringList{"sub", "deep"}));

    // Selecting a row does not move the list by itself; the Enter key below does.
    dirs.SetItemIndex(int(dirs.Items().indexOf("lib")));
    QTest::keyClick(&dirs, Qt::Key_Return);
    EXPECT_EQ(dirs.Directory(), Lib);
    // One change for the double click and one for Enter, none for the single click.
    EXPECT_EQ(changes, 2);
}

TEST_F(FileControls, DriveBoxListsOpenableRootsAndFollowsTheFolderList)
{
    TDriveComboBox drives(nullptr);
    const std::string root = Root.string();
    // The same folder with and without a trailing slash gives one entry, and the missing folder is
    // dropped, which leaves three of the five.
    drives.SetRoots({"/", root + "/", In("missing"), root, Lib});
    EXPECT_EQ(drives.Items(),
              (QStringList{"/", QString::fromStdString(root), QString::fromStdString(Lib)}));
    TDirectoryListBox dirs(nullptr);
    ASSERT_TRUE(dirs.SetDirectory(In("sub/deep")));
    drives.SetDirList(&dirs);
    // "/", the test root and lib all contain sub/deep; the deepest of them, at index 2, wins.
    EXPECT_EQ(drives.ItemIndex(), 2); // the root that holds it most closely
    ASSERT_TRUE(dirs.SetDirectory(root));
    EXPECT_EQ(drives.Drive(), root);
    fs::create_directory(Root / "libx"); // begins like the root ".../lib" but is not in it
    ASSERT_TRUE(dirs.SetDirectory(root + "/libx"));
    EXPECT_EQ(drives.ItemIndex(), 1);
    ASSERT_TRUE(dirs.SetDirectory("/"));
    EXPECT_EQ(drives.ItemIndex(), 0);

    int changes = 0;
    dirs.OnChange = [&](QObject*) { ++changes; };
    drives.ChooseDrive(2);
    EXPECT_EQ(dirs.Directory(), Lib);
    EXPECT_EQ(changes, 1);
    // Removes the folder that the list is showing at this moment; choosing another drive has to
    // work all the same.
    fs::remove_all(Root / "lib");
    drives.ChooseDrive(1);
    EXPECT_EQ(dirs.Directory(), root);
    drives.ChooseDrive(2); // gone: the folder list stays, and so does the box
    EXPECT_EQ(dirs.Directory(), root);
    EXPECT_EQ(drives.ItemIndex(), 1);
    // An index beyond the three items is ignored.
    drives.ChooseDrive(5);
    EXPECT_EQ(drives.ItemIndex(), 1);
    // Only the moves to lib and back to the root count; the two refused choices report no change.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(drives.ItemRect(0).isEmpty()); // the list is closed
}

TEST_F(FileControls, DriveBoxItemsCanBeClickedInItsOpenList)
{
    TDriveComboBox drives(nullptr);
    drives.SetRoots({"/", Root.string(), Lib});
    TDirectoryListBox dirs(nullptr);
    drives.SetDirList(&dirs);
    drives.resize(128, 22);
    drives.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&drives));
    // ItemRect is empty while the list is closed, so the popup has to be open before the rectangle
    // is asked for.
    drives.showPopup();
    const QRect item = drives.ItemRect(2);
    ASSERT_FALSE(item.isEmpty());
    QWidget* list = drives.view()->viewport();
    // The open list is a separate window but ItemRect is relative to the box, so the point travels
    // through screen coordinates.
    QTest::mouseClick(list, Qt::LeftButton, {},
                      list->mapFromGlobal(drives.mapToGlobal(item.center())));
    EXPECT_EQ(dirs.Directory(), Lib);
    EXPECT_EQ(drives.ItemIndex(), 2);
}

TEST(DriveBox, DefaultRootsAreTheRootHomeAndProgramFolders)
{
    TDriveComboBox drives(nullptr);
    ASSERT_FALSE(drives.Roots().empty());
    EXPECT_EQ(drives.Roots().front(), "/");
    // Normalized first, because the roots are compared as plain strings.
    const std::string program = NormalizeFolder(ExecutableFolder());
    EXPECT_NE(std::find(drives.Roots().begin(), drives.Roots().end(), program),
              drives.Roots().end());
    // Equal counts mean that no default root was dropped from the items.
    EXPECT_EQ(drives.Items().size(), qsizetype(drives.Roots().size()));
}

} // namespace
