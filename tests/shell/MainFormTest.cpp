/*
 * Drives the tool's main window as a user would and checks its layout, tool bars, page switching,
 * surface panel, stored settings and handling of a failing click. Each test gets the window from
 * Open, which sends the host's left click and returns what the global TsxMainForm points to. The
 * layout tests wait until the window is exposed before they read geometry. Tests about settings
 * pass state from one window to the next, or from the test to the window, through Quorrel.ini in
 * PluginDir, so the file must be written before Open and the old window gone before the next one.
 */
#include "ShellFixture.h"

#include <QTabBar>
#include <QTest>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// One expected tool button. The pointers to members let the table exist before there is a window;
// a test applies them to its own form with form.*Member and form.*Bar.
struct ButtonCase {
    TToolButton* TTsxMainForm::*Member;
    TToolBar* TTsxMainForm::*Bar;
    int Position; // in the bar, separators counted
    const char* Hint;
    int Picture;
    bool Check;
};

using T = TTsxMainForm;
// Positions missing from a bar's rows are its separators: MaterialsBar lists 0, 1, 3, 4, 5, 7 and
// 8, so 2 and 6 separate its groups.
const ButtonCase Buttons[] = {
    {&T::MaterialTool, &T::MaterialsBar, 0, "Toggle Material Window", 1, true},
    {&T::MatExplore, &T::MaterialsBar, 1, "Toggle Explore Panel", 0, true},
    {&T::MatZoomIn, &T::MaterialsBar, 3, "Zoom In", 6, false},
    {&T::MatZoomOut, &T::MaterialsBar, 4, "Zoom Out", 7, false},
    {&T::MatZoom100, &T::MaterialsBar, 5, "Zomm 100%", 8, false},
    {&T::MatEditTabs, &T::MaterialsBar, 7, "Edit Library Tabs", 12, false},
    {&T::OptionsButton, &T::MaterialsBar, 8, "Options", 13, false},
    {&T::MaterialTool2, &T::ImagesBar, 0, "Toggle Material Window", 1, true},
    {&T::ImageExplore, &T::ImagesBar, 1, "Toggle Explore Panel", 0, true},
    {&T::ImageZoomIn, &T::ImagesBar, 3, "Zoom In", 6, false},
    {&T::ImageZoomOut, &T::ImagesBar, 4, "Zoom Out", 7, false},
    {&T::ImageEditTabs, &T::ImagesBar, 6, "Edit Library Tabs", 12, false},
    {&T::OptionsButton2, &T::ImagesBar, 7, "Options", 13, false},
    {&T::MaterialTool4, &T::ShadersBar, 0, "Toggle Material Window", 1, true},
    {&T::ToolButton17, &T::ShadersBar, 2, "Options", 13, false},
    {&T::MaterialTool3, &T::ObjectsBar, 0, "Toggle Material Window", 1, true},
    {&T::ObjRefresh, &T::ObjectsBar, 2, "Refresh object list", 8, false},
    {&T::ObjExpand, &T::ObjectsBar, 3, "Zoom In", 6, false},
    {&T::ObjCollapse, &T::ObjectsBar, 4, "Zoom Out", 7, false},
    {&T::ToolButton4, &T::ObjectsBar, 6, "Options", 13, false},
};

TEST_F(ShellTest, MainWindowIsLaidOutAsDesigned)
{
    TTsxMainForm& form = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_EQ(form.Caption(), "Swatchery 4.0b15");
    EXPECT_EQ(form.size(), QSize(302, 493));
    EXPECT_EQ(form.font().family(), "Arial");
    EXPECT_EQ(form.font().pixelSize(), 11);
    EXPECT_EQ(form.PanelToolBars->geometry(), QRect(0, 0, 302, 24));
    // The layout stacks from the bottom: the panel starts at 493 - 281 = 212, the splitter above
    // it at 208, and the pages fill the 184 pixels between the 24 pixel bar and the splitter.
    EXPECT_EQ(form.PanelSurfaceTool->geometry(), QRect(0, 493 - 281, 302, 281));
    EXPECT_EQ(form.SplitterTool->geometry(), QRect(0, 493 - 281 - 4, 302, 4));
    EXPECT_EQ(form.PageControl->geometry(), QRect(0, 24, 302, 493 - 24 - 285));
    ASSERT_EQ(form.PageControl->PageCount(), 4);
    const char* captions[] = {"Materials", "Images", "Shaders", "Objects"};
    TTabSheet* sheets[] = {form.SheetMaterials, form.SheetImages, form.SheetShaders,
                           form.SheetObjects};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(form.PageControl->tabText(i), captions[i]);
        EXPECT_EQ(form.PageControl->Page(i), sheets[i]);
    }
    EXPECT_EQ(form.PageControl->ActivePageIndex(), 0);
    EXPECT_EQ(form.ImageList1.Count(), 14);
    EXPECT_EQ(form.MaterialsBar->Images(), &form.ImageList1);
}

