// The material pages in the main window over a fresh simulated host: the explorer's check boxes
// and the current page, the stack of library panels, zoom, the page editor and the settings.
#include "MatLibsView.h"

#include "ComCtrls.h"
#include "FileCtrl.h"
#include "FolderNames.h"
#include "HostChecks.h"
#include "IniFiles.h"
#include "LibView.h"
#include "ListBox.h"
#include "MlbWriter.h"
#include "PageEdit.h"
#include "SampleLibraries.h"
#include "ScrollBox.h"
#include "StdCtrls.h"
#include "SurfaceTool.h"
#include "TreeView.h"
#include "TsxMain.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A library of count entries, each with a material and a 32 x 32 swatch.
void WriteLibrary(const fs::path& path, int count)
{
    TMlbWriter w;
    // 32 * 32 pixels of 4 bytes give 4096 bytes, all set to 200; the same buffer serves as the
    // swatch of each entry.
    const std::vector<std::uint8_t> pixels(32 * 32 * 4, 200);
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
        // An entry takes three ids in a row, so none repeats: i = 0 uses 1, 2 and 3, i = 1 uses 4,
        // 5 and 6. The material and the swatch carry the entry's id in their fifth field, which
        // ties them to it.
        const std::uint32_t id = 1 + 3 * i;
        w.Chunk({"MLbE", 0, 0, id, id, {}}, EntryData("entry " + std::to_string(i)));
        w.Chunk({"Mat1", 0, 0, id + 1, id, {}}, MaterialData(TMaterialData{}));
        w.Chunk({"CImg", 0, 0, id + 2, id, {}}, SwatchData(32, 32, pixels));
    }
    w.EndMarker();
    w.SaveToFile(path.string());
}

