/*
 * Opens the image library window on prepared folders and settings and checks how tabs, folder
 * list, page editor and thumbnail browser stay in step. Folders and ini entries are written before
 * Open, because the window reads them while it starts. From there a tab moves the explorer, the
 * explorer re-points the current page, and the browser in ThumbToolForm follows the folder shown.
 * SaveSettings writes the result back to the ini file, where a test reads it again. Thumbnail
 * sizes, buffer and thread count are globals that the window and the tests share.
 */
#include "ImageLibsView.h"

#include "ComCtrls.h"
#include "Controls.h"
#include "FileCtrl.h"
#include "FolderNames.h"
#include "ImagePagesFixture.h"
#include "ListBox.h"
#include "PageEdit.h"
#include "StdCtrls.h"
#include "Timer.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

class ImageLibsViewTest : public ImagePagesTest {
protected:
    void TearDown() override
    {
        // The window goes before the base class deletes the main form and resets the thumbnail
        // globals. Its destruction must also clear both global form pointers.
        Form.reset();
        EXPECT_EQ(ImageLibsViewForm, nullptr);
        EXPECT_EQ(ThumbToolForm, nullptr); // went with the window
        ImagePagesTest::TearDown();
    }

    TImageLibsViewForm& Open()
    {
        // If a window is already open, the new one is built before the assignment destroys the old
        // one.
        Form = std::make_unique<TImageLibsViewForm>(nullptr);
        Form->resize(500, 400);
        Form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        return *Form;
    }
    std::string Explorer() const { return Form->DirectoryListBox->Directory(); }
    // Read as a property, one "name=folder" string for each page in tab order.
    QStringList Pages() const { return Form->property("Pages").toStringList(); }
    static QString Q(const std::string& s) { return QString::fromStdString(s); }
    // A tab chosen as the user does.
    void ChooseTab(int index)
    {
        const QRect tab = Form->ImageTabControl->TabRect(index);
        // A failed ASSERT leaves just this helper; the calling test goes on.
        ASSERT_FALSE(tab.isEmpty());
        QTest::mouseClick(Form->ImageTabControl, Qt::LeftButton, {}, tab.center());
        ASSERT_EQ(Form->ImageTabControl->TabIndex(), index);
    }
    // Ticks until the loader stops; a tick whose thumbnail a worker still makes waits a little.
    void LoadAll()
    {
        // Keeps a loader that never finishes from hanging the run; the caller's check of the
        // loaded count then fails instead.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (ThumbToolForm->UpdateTimer->Enabled() &&
               std::chrono::steady_clock::now() < deadline) {
            const std::int32_t pos = ThumbToolForm->Cache.QueuePos;
            // Called directly, so loading needs neither the event loop nor the timer's real
            // interval. An unchanged queue position means that the tick got nothing done.
            ThumbToolForm->UpdateTimerTimer(ThumbToolForm->UpdateTimer);
            if (ThumbToolForm->Cache.QueuePos == pos)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void WritePages(std::initializer_list<std::pair<std::string, std::string>> pages)
    {
        // The pages are keys of one section, and their order there becomes the order of the tabs.
        TIniFile ini = Ini();
        for (const auto& [name, folder] : pages)
            ini.WriteString("Sw4 Image Pages", name, folder);
    }

    std::unique_ptr<TImageLibsViewForm> Form;
};

TEST_F(ImageLibsViewTest, FirstStartShowsTheTexturesFolderAsTheOnePage)
{
    const std::string textures = Folder("textures", 3);
    Open();
    EXPECT_EQ(Explorer(), textures);
    EXPECT_EQ(Pages(), QStringList{"Textures=" + Q(textures)});
    EXPECT_EQ(Form->ImageTabControl->Tabs(), QStringList{"Textures"});
    EXPECT_EQ(Form->CurrentPage, 0);
    // The browser has taken the folder and listed its files; the running timer shows that the
    // thumbnails are still to be loaded.
    EXPECT_EQ(ThumbToolForm->PendingPath, textures);
    EXPECT_EQ(ThumbToolForm->FileCount(), 3);
    EXPECT_TRUE(ThumbToolForm->UpdateTimer->Enabled());
    EXPECT_EQ(ThumbToolForm->parentWidget(), Form->ImageTabControl);
}

TEST_F(ImageLibsViewTest, FirstStartWithoutTexturesStaysInTheStartFolder)
{
    // Brought into the same form as the folders the window reports, so the strings can be
    // compared.
    const std::string start = NormalizeFolder(std::filesystem::current_path().string());
    Open();
    EXPECT_EQ(Explorer(), start);
    EXPECT_EQ(Pages(), QStringList{"Textures=" + Q(start)});
    EXPECT_EQ(ThumbToolForm->PendingPath, start);
}

TEST_F(ImageLibsViewTest, StoredSettingsAreAppliedAndSavedBack)
{
    const std::string a = Folder("a", 1), b = Folder("b", 2), dir = Folder("dir");
    TIniFile ini = Ini();
    ini.WriteInteger("Swatchery 4", "Thumb Timer (ms)", 800);
    ini.WriteInteger("Swatchery 4", "Thumb Buffer (kb)", 3968);
    ini.WriteInteger("Swatchery 4", "ThumbSizeX", 90);
    ini.WriteInteger("Swatchery 4", "ThumbSizeY", 70);
    ini.WriteInteger("Swatchery 4", "Thumb Threads", 3);
    ini.WriteString("Swatchery 4", "ImageDir", dir);
    WritePages({{"Alpha", a}, {"Gone", (Dir.Path / "gone").string()}, {"Beta", b}});
    Open();
    // The explorer ends on the first page; the missing folder was re-pointed at the explorer's
    // folder of that moment, "ImageDir".
    EXPECT_EQ(Explorer(), a);
    EXPECT_EQ(Pages(), (QStringList{"Alpha=" + Q(a), "Gone=" + Q(dir), "Beta=" + Q(b)}));
    EXPECT_EQ(ThumbToolForm->LoadInterval, 800);
    EXPECT_EQ(ThumbToolForm->UpdateTimer->Interval(), 800);
    EXPECT_EQ(ThumbBufferKB, 3968);
    EXPECT_EQ(ThumbSizeX, 90);
    EXPECT_EQ(ThumbSizeY, 70);
    EXPECT_EQ(ThumbThreads, 3);
    EXPECT_EQ(ThumbToolForm->FileCount(), 1);

    // A pause of the loader is not the configured delay.
    ThumbToolForm->UpdateTimer->SetInterval(2000);
    // Changed after loading, so the save has to take the current globals: 1024 and not 3968, 0
    // threads and not 3.
    ThumbBufferKB = 1024;
    ThumbThreads = 0;
    Form->SaveSettings();
    const TIniFile saved = Ini();
    EXPECT_EQ(saved.ReadInteger("Swatchery 4", "Thumb Timer (ms)", 0), 800);
    EXPECT_EQ(saved.ReadInteger("Swatchery 4", "Thumb Buffer (kb)", 0), 1024);
    EXPECT_EQ(saved.ReadInteger("Swatchery 4", "ThumbSizeX", 0), 90);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(saved.ReadInteger("Swatchery 4", "Thumb Threads", -1), 0);
    // The folder the explorer shows at the time of saving replaces the one that was loaded.
    EXPECT_EQ(saved.ReadString("Swatchery 4", "ImageDir", ""), a);
    EXPECT_EQ(saved.ReadSection("Sw4 Image Pages"),
              (std::vector<std::string>{"Alpha", "Gone", "Beta"}));
    EXPECT_EQ(saved.ReadString("Sw4 Image Pages", "Gone", ""), dir);
}

TEST_F(ImageLibsViewTest, ThumbThreadsOutsideTheirRangeAreClamped)
{
    struct TCase {
        const char* Stored; // null: no key
        int Threads;
    };
    // A number outside the range goes to the nearest end, 9 to MaxThumbThreads and -2 to 0. Text
    // that is no number counts like a missing key and gives the default.
    for (const TCase c :
         {TCase{"9", MaxThumbThreads}, TCase{"-2", 0}, TCase{"x", DefaultThumbThreads()},
          TCase{nullptr, DefaultThumbThreads()}}) {
        TIniFile ini = Ini();
        // Removes the value of the pass before, without which the last case would still find a
        // key.
        ini.EraseSection("Swatchery 4");
        if (c.Stored)
            ini.WriteString("Swatchery 4", "Thumb Threads", c.Stored);
        Open();
        EXPECT_EQ(ThumbThreads, c.Threads) << (c.Stored ? c.Stored : "none");
        // Closed here so that the next pass does not open its window beside this one.
        Form.reset();
    }
}

TEST_F(ImageLibsViewTest, AMissingFirstPageIsPointedAtImageDir)
{
    const std::string dir = Folder("dir", 2), b = Folder("b");
    Ini().WriteString("Swatchery 4", "ImageDir", dir);
    WritePages({{"First", (Dir.Path / "gone").string()}, {"Second", b}});
    Open();
    // The first page takes over the explorer's folder, which at that point is still "ImageDir";
    // its two files show that the browser followed.
    EXPECT_EQ(Explorer(), dir);
    EXPECT_EQ(Pages(), (QStringList{"First=" + Q(dir), "Second=" + Q(b)}));
    EXPECT_EQ(ThumbToolForm->FileCount(), 2);
}

TEST_F(ImageLibsViewTest, BadStoredValuesStillLoadThumbnails)
{
    const std::string textures = Folder("textures", 2);
    TIniFile ini = Ini();
    ini.WriteInteger("Swatchery 4", "Thumb Timer (ms)", 0); // a timer of 0 ms never ticks
    ini.WriteInteger("Swatchery 4", "ThumbSizeX", -5);
    // An "ImageDir" that is no folder is passed over, and the explorer falls back to the textures
    // folder.
    ini.WriteString("Swatchery 4", "ImageDir", "not a folder");
    Open();
    EXPECT_EQ(Explorer(), textures);
    // The stored 0 is raised to 1, the smallest interval that ticks.
    EXPECT_EQ(ThumbToolForm->LoadInterval, 1);
    // Real ticks do the loading here, and the timer switches itself off when the work is done.
    EXPECT_TRUE(QTest::qWaitFor([] { return !ThumbToolForm->UpdateTimer->Enabled(); }, 5000));
    EXPECT_EQ(ThumbToolForm->Cache.LoadedCount, 2);
}

TEST_F(ImageLibsViewTest, TabsAndFolderListMoveTheCurrentPage)
{
    const std::string a = Folder("a", 2), b = Folder("b", 1), sub = Folder("b/sub");
    WritePages({{"A", a}, {"B", b}});
    Open();
    ChooseTab(1);
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_EQ(Explorer(), b);
    EXPECT_EQ(ThumbToolForm->PendingPath, b);

    // Navigating the folder list re-points page B only.
    ASSERT_TRUE(Form->DirectoryListBox->SetDirectory(sub));
    EXPECT_EQ(Pages(), (QStringList{"A=" + Q(a), "B=" + Q(sub)}));
    EXPECT_EQ(ThumbToolForm->PendingPath, sub);
    // The explorer moves from sub to a because of the tab. That move belongs to page A, so B has
    // to keep sub.
    ChooseTab(0);
    EXPECT_EQ(Explorer(), a);
    EXPECT_EQ(Pages(), (QStringList{"A=" + Q(a), "B=" + Q(sub)}));
}

TEST_F(ImageLibsViewTest, ATabOfTheFolderShownKeepsItsThumbnails)
{
    const std::string a = Folder("a", 3);
    WritePages({{"A", a}, {"Same", a}});
    Open();
    // Loaded to the end first, so a reload would be visible as a running timer.
    LoadAll();
    ASSERT_EQ(ThumbToolForm->Cache.LoadedCount, 3);
    ChooseTab(1);
    EXPECT_EQ(Form->CurrentPage, 1);
    EXPECT_EQ(ThumbToolForm->Cache.LoadedCount, 3);
    EXPECT_FALSE(ThumbToolForm->UpdateTimer->Enabled()); // no reload began
}

TEST_F(ImageLibsViewTest, PagesOfOneNameShareTheFirstOnesFolderAndSaveAsOne)
{
    const std::string a = Folder("a"), b = Folder("b"), c = Folder("c");
    Open();
    Form->Pages.Clear();
    // Filled directly, with two names that differ only in case, and then turned into tabs by
    // FillTabs.
    Form->Pages.Add("Twin=" + a);
    Form->Pages.Add("twin=" + b);
    Form->FillTabs();
    ChooseTab(1);
    // The second tab leads to the first entry's folder, because the page is looked up by name
    // without regard to case.
    EXPECT_EQ(Explorer(), a);
    ASSERT_TRUE(Form->DirectoryListBox->SetDirectory(c));
    // The same lookup applies when the explorer moves: tab 1 is current, yet entry 0 receives c.
    EXPECT_EQ(Pages(), (QStringList{"Twin=" + Q(c), "twin=" + Q(b)}));
    Form->SaveSettings();
    // Both names meet in one ini key. "Twin" is written with c, then "twin" overwrites the value
    // with b, while the key keeps its first spelling.
    EXPECT_EQ(Ini().ReadSection("Sw4 Image Pages"), std::vector<std::string>{"Twin"});
    EXPECT_EQ(Ini().ReadString("Sw4 Image Pages", "Twin", ""), b); // the value written last
    Open();
    EXPECT_EQ(Pages(), QStringList{"Twin=" + Q(b)});
}

// The page editor as the user works it: pressing Add and answering the name dialog.
void AddPageNamed(TModalAnswerScope& answers, const QString& name)
{
    // Answers are queued in the order in which the dialogs open. The click on Add opens the name
    // dialog, so the second answer is used while the first is still running.
    answers.Then("PageEditForm", [](TForm& f) {
        static_cast<TPageEditForm&>(f).Add->click();
        return int(mrOk);
    });
    // The name is captured by value, since the answer runs after this function has returned.
    answers.Then("NameEditForm", [name](TForm& f) {
        auto& dialog = static_cast<TNameEditForm&>(f);
        dialog.NameEdit->SetText(name);
        dialog.BitBtn3->click();
        return int(mrOk);
    });
}

TEST_F(ImageLibsViewTest, AddedPagesGetTheExplorerFolderAndTheLastTab)
{
    const std::string a = Folder("a", 1), b = Folder("b", 2);
    WritePages({{"A", a}, {"B", b}});
    Open();
    ChooseTab(1);
    {
        TModalAnswerScope answers;
        AddPageNamed(answers, ""); // at position 2, without a name
        // The empty name is replaced by "Page 2", after the new page's position counted from 0.
        // Its folder is b, the one the explorer shows, and its tab is chosen.
        Form->EditTabsClick(nullptr);
        EXPECT_EQ(answers.Remaining(), 0);
    }
    EXPECT_EQ(Pages(), (QStringList{"A=" + Q(a), "B=" + Q(b), "Page 2=" + Q(b)}));
    EXPECT_EQ(Form->ImageTabControl->Tabs(), (QStringList{"A", "B", "Page 2"}));
    EXPECT_EQ(Form->ImageTabControl->TabIndex(), 2);
    EXPECT_EQ(Form->CurrentPage, 2);
    EXPECT_EQ(Explorer(), b);

    // Nothing added: the tab chosen before stays chosen.
    ChooseTab(0);
    {
        TModalAnswerScope answers("PageEditForm", [](TForm&) { return int(mrOk); });
        Form->EditTabsClick(nullptr);
    }
    EXPECT_EQ(Form->ImageTabControl->TabIndex(), 0);
    EXPECT_EQ(Explorer(), a);
}

TEST_F(ImageLibsViewTest, DeletingEveryPageLeavesNoTabAndNoPageToWrite)
{
    const std::string a = Folder("a", 1), b = Folder("b");
    Open();
    {
        TModalAnswerScope answers("PageEditForm", [](TForm& f) {
            auto& editor = static_cast<TPageEditForm&>(f);
            editor.ListBox->selectAll();
            // Selecting from code is no click, so the click handler is called by hand before
            // Delete is pressed.
            editor.ListBoxClick(editor.ListBox);
            editor.Delete->click();
            return int(mrOk);
        });
        Form->EditTabsClick(nullptr);
    }
    EXPECT_TRUE(Pages().isEmpty());
    EXPECT_EQ(Form->ImageTabControl->TabIndex(), -1);
    // With no page left there is nothing to re-point, but the browser still follows the explorer.
    ASSERT_TRUE(Form->DirectoryListBox->SetDirectory(b));
    EXPECT_TRUE(Pages().isEmpty());
    EXPECT_EQ(ThumbToolForm->PendingPath, b);
    Form->SaveSettings();
    EXPECT_TRUE(Ini().ReadSection("Sw4 Image Pages").empty());
}

TEST_F(ImageLibsViewTest, ExploreShowsAndHidesTheExplorerBesideItsSplitter)
{
    Open();
    Form->Explore->SetDown(false);
    Form->ExploreClick(Form->Explore);
    EXPECT_FALSE(Form->PanelExplore->isVisible());
    EXPECT_FALSE(Form->SplitterExplore->isVisible());
    EXPECT_EQ(Form->ImageTabControl->x(), 0);
    Form->Explore->SetDown(true);
    Form->ExploreClick(Form->Explore);
    ASSERT_TRUE(Form->PanelExplore->isVisible());
    // The panel takes 128 pixels and the splitter 5, so the tabs begin at 133. The layout moves
    // them when events are processed, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Form->ImageTabControl->x() == 133; }));
    EXPECT_EQ(Form->PanelExplore->geometry(), QRect(0, 0, 128, Form->height()));
    EXPECT_EQ(Form->SplitterExplore->geometry(), QRect(128, 0, 5, Form->height()));
}

TEST_F(ImageLibsViewTest, ZoomReachesTheBrowser)
{
    Folder("textures", 2);
    Open();
    const int before = ThumbSizeX;
    Form->ZoomInClick(nullptr);
    const int zoomed = ThumbSizeX;
    EXPECT_GT(zoomed, before);
    // Zooming keeps the thumbnails square, so the height equals the new width.
    EXPECT_EQ(ThumbSizeY, zoomed);
    Form->ZoomOutClick(nullptr);
    EXPECT_LT(ThumbSizeX, zoomed);
    EXPECT_EQ(ThumbToolForm->property("ThumbSizeX").toInt(), ThumbSizeX);
}

} // namespace