TEST_F(ShellTest, ToolBarsHoldTheirButtonsInOrder)
{
    TTsxMainForm& form = Open();
    // The counts include separators: 7 named buttons and 2 separators make the 9 of MaterialsBar,
    // 2 and 1 the 3 of ShadersBar.
    const std::pair<TToolBar * T::*, std::size_t> counts[] = {
        {&T::MaterialsBar, 9}, {&T::ImagesBar, 8}, {&T::ShadersBar, 3}, {&T::ObjectsBar, 7}};
    for (const auto& [bar, count] : counts)
        EXPECT_EQ((form.*bar)->Buttons().size(), count);
    for (const ButtonCase& c : Buttons) {
        TToolButton* b = form.*c.Member;
        const std::vector<TToolButton*>& row = (form.*c.Bar)->Buttons();
        // An assertion rather than an expectation, because the next line would index past the end
        // of a short row.
        ASSERT_LT(static_cast<std::size_t>(c.Position), row.size()) << c.Hint;
        EXPECT_EQ(row[static_cast<std::size_t>(c.Position)], b) << c.Hint;
        EXPECT_EQ(b->Hint(), c.Hint);
        EXPECT_EQ(b->ImageIndex(), c.Picture) << c.Hint;
        EXPECT_EQ(b->Style() == TToolButtonStyle::Check, c.Check) << c.Hint;
        EXPECT_EQ(b->Down(), c.Check) << c.Hint; // check buttons start pressed
    }
    // Whatever is not a named button is a separator.
    int separators = 0;
    for (TToolBar* bar : {form.MaterialsBar, form.ImagesBar, form.ShadersBar, form.ObjectsBar})
        for (TToolButton* b : bar->Buttons())
            separators += b->Style() == TToolButtonStyle::Separator ? 1 : 0;
    EXPECT_EQ(separators, 2 + 2 + 1 + 2);
}

TEST_F(ShellTest, SwitchingPagesShowsExactlyTheNewPagesBar)
{
    TTsxMainForm& form = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TToolBar* bars[] = {form.MaterialsBar, form.ImagesBar, form.ShadersBar, form.ObjectsBar};
    QTabBar* tabs = form.PageControl->tabBar();
    // The window opens on page 0, so starting at 3 and ending at 0 makes each click a real change
    // of page.
    for (const int page : {3, 1, 2, 0}) {
        // A real click on the tab takes the user's path: the bars must follow without the test
        // calling UpdateToolbars.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
        ASSERT_EQ(form.PageControl->ActivePageIndex(), page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bars[i]->isVisible(), i == page) << "page " << page << " bar " << i;
        // The panel stays one bar high, with the visible bar at its top.
        EXPECT_EQ(form.PanelToolBars->height(), 24);
        EXPECT_EQ(bars[page]->y(), 0);
    }
}