// Gives each test its own folder tree and settings file. A test opens the window, drives its
// controls and handlers, closes it to get the settings written, then reads the file or opens the
// window again to see what came back.
class MatPagesTest : public THostTest {
protected:
    void SetUp() override
    {
        THostTest::SetUp();
        ModuleLoad();
        Dir = fs::temp_directory_path() /
              ("matpages-" + std::to_string(::getpid()) + "-" +
               testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a run that broke off may have left a folder of this name; its
        // settings file would spoil the tests that expect a first start.
        fs::remove_all(Dir);
        fs::create_directories(Dir / "libs");
        fs::create_directories(Dir / "other");
        // Set before any Open(), so that the window and Ini() use the same settings file. The
        // slash at the end is needed because Ini() appends the file name directly.
        PluginDir = Dir.string() + "/";
        Libs = (Dir / "libs").string();
        Other = (Dir / "other").string();
    }

    void TearDown() override
    {
        // Closing comes first because it saves the settings into Dir, which the next line removes.
        Close();
        fs::remove_all(Dir);
        THostTest::TearDown();
    }

    // The reference is to the global form and dies with Close(), which is why tests that reopen
    // the window bind the result to a new name.
    TMatLibsViewForm& Open()
    {
        EXPECT_EQ(tsxOnLeftClick(), 0);
        return *MatLibsViewForm;
    }
    // Destroying the main window saves the settings.
    void Close()
    {
        // Tests that call Close() themselves reach this a second time from TearDown(), so the
        // pointer has to be null once the window is gone; delete on null does nothing.
        delete TsxMainForm;
        // No event loop runs between the steps of a test, so objects handed to deleteLater() would
        // linger into the next Open() unless their deletion is forced here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TIniFile Ini() const { return TIniFile(PluginDir + "Quorrel.ini"); }

    static void GoTo(TMatLibsViewForm& view, const std::string& folder)
    {
        // A failed ASSERT in a helper returns from the helper only; the test itself goes on with
        // the folder shown before.
        ASSERT_TRUE(view.DirectoryListBox->SetDirectory(folder));
    }
    static int Row(TMatLibsViewForm& view, const QString& caption)
    {
        // Gives -1 when the folder shown has no such row; SetCheck() stops on that before it
        // touches the list.
        return static_cast<int>(view.FileListView->Items().indexOf(caption));
    }
    // As a click on a row's check box does it.
    static void SetCheck(TMatLibsViewForm& view, const QString& caption, bool checked)
    {
        const int row = Row(view, caption);
        ASSERT_GE(row, 0) << caption.toStdString();
        view.FileListView->SetChecked(row, checked);
        // The handler is called by hand once the check is set, so that it finds the new state and
        // can bring the page and the panels in line with it.
        view.FileListViewClick(view.FileListView);
    }
    // The libraries of the visible panels, from the top of the stack down.
    static std::vector<std::string> Stack(const TMatLibsViewForm& view)
    {
        // Panels also holds hidden ones kept for reuse, hence the filter. isVisibleTo() asks about
        // the panel relative to the scroll box, so the answer holds even while the main window
        // itself is not on screen.
        std::vector<const TLibViewForm*> shown;
        for (const TLibViewForm* panel : view.Panels)
            if (panel->isVisibleTo(view.ScrollBox))
                shown.push_back(panel);
        // The index in Panels says nothing certain about the place on screen, so the order is
        // taken from the vertical position.
        std::sort(shown.begin(), shown.end(),
                  [](auto* a, auto* b) { return a->geometry().y() < b->geometry().y(); });
        // Only file names are returned; libraries of the same name in two folders would look alike
        // here, so tests that care about the folder compare Paths() instead.
        std::vector<std::string> paths;
        for (const TLibViewForm* panel : shown)
            paths.push_back(fs::path(panel->LibraryPath).filename().string());
        return paths;
    }
    std::string InLibs(const char* name) const { return FolderChild(Libs, name); }

    // Runs the page editor with answers: edit acts in the page editor, name (when given)
    // answers the name dialog.
    void EditPagesWith(TMatLibsViewForm& view, std::function<void(TPageEditForm&)> edit,
                       std::function<int(TNameEditForm&)> name = {})
    {
        // The answers must be queued before the click, because the dialogs are modal. The name
        // dialog opens from inside edit, while the page editor is still up, so its answer cannot
        // be added later.
        TModalAnswerScope answers("PageEditForm", [edit](TForm& form) {
            edit(static_cast<TPageEditForm&>(form));
            return int(mrOk);
        });
        if (name)
            answers.Then("NameEditForm",
                         [name](TForm& form) { return name(static_cast<TNameEditForm&>(form)); });
        view.EditTabsClick(nullptr);
        // An answer left over means that a dialog never opened, for example because edit pressed a
        // disabled button.
        EXPECT_EQ(answers.Remaining(), 0);
    }
    static std::function<int(TNameEditForm&)> Named(const QString& text)
    {
        // The text is captured by copy, since the returned function runs long after the argument
        // of Named() is gone.
        return [text](TNameEditForm& dialog) {
            dialog.NameEdit->SetText(text);
            dialog.BitBtn3->click();
            return int(mrOk);
        };
    }
    static void SelectRows(TPageEditForm& editor, std::initializer_list<int> rows)
    {
        // Starts from an empty selection so that exactly the given rows end up selected. The
        // handler is then called by hand to let the Edit and Delete buttons follow the selection.
        editor.ListBox->clearSelection();
        for (int row : rows)
            editor.ListBox->SetSelected(row, true);
        editor.ListBoxClick(editor.ListBox);
    }

    fs::path Dir;
    std::string Libs, Other;
};

TEST_F(MatPagesTest, FirstStartCheckingStacksSortedAndSettingsComeBack)
{
    WriteLibrary(Dir / "libs" / "b.mlb", 3);
    WriteLibrary(Dir / "libs" / "A.mlb", 2);
    TMatLibsViewForm& view = Open();
    EXPECT_EQ(view.MatTabControl->Tabs(), QStringList{"Default"});
    EXPECT_EQ(view.DirectoryListBox->Directory(), NormalizeFolder(PluginDir));
    EXPECT_TRUE(view.Panels.empty());
    EXPECT_EQ(view.ScrollBox->Color(), QColor(128, 128, 128));

    GoTo(view, Libs);
    EXPECT_EQ(view.FileListView->Items(), (QStringList{"A.mlb", "b.mlb"}));
    EXPECT_EQ(view.FileListView->CheckedList(), (QVariantList{false, false}));
    // Checked in the reverse of the expected order, so the sorted stack below cannot simply be the
    // order of the clicks.
    SetCheck(view, "b.mlb", true);
    SetCheck(view, "A.mlb", true);
    EXPECT_EQ(Stack(view), (std::vector<std::string>{"A.mlb", "b.mlb"}));
    EXPECT_EQ(view.CurrentPage->Paths(), (std::vector{InLibs("A.mlb"), InLibs("b.mlb")}));
    TsxMainForm->MatZoomIn->click();
    // One zoom step adds 14 to the starting size of 28.
    EXPECT_EQ(view.SwatchSize, 42);

    Close();
    const TIniFile ini = Ini();
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "MatSize", 0), 42);
    EXPECT_EQ(ini.ReadString("Swatchery 4", "MatDir", ""), Libs);
    // One section lists the pages by name, and a further section per page, "Sw4 " plus the name,
    // has the library paths as its keys.
    EXPECT_EQ(ini.ReadSectionValues("Sw4 Material Pages"),
              (std::vector<std::pair<std::string, std::string>>{{"Default", "Page"}}));
    EXPECT_EQ(ini.ReadSection("Sw4 Default"), (std::vector{InLibs("A.mlb"), InLibs("b.mlb")}));