TEST_F(ShellTest, MaterialToolButtonsToggleTheSurfacePanelTogether)
{
    TTsxMainForm& form = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The page is set from code here, so UpdateToolbars is called to bring up the Objects bar,
    // whose MaterialTool3 is clicked next.
    form.PageControl->SetActivePageIndex(3);
    form.UpdateToolbars();

    QTest::mouseClick(form.MaterialTool3, Qt::LeftButton);
    for (TToolButton* b :
         {form.MaterialTool, form.MaterialTool2, form.MaterialTool3, form.MaterialTool4})
        EXPECT_FALSE(b->Down());
    EXPECT_FALSE(form.PanelSurfaceTool->isVisible());
    EXPECT_FALSE(form.SplitterTool->isVisible());
    // With panel and splitter hidden, the pages gain their 281 + 4 pixels and reach the bottom of
    // the window.
    EXPECT_EQ(form.PageControl->geometry(), QRect(0, 24, 302, 493 - 24));

    QTest::mouseClick(form.MaterialTool3, Qt::LeftButton);
    for (TToolButton* b :
         {form.MaterialTool, form.MaterialTool2, form.MaterialTool3, form.MaterialTool4})
        EXPECT_TRUE(b->Down());
    EXPECT_TRUE(form.PanelSurfaceTool->isVisible());
    // The panel comes back at its height, the pages keep what that leaves them, the splitter
    // sits right under the pages and the panel takes the rest.
    const int pagesHeight = 493 - 24 - 281;
    EXPECT_EQ(form.PageControl->height(), pagesHeight);
    // QRect::bottom() is the last row inside the rectangle, y + height - 1, so the next widget
    // starts one below it. For the same reason the bottom of a 493 pixel high window is 492.
    EXPECT_EQ(form.SplitterTool->y(), form.PageControl->geometry().bottom() + 1);
    EXPECT_EQ(form.PanelSurfaceTool->y(), form.SplitterTool->geometry().bottom() + 1);
    EXPECT_EQ(form.PanelSurfaceTool->geometry().bottom(), 492);

    // Now the splitter resizes the pages above it, and the panel follows.
    form.SplitterTool->MoveBy(-40);
    EXPECT_EQ(form.PageControl->height(), pagesHeight - 40);
    // The returning pages did not give up room for the splitter, so its 4 pixels came out of the
    // panel: 281 - 4 = 277. Moving the splitter up by 40 makes that 317, and 24 + 148 + 4 + 317 is
    // again 493.
    EXPECT_EQ(form.PanelSurfaceTool->height(), 281 - 4 + 40);

    // From another bar the same: MaterialTool2 on the Images page.
    form.PageControl->SetActivePageIndex(1);
    form.UpdateToolbars();
    QTest::mouseClick(form.MaterialTool2, Qt::LeftButton);
    EXPECT_FALSE(form.MaterialTool->Down());
    EXPECT_FALSE(form.MaterialTool3->Down());
    EXPECT_FALSE(form.PanelSurfaceTool->isVisible());
}

TEST_F(ShellTest, SettingsSurviveClosingAndReopening)
{
    TTsxMainForm& form = Open();
    // Waits for the first placement to finish, so that the bounds set next are not mixed up with
    // it.
    PlacedFrame(form);
    form.SetBounds(40, 50, 320, 480);
    form.MatExplore->SetDown(false);
    form.PageControl->SetActivePageIndex(2);
    const QRect bounds = PlacedFrame(form);
    EXPECT_EQ(bounds, QRect(40, 50, 320, 480));
    form.close();
    // No event loop runs between these lines, so the deletion that closing has put off must be
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(TsxMainForm, nullptr);

    const TIniFile ini = Ini();
    // The defaults in these reads differ from the expected values, so a key that was never written
    // fails the check.
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Left", -1), bounds.x());
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Width", -1), bounds.width());
    EXPECT_FALSE(ini.ReadBool("Swatchery 4", "MatExplore", true));
    EXPECT_TRUE(ini.ReadBool("Swatchery 4", "ImageExplore", false));

    TTsxMainForm& again = Open();
    EXPECT_EQ(PlacedFrame(again), bounds);
    EXPECT_FALSE(again.MatExplore->Down());
    // ImageExplore was not touched, which shows that the two explore buttons are stored apart.
    EXPECT_TRUE(again.ImageExplore->Down());
    EXPECT_EQ(again.PageControl->ActivePageIndex(), 2);
    EXPECT_TRUE(again.ShadersBar->isVisible());
    EXPECT_FALSE(again.MaterialsBar->isVisible());
    EXPECT_TRUE(again.MaterialTool->Down()); // not saved: each window starts with the panel
}

TEST_F(ShellTest, ReopeningKeepsTheDesignedClientSizeAndThePlace)
{
    // Each round opens from what the one before saved: a frame counted into the client size
    // would grow the window, a client position taken for the frame's would move it.
    QRect first;
    // Round 0 opens without a settings file and sets the reference frame; rounds 1 and 2 open from
    // saved bounds. The second reopening would show a drift that builds up from round to round.
    for (int round = 0; round < 3; ++round) {
        TTsxMainForm& form = Open();
        const QRect frame = PlacedFrame(form);
        EXPECT_EQ(form.size(), QSize(302, 493)) << "round " << round;
        if (round == 0)
            first = frame;
        EXPECT_EQ(frame, first) << "round " << round;
        form.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(ShellTest, AMaximizedWindowLeavesTheStoredBoundsAlone)
{
    {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before Open reads it. Section and key names are in mixed case on purpose.
        std::ofstream(PluginDir + "Quorrel.ini")
            << "[swatchery 4]\nleft=11\nTOP=12\nWidth=0x140\nHeight=400\nPage=1\n";
    }
    TTsxMainForm& form = Open();
    // The stored 0x140 is 320.
    EXPECT_EQ(form.Width(), 320); // names fold case, integers read hexadecimal too
    EXPECT_EQ(form.PageControl->ActivePageIndex(), 1);
    form.showMaximized();
    ASSERT_EQ(form.WindowState(), TWindowState::Maximized);
    form.PageControl->SetActivePageIndex(3);
    form.SaveSettings();
    const TIniFile ini = Ini();
    // The bounds are read as text, because as numbers an untouched 0x140 and a rewritten 320 would
    // look the same. The page is still saved while the window is maximized.
    EXPECT_EQ(ini.ReadString("Swatchery 4", "Left", ""), "11");
    EXPECT_EQ(ini.ReadString("Swatchery 4", "Top", ""), "12");
    EXPECT_EQ(ini.ReadString("Swatchery 4", "Width", ""), "0x140");
    EXPECT_EQ(ini.ReadString("Swatchery 4", "Height", ""), "400");
    EXPECT_EQ(ini.ReadInteger("Swatchery 4", "Page", -1), 3);
}

TEST_F(ShellTest, OddStoredValuesOpenASaneWindow)
{
    struct Case {
        const char* name;
        const char* file;
        int page;
        QSize size; // outer
    };
    // A page outside 0 to 3, or one that is not a number, falls back to 0, while the size beside
    // it is still used. Sizes are clamped to the stored extents instead of being dropped. Left is
    // the largest 32-bit int, so a plain Left + Width would overflow.
    const Case cases[] = {
        {"page too high", "Page=4\nWidth=310\nHeight=500\n", 0, {310, 500}},
        {"negative page", "Page=-1\nWidth=310\nHeight=500\n", 0, {310, 500}},
        {"page not a number", "Page=two\nWidth=310\nHeight=500\n", 0, {310, 500}},
        {"huge size",
         "Width=2147483647\nHeight=99999999\nLeft=2147483647\n",
         0,
         {TTsxMainForm::MaxStoredExtent, TTsxMainForm::MaxStoredExtent}},
        {"negative size",
         "Width=-50\nHeight=-1\n",
         0,
         {TTsxMainForm::MinStoredExtent, TTsxMainForm::MinStoredExtent}},
    };
    for (const Case& c : cases) {
        std::ofstream(PluginDir + "Quorrel.ini") << "[Swatchery 4]\n" << c.file;
        TTsxMainForm& form = Open();
        EXPECT_EQ(form.PageControl->ActivePageIndex(), c.page) << c.name;
        EXPECT_EQ(QSize(form.Width(), form.Height()), c.size) << c.name;
        EXPECT_EQ(form.MaterialsBar->isVisible(), c.page == 0) << c.name;
        // The window goes before its file, so the next case starts with neither a window nor
        // settings from this one.
        delete TsxMainForm;
        std::filesystem::remove(PluginDir + "Quorrel.ini");
    }
}

TEST_F(ShellTest, AFailingToolBarHandlerLeavesTheHostRunning)
{
    TTsxMainForm& form = Open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // The exception must be caught before it leaves the click handling, since Qt does not support
    // exceptions passing through its event delivery.
    form.MatZoomIn->OnClick = [](QObject*) { throw std::runtime_error("zoom failed"); };
    testing::internal::CaptureStderr();
    QTest::mouseClick(form.MatZoomIn, Qt::LeftButton);
    const std::string err = testing::internal::GetCapturedStderr();
    // The report names the module, the form, the button and the event before the exception's own
    // text, so a failing handler can be found from the log line.
    EXPECT_NE(err.find("Swatchery4: TsxMainForm.MatZoomIn.OnClick: zoom failed\n"),
              std::string::npos)
        << err;
    // The window lives on and its other handlers still run.
    EXPECT_EQ(TsxMainForm, &form);
    QTest::mouseClick(form.MaterialTool, Qt::LeftButton);
    EXPECT_FALSE(form.PanelSurfaceTool->isVisible());
    QTabBar* tabs = form.PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(3).center());
    EXPECT_TRUE(form.ObjectsBar->isVisible());
}

} // namespace