    TMatLibsViewForm& again = Open();
    EXPECT_EQ(again.SwatchSize, 42);
    EXPECT_EQ(again.DirectoryListBox->Directory(), Libs);
    EXPECT_EQ(again.FileListView->CheckedList(), (QVariantList{true, true}));
    EXPECT_EQ(Stack(again), (std::vector<std::string>{"A.mlb", "b.mlb"}));
    for (const TLibViewForm* panel : again.Panels)
        EXPECT_EQ(panel->SwatchSize, 42);
}

TEST_F(MatPagesTest, APageHoldsLibrariesOfTwoFoldersAndClosingAPanelUnchecksItsRow)
{
    WriteLibrary(Dir / "libs" / "a.mlb", 1);
    WriteLibrary(Dir / "other" / "c.mlb", 1);
    TMatLibsViewForm& view = Open();
    GoTo(view, Libs);
    SetCheck(view, "a.mlb", true);
    GoTo(view, Other);
    // The check boxes describe the folder shown, not the whole page: a.mlb is still on the page,
    // but c.mlb is not yet.
    EXPECT_EQ(view.FileListView->CheckedList(), QVariantList{false});
    SetCheck(view, "c.mlb", true);
    GoTo(view, Libs);
    EXPECT_EQ(view.FileListView->CheckedList(), QVariantList{true});
    EXPECT_EQ(Stack(view), (std::vector<std::string>{"a.mlb", "c.mlb"}));

    // The "x" of the panel of a.mlb.
    const auto panel = std::find_if(view.Panels.begin(), view.Panels.end(), [&](auto* p) {
        return p->LibraryPath == InLibs("a.mlb");
    });
    ASSERT_NE(panel, view.Panels.end());
    (*panel)->CloseButton->click();
    EXPECT_EQ(view.FileListView->CheckedList(), QVariantList{false});
    EXPECT_EQ(Stack(view), (std::vector<std::string>{"c.mlb"}));
    EXPECT_EQ(view.CurrentPage->Paths(), std::vector{FolderChild(Other, "c.mlb")});

    // All, Invert and None act on the rows of the folder shown only.
    view.All->click();
    EXPECT_EQ(view.CurrentPage->Paths().size(), 2u);
    view.Invert->click();
    EXPECT_EQ(view.CurrentPage->Paths(), std::vector{FolderChild(Other, "c.mlb")});
    view.Invert->click();
    view.None->click();
    EXPECT_EQ(view.CurrentPage->Paths(), std::vector{FolderChild(Other, "c.mlb")});
}

TEST_F(MatPagesTest, ReturningToAPageReloadsOnlyTheDisplacedLibrary)
{
    for (const char* name : {"a1.mlb", "a2.mlb", "b1.mlb"})
        WriteLibrary(Dir / "libs" / name, 2);
    TMatLibsViewForm& view = Open();
    GoTo(view, Libs);
    SetCheck(view, "a1.mlb", true);
    SetCheck(view, "a2.mlb", true);
    EditPagesWith(view, [](TPageEditForm& editor) { editor.Add->click(); }, Named("Second"));
    ASSERT_EQ(view.MatTabControl->Tabs(), (QStringList{"Default", "Second"}));

    // The handler is called after the index is set, here and below, to carry out the page change
    // as a click on the tab would.
    view.MatTabControl->SetTabIndex(1);
    view.MatTabControlChange(view.MatTabControl);
    SetCheck(view, "b1.mlb", true);
    // Still two: b1 was loaded into the first hidden panel rather than into a new third one.
    ASSERT_EQ(view.Panels.size(), 2u);
    EXPECT_EQ(view.Panels[0]->LibraryPath, InLibs("b1.mlb"));
    EXPECT_EQ(view.Panels[1]->LibraryPath, InLibs("a2.mlb")); // hidden, still loaded

    // A load from now on shows five swatches: the panels that keep theirs were not reloaded.
    for (const char* name : {"a1.mlb", "a2.mlb", "b1.mlb"})
        WriteLibrary(Dir / "libs" / name, 5);
    // Going back, a2 is found in its hidden panel and reused, while a1 lost its panel to b1 and
    // has to be read from disk again. The swatch counts, 5 against 2, tell the two cases apart.
    view.MatTabControl->SetTabIndex(0);
    view.MatTabControlChange(view.MatTabControl);
    EXPECT_EQ(Stack(view), (std::vector<std::string>{"a1.mlb", "a2.mlb"}));
    EXPECT_EQ(view.Panels[0]->Swatches.size(), 5u); // a1, loaded again into b1's panel
    EXPECT_EQ(view.Panels[1]->Swatches.size(), 2u); // a2, reused
    EXPECT_EQ(view.FileListView->CheckedList(), (QVariantList{true, true, false}));
}

TEST_F(MatPagesTest, ZoomStepsWithinTheirEndsForEveryPanel)
{
    WriteLibrary(Dir / "libs" / "a.mlb", 1);
    WriteLibrary(Dir / "libs" / "b.mlb", 1);
    TMatLibsViewForm& view = Open();
    GoTo(view, Libs);
    view.All->click();
    SetCheck(view, "b.mlb", false); // its panel is hidden and still follows the zoom
    using Step = void (TMatLibsViewForm::*)(QObject*);
    // The sizes follow from a start at 28 and steps of 14: 28 goes to 14 and stays there, Zoom100
    // sets 56, then 70, then 84, where it stays. Zoom100 gives 56 from any size, also when
    // repeated.
    const struct {
        Step Click;
        int Size;
    } steps[] = {
        {&TMatLibsViewForm::ZoomOutClick, 14}, {&TMatLibsViewForm::ZoomOutClick, 14},
        {&TMatLibsViewForm::Zoom100Click, 56}, {&TMatLibsViewForm::ZoomInClick, 70},
        {&TMatLibsViewForm::ZoomInClick, 84},  {&TMatLibsViewForm::ZoomInClick, 84},
        {&TMatLibsViewForm::Zoom100Click, 56}, {&TMatLibsViewForm::Zoom100Click, 56},
    };
    for (const auto& step : steps) {
        (view.*step.Click)(nullptr);
        EXPECT_EQ(view.SwatchSize, step.Size);
        // Goes through Panels and not Stack(), so the hidden panel of b.mlb is checked as well.
        for (const TLibViewForm* panel : view.Panels)
            EXPECT_EQ(panel->SwatchSize, step.Size);
    }
}

TEST_F(MatPagesTest, StoredSwatchSizes)
{
    // Stored values are taken as they are down to -7; -8 and below, and text that is no number,
    // give the default of 28. A step in adds 14, so -7 becomes 7 and 30 becomes 44. A size already
    // beyond the upper end of 84 is left alone, which also keeps the largest int from overflowing.
    const struct {
        const char* Stored;
        int Size;
        int ZoomedIn;
    } cases[] = {{"30", 30, 44}, {"-7", -7, 7}, {"-8", 28, 42}, {"-2147483648", 28, 42},
                 {"2147483647", 2147483647, 2147483647}, {"abc", 28, 42}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Written before Open(), which reads it at the start. Close() at the end of the round
        // saves the zoomed size, and the next round overwrites that.
        Ini().WriteString("Swatchery 4", "MatSize", c.Stored);
        TMatLibsViewForm& view = Open();
        EXPECT_EQ(view.SwatchSize, c.Size);
        view.ZoomInClick(nullptr);
        EXPECT_EQ(view.SwatchSize, c.ZoomedIn);
        Close();
    }
}

TEST_F(MatPagesTest, LibrariesThatCannotBeReadHideTheirPanelsOnly)
{
    WriteLibrary(Dir / "libs" / "a.mlb", 2);
    WriteLibrary(Dir / "libs" / "z.mlb", 2);
    WriteLibrary(Dir / "libs" / "gone.mlb", 2);
    std::ofstream(Dir / "libs" / "garbage.mlb") << "not a library at all, just text";
    {
        TMlbWriter cut;
        // The last field, left empty in WriteLibrary(), is set to 400 here and no end marker
        // follows, so the file ends before the chunk does.
        cut.Chunk({"MLbE", 0, 0, 1, 1, 400}, EntryData("cut short"));
        cut.SaveToFile((Dir / "libs" / "cut.mlb").string());
    }
    TMatLibsViewForm& view = Open();
    GoTo(view, Libs);
    view.All->click();
    // A file cut short shows what was read; one that is no library shows no panel.
    EXPECT_EQ(Stack(view), (std::vector<std::string>{"a.mlb", "cut.mlb", "gone.mlb", "z.mlb"}));

    // A file deleted from disk: its row goes once the folder is listed again, its panel keeps
    // the library read before, and the next start shows no panel but keeps the path.
    fs::remove(Dir / "libs" / "gone.mlb");
    GoTo(view, Other);
    GoTo(view, Libs);
    EXPECT_EQ(view.FileListView->Items(), (QStringList{"a.mlb", "cut.mlb", "garbage.mlb", "z.mlb"}));
    EXPECT_EQ(view.FileListView->CheckedList(), (QVariantList{true, true, true, true}));
    // Five paths against four rows: gone.mlb has no row any more but stays on the page, and
    // garbage.mlb is on it without having a panel.
    EXPECT_EQ(view.CurrentPage->Paths().size(), 5u);
    Close();
    // Saving goes by the paths of the page, not by the panels, so a library that is missing for a
    // while is not dropped from the settings.
    EXPECT_EQ(Ini().ReadSection("Sw4 Default").size(), 5u);
    TMatLibsViewForm& again = Open();
    EXPECT_EQ(Stack(again), (std::vector<std::string>{"a.mlb", "cut.mlb", "z.mlb"}));
    EXPECT_EQ(again.CurrentPage->Paths().size(), 5u);
    EXPECT_EQ(again.FileListView->CheckedList(), (QVariantList{true, true, true, true}));
}

TEST_F(MatPagesTest, PageEditorAddsRenamesAndDeletes)
{
    // This test works on a page list of its own and calls EditPages() directly, without opening
    // the main window. An entry is the text "name=value" with an optional library list attached.
    TPageList pages;
    auto attached = std::make_shared<TLibraryList>();
    pages.Add("Metals=Page", attached);
    pages.Add("Woods=Page");
    auto run = [&](std::function<void(TPageEditForm&)> edit,
                   std::function<int(TNameEditForm&)> name = {}) {
        TModalAnswerScope answers("PageEditForm", [edit](TForm& form) {
            edit(static_cast<TPageEditForm&>(form));
            return int(mrOk);
        });
        if (name)
            answers.Then("NameEditForm", [name](TForm& form) {
                return name(static_cast<TNameEditForm&>(form));
            });
        EditPages(pages, "Edit Material Pages", "*");
        EXPECT_EQ(answers.Remaining(), 0);
    };
    auto texts = [&] {
        std::vector<std::string> t;
        for (const auto& e : pages.Entries)
            t.push_back(e.Text);
        return t;
    };

    run([](TPageEditForm& e) {
        EXPECT_EQ(e.Caption(), "Edit Material Pages");
        EXPECT_EQ(e.ListBox->Items(), (QStringList{"Metals", "Woods"}));
        EXPECT_FALSE(e.Edit->isEnabled());
        EXPECT_FALSE(e.Delete->isEnabled());
        e.Add->click();
    }, [](TNameEditForm& n) {
        EXPECT_EQ(n.NameEdit->Text(), "New Page");
        EXPECT_EQ(n.NameEdit->selectedText(), "New Page");
        n.BitBtn1->click(); // Cancel
        return int(mrCancel);
    });
    // Cancelling the name dialog adds nothing, although the page editor around it is closed with
    // OK.
    EXPECT_EQ(texts(), (std::vector<std::string>{"Metals=Page", "Woods=Page"}));

    run([](TPageEditForm& e) { e.Add->click(); }, Named("Gold=Leaf"));
    // The new entry is the typed name, "=" and the last argument of EditPages(), "*". Name and
    // value are split at the first "=", so a typed "Gold=Leaf" reads back as the name "Gold" with
    // the value "Leaf=*".
    EXPECT_EQ(texts(), (std::vector<std::string>{"Metals=Page", "Woods=Page", "Gold=Leaf=*"}));
    EXPECT_EQ(pages.Name(2), "Gold");
    EXPECT_EQ(pages.Value(2), "Leaf=*");

    run([](TPageEditForm& e) {
        SelectRows(e, {0});
        EXPECT_TRUE(e.Edit->isEnabled());
        e.Edit->click();
    }, Named("Steel"));
    // Renaming replaces the part before the "=" and keeps both the value and the attached object,
    // so a renamed page does not lose its libraries.
    EXPECT_EQ(texts()[0], "Steel=Page");
    EXPECT_EQ(pages[0].Object, attached);

    run([](TPageEditForm& e) {
        // Edit needs exactly one selected row, Delete takes several. Removing rows 0 and 2 in one
        // press must leave "Woods", the old row 1, so the shift of the later rows must not lead to
        // the wrong one going.
        SelectRows(e, {0, 2});
        EXPECT_FALSE(e.Edit->isEnabled());
        EXPECT_TRUE(e.Delete->isEnabled());
        e.Delete->click();
        // Still enabled with nothing selected: a second press removes nothing.
        EXPECT_TRUE(e.Delete->isEnabled());
        e.Delete->click();
        e.Edit->click(); // disabled: nothing
    });
    EXPECT_EQ(texts(), (std::vector<std::string>{"Woods=Page"}));
}

TEST_F(MatPagesTest, EditingThePagesShowsThePageSelectedAfterwards)
{
    WriteLibrary(Dir / "libs" / "a.mlb", 1);
    WriteLibrary(Dir / "libs" / "b.mlb", 1);
    TMatLibsViewForm& view = Open();
    GoTo(view, Libs);
    SetCheck(view, "a.mlb", true);
    EditPagesWith(view, [](TPageEditForm& e) { e.Add->click(); }, Named("Second"));
    view.MatTabControl->SetTabIndex(1);
    view.MatTabControlChange(view.MatTabControl);
    SetCheck(view, "b.mlb", true);

    // Deleting the current page (tab 1) shows page 0 in tabs, checks and panels.
    EditPagesWith(view, [](TPageEditForm& e) {
        SelectRows(e, {1});
        e.Delete->click();
    });
    EXPECT_EQ(view.MatTabControl->Tabs(), QStringList{"Default"});
    EXPECT_EQ(view.MatTabControl->TabIndex(), 0);
    EXPECT_EQ(view.FileListView->CheckedList(), (QVariantList{true, false}));
    EXPECT_EQ(Stack(view), std::vector<std::string>{"a.mlb"});

    Close();

    // Renamed, the page keeps its libraries; saving leaves the old section in place.
    TMatLibsViewForm& renamed = Open();
    EditPagesWith(renamed, [](TPageEditForm& e) {
        SelectRows(e, {0});
        e.Edit->click();
    }, Named("Metals"));
    EXPECT_EQ(renamed.MatTabControl->Tabs(), QStringList{"Metals"});
    EXPECT_EQ(Stack(renamed), std::vector<std::string>{"a.mlb"});
    Close();
    EXPECT_EQ(Ini().ReadSection("Sw4 Metals"), std::vector{InLibs("a.mlb")});
    EXPECT_EQ(Ini().ReadSection("Sw4 Default"), std::vector{InLibs("a.mlb")});
    // "Second" was added and deleted within one run of the window, and since settings are written
    // only on closing, it never got a section.
    EXPECT_FALSE(Ini().SectionExists("Sw4 Second"));

    // With every page deleted, the panels and checks stay, belonging to no saved page; the
    // next start makes a "Default" page again. A page name the file cannot hold is not saved.
    TMatLibsViewForm& again = Open();
    EditPagesWith(again, [](TPageEditForm& e) {
        SelectRows(e, {0});
        e.Delete->click();
    });
    EXPECT_TRUE(again.MatTabControl->Tabs().isEmpty());
    // Deleting the last page leaves the view as it was, and the check box below still adds a
    // panel, so the view must cope with having no page in the tabs.
    EXPECT_EQ(Stack(again), std::vector<std::string>{"a.mlb"});
    SetCheck(again, "b.mlb", true);
    EXPECT_EQ(Stack(again), (std::vector<std::string>{"a.mlb", "b.mlb"}));
    EditPagesWith(again, [](TPageEditForm& e) { e.Add->click(); }, Named(""));
    EXPECT_EQ(again.MatTabControl->Tabs(), QStringList{""});
    Close();
    EXPECT_TRUE(Ini().ReadSectionValues("Sw4 Material Pages").empty());
    TMatLibsViewForm& fresh = Open();
    EXPECT_EQ(fresh.MatTabControl->Tabs(), QStringList{"Default"});
    EXPECT_TRUE(Stack(fresh).empty()); // a new page: its old section is not read
}

TEST_F(MatPagesTest, APressOnASwatchMakesItsMaterialTheHostsActiveOne)
{
    const std::vector<std::string> written = WriteSampleLibraries(Libs);
    ASSERT_FALSE(written.empty());
    TMatLibsViewForm& view = Open();
    TsxMainForm->show();
    // The click below goes to a real position in the grid, so the window has to be on screen with
    // its layout done first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(TsxMainForm));
    GoTo(view, Libs);
    view.All->click();
    ASSERT_FALSE(view.Panels.empty());
    TLibViewForm& panel = *view.Panels[0];
    ASSERT_FALSE(panel.Swatches.empty());
    // An entry holds its material either as a "Mat1" or as a "PrTx" chunk; the second is tried
    // only when the first is absent.
    const TTsChunk* material = panel.Swatches[0].Entry->FindChild("Mat1", 0);
    if (!material)
        material = panel.Swatches[0].Entry->FindChild("PrTx", 0);
    ASSERT_NE(material, nullptr);
    // Taken before the press, because the check is that the source of the active material changes,
    // not what its value is.
    const tsxMATERIAL before = SimHost::ActiveMaterialSource();
    // Sent to the viewport, since that is the widget of a scrolling grid that receives the mouse
    // and the one its cell rectangles refer to.
    QTest::mouseClick(panel.Grid->viewport(), Qt::LeftButton, {},
                      panel.Grid->CellRect(0, 0).center());
    EXPECT_NE(SimHost::ActiveMaterialSource(), before);
    // Links the host's material to the entry pressed: it has a shader box exactly when the library
    // chunk has a "ShBx" child.
    EXPECT_EQ(SimHost::ActiveMaterial().HasShaderBox, material->FindChild("ShBx", 0) != nullptr);
    EXPECT_GT(SurfaceToolForm->TreeView->topLevelItemCount(), 0);
}

} // namespace
