/*
 * Exercises the status bar, tab control, page control, tool bar and list view as real widgets,
 * checking the rectangles they publish, their properties and the events they raise. Tests that
 * need input show the control first, then aim QTest clicks at the rectangles the control itself
 * reports. Small fixtures write the handler calls into a log, so the order of events and the state
 * seen inside a handler can be compared as text. A recurring rule is that user input raises
 * handlers while changes made from code do not.
 */
#include "ComCtrls.h"

#include "Controls.h"
#include "Graphics.h"

#include <QApplication>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace {

// A failed ASSERT_ leaves only this helper, not the test that called it, so the caller carries on
// with the failure recorded.
void ShowAndWait(QWidget& w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
}

// A panel starting at S with width w has its inside from S + 1 to S + w - 4. The second starts at
// 64 and is 54 wide, giving 65 to 114. The last ignores its own width: 140 would end at 354, but
// it runs on to 496, four short of the bar's 500. Both corners given to QRect are inclusive.
TEST(StatusBar, PanelsSitSideBySideAndTheLastReachesTheEdge)
{
    TStatusBar bar(nullptr);
    bar.resize(500, TStatusBar::DefaultHeight);
    bar.AddPanel(64, TStatusPanelStyle::OwnerDraw);
    bar.AddPanel(54);
    bar.AddPanel(100);
    bar.AddPanel(140);
    // Inside each panel's one-pixel bevel, two pixels below the top and two apart.
    EXPECT_EQ(bar.PanelRect(0), QRect(QPoint(1, 3), QPoint(60, 17)));
    EXPECT_EQ(bar.PanelRect(1), QRect(QPoint(65, 3), QPoint(114, 17)));
    EXPECT_EQ(bar.PanelRect(2), QRect(QPoint(119, 3), QPoint(214, 17)));
    EXPECT_EQ(bar.PanelRect(3), QRect(QPoint(219, 3), QPoint(496, 17)));
    EXPECT_EQ(bar.PanelRect(4), QRect());
    EXPECT_EQ(bar.PanelRect(-1), QRect());

    bar.SetPanelText(1, "56 x 56");
    // Writing to a panel that does not exist is ignored and must not add one; the list below still
    // has four entries.
    bar.SetPanelText(9, "nowhere");
    EXPECT_EQ(bar.PanelText(1), "56 x 56");
    EXPECT_EQ(bar.PanelText(9), "");
    EXPECT_EQ(bar.property("PanelTexts").toStringList(), (QStringList{"", "56 x 56", "", ""}));
}

TEST(StatusBar, TheProgramDrawsItsPanelsAtOnceBehindTheFirewall)
{
    TStatusBar bar(nullptr);
    bar.setObjectName("StatusBar");
    bar.resize(300, TStatusBar::DefaultHeight);
    bar.AddPanel(64, TStatusPanelStyle::OwnerDraw);
    bar.AddPanel(54);
    int draws = 0;
    bool fail = false;
    bar.OnDrawPanel = [&](QObject* sender, int panel, QRect rect, QPainter& canvas) {
        EXPECT_EQ(sender, &bar);
        EXPECT_EQ(panel, 0);
        EXPECT_EQ(rect, bar.PanelRect(0));
        ++draws;
        // The fill reaches 100 pixels past the right edge, well into the next panel. The colour
        // test on panel 1 below would see red if the painter were not clipped.
        canvas.fillRect(rect.adjusted(0, 0, 100, 0), Qt::red); // clipped to the panel
        if (fail)
            throw std::runtime_error("broken panel");
    };
    ShowAndWait(bar);
    QApplication::processEvents();
    // Showing the bar paints it a number of times that depends on the window system, so counting
    // starts afresh here.
    draws = 0;
    // Unlike update(), repaint() paints before it returns, so the count can be checked on the next
    // line.
    bar.repaint();
    EXPECT_EQ(draws, 1); // at once
    const QImage shot = bar.grab().toImage();
    EXPECT_EQ(shot.pixelColor(bar.PanelRect(0).center()), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(bar.PanelRect(1).center()), SysColor(TSysColor::BtnFace));

    // A handler that throws costs its panel, not the bar.
    const int before = draws;
    fail = true;
    testing::internal::CaptureStderr();
    bar.repaint();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("StatusBar.OnDrawPanel"), std::string::npos) << err;
    // The handler is called again although it threw the last time: a failure does not switch it
    // off, hence two more draws in all.
    bar.repaint();
    EXPECT_EQ(draws, before + 2);
}

// The handlers capture this, so a fixture has to stay where it was built. The log notes TabIndex
// as seen inside each handler: still the old tab in OnChanging, already the new one in OnChange.
struct TTabFixture {
    TTabControl Tabs{nullptr};
    std::vector<std::string> Log;

    explicit TTabFixture(const QStringList& tabs, int width = 300)
    {
        Tabs.resize(width, 200);
        Tabs.SetTabs(tabs);
        Tabs.OnChanging = [this](QObject*, bool&) {
            Log.push_back("changing from " + std::to_string(Tabs.TabIndex()));
        };
        Tabs.OnChange = [this](QObject*) {
            Log.push_back("change to " + std::to_string(Tabs.TabIndex()));
        };
    }
    void Click(int tab)
    {
        QTest::mouseClick(&Tabs, Qt::LeftButton, {}, Tabs.TabRect(tab).center());
    }
};

TEST(TabControl, ChangeFollowsTheUserNotTheCode)
{
    TTabFixture f({"Textures", "Metals", "Woods"});
    EXPECT_EQ(f.Tabs.TabIndex(), 0);
    EXPECT_TRUE(f.Tabs.SetTabIndex(2));
    // Numbers outside the three tabs are refused and leave the selection at 2.
    EXPECT_FALSE(f.Tabs.SetTabIndex(3));
    EXPECT_FALSE(f.Tabs.SetTabIndex(-2));
    EXPECT_EQ(f.Tabs.TabIndex(), 2);
    f.Tabs.SetTabs({"A", "B"});
    // New tabs reset the selection to the first, since the old index 2 would lie beyond the two
    // that are left.
    EXPECT_EQ(f.Tabs.TabIndex(), 0);
    EXPECT_EQ(f.Tabs.property("Tabs").toStringList(), (QStringList{"A", "B"}));
    EXPECT_TRUE(f.Log.empty());

    ShowAndWait(f.Tabs);
    f.Click(1);
    EXPECT_EQ(f.Tabs.property("TabIndex").toInt(), 1);
    f.Click(1); // the selected tab: no change
    f.Tabs.setFocus();
    // The keyboard counts as the user too, so moving from tab 1 to tab 0 raises the same pair of
    // events as a click.
    QTest::keyClick(&f.Tabs, Qt::Key_Left);
    EXPECT_EQ(f.Log, (std::vector<std::string>{"changing from 0", "change to 1", "changing from 1",
                                               "change to 0"}));

    // A refused change keeps the tab.
    f.Tabs.OnChanging = [](QObject*, bool& allow) { allow = false; };
    f.Log.clear();
    f.Click(1);
    EXPECT_EQ(f.Tabs.TabIndex(), 0);
    EXPECT_TRUE(f.Log.empty());

    // With no tabs the index is -1, and setting -1 is then valid.
    f.Tabs.SetTabs({});
    EXPECT_EQ(f.Tabs.TabIndex(), -1);
    EXPECT_TRUE(f.Tabs.SetTabIndex(-1));
    EXPECT_EQ(f.Tabs.TabRect(0), QRect());
}

TEST(TabControl, MultiLineTabsWrapIntoFullRowsAndTheSelectedRowMeetsTheClient)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QString("Page number %1").arg(i);
    TTabFixture f(names, 260);
    QWidget* client = new QWidget(&f.Tabs);
    SetAlign(client, TAlign::Client);
    f.Tabs.SetMultiLine(true);

    // Tabs in one row share their top, so the number of distinct tops is the number of rows.
    std::set<int> rowTops;
    int bottomRowTop = -1;
    for (int i = 0; i < names.size(); ++i) {
        const QRect r = f.Tabs.TabRect(i);
        ASSERT_FALSE(r.isEmpty()) << i;
        EXPECT_GE(r.left(), 0);
        EXPECT_LE(r.right(), 259);
        rowTops.insert(r.top());
        bottomRowTop = std::max(bottomRowTop, r.top());
    }
    ASSERT_GT(rowTops.size(), 1u);
    // Every row is filled out to the same right edge.
    for (int top : rowTops) {
        int right = 0;
        for (int i = 0; i < names.size(); ++i)
            if (f.Tabs.TabRect(i).top() == top)
                right = std::max(right, f.Tabs.TabRect(i).right());
        // The control is 260 wide with its last pixel at 259, so 257 leaves two pixels free on the
        // right, as many as the first tab leaves on the left in the single row below.
        EXPECT_EQ(right, 257) << "row at " << top;
    }
    EXPECT_EQ(f.Tabs.TabRect(0).top(), bottomRowTop); // the selected tab's row is the lowest
    EXPECT_GT(f.Tabs.DisplayRect().top(), bottomRowTop + f.Tabs.TabRect(0).height() - 1);
    EXPECT_EQ(client->geometry(), f.Tabs.DisplayRect()); // the client follows at once

    // Choosing a tab of a higher row brings that row down to the client.
    ShowAndWait(f.Tabs);
    // The last tab is clicked where it is drawn now. Afterwards its row must have the top that tab
    // 0's row had, so rows trade places while the strip keeps its height.
    f.Click(names.size() - 1);
    EXPECT_EQ(f.Tabs.TabIndex(), names.size() - 1);
    EXPECT_EQ(f.Tabs.TabRect(names.size() - 1).top(), bottomRowTop);

    // In one row the strip scrolls to the selected tab.
    f.Tabs.SetMultiLine(false);
    EXPECT_EQ(client->geometry(), f.Tabs.DisplayRect());
    // A tab scrolled out of the strip has an empty rectangle, so callers can tell that there is
    // nothing to click.
    EXPECT_FALSE(f.Tabs.TabRect(names.size() - 1).isEmpty());
    EXPECT_TRUE(f.Tabs.TabRect(0).isEmpty());
    f.Tabs.SetTabIndex(0);
    EXPECT_EQ(f.Tabs.TabRect(0).left(), 2);
}

TEST(PageControl, PublishesItsTabsAndTheirRectangles)
{
    TPageControl pages(nullptr);
    pages.resize(300, 200);
    for (const char* caption : {"Materials", "Images", "Shaders"})
        pages.AddSheet(caption);
    ShowAndWait(pages);
    EXPECT_EQ(pages.property("Tabs").toStringList(),
              (QStringList{"Materials", "Images", "Shaders"}));
    EXPECT_EQ(pages.Page(1)->property("Caption").toString(), "Images");
    const QRect tab = pages.TabRect(2);
    ASSERT_FALSE(tab.isEmpty());
    EXPECT_TRUE(pages.TabRect(3).isEmpty());
    // Where the window system would deliver the click: the widget under the point.
    QWidget* target = pages.childAt(tab.center());
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&pages, tab.center()));
    EXPECT_EQ(pages.property("TabIndex").toInt(), 2);
    EXPECT_EQ(pages.property("ActivePageIndex").toInt(), 2);
}

TEST(ToolBar, ButtonsPublishTheirState)
{
    TToolBar bar(nullptr);
    TToolButton* check = bar.AddButton(TToolButtonStyle::Check, 4, "Explore");
    int clicks = 0;
    check->OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, check);
        EXPECT_TRUE(check->Down()); // the new state
        ++clicks;
    };
    ShowAndWait(bar);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(check->property("Down").toBool());
    EXPECT_EQ(check->property("Hint").toString(), "Explore");
    EXPECT_EQ(check->property("ImageIndex").toInt(), 4);
    // Changing the state from code must not count as a click, so the counter stays at 1.
    check->SetDown(false);
    EXPECT_FALSE(check->property("Down").toBool());
    EXPECT_EQ(clicks, 1);
}

// Each log line holds the event and then one mark per row, x for checked and - for not, read at
// the moment the handler runs. "click - - x" thus proves that the third box had changed before
// OnClick was called.
struct TListViewFixture {
    TListView List{nullptr};
    std::vector<std::string> Log;

    TListViewFixture()
    {
        List.SetCheckBoxes(true);
        List.SetMultiSelect(true);
        List.SetRowSelect(true);
        List.AddColumn("Library");
        for (const char* name : {"a.mlb", "b.mlb", "c.mlb"})
            List.AddItem(name);
        List.resize(200, 150);
        auto note = [this](const char* what) {
            std::string line = what;
            for (int i = 0; i < List.Count(); ++i)
                line += List.Checked(i) ? " x" : " -";
            Log.push_back(line);
        };
        List.OnClick = [note](QObject*) { note("click"); };
        List.OnKeyUp = [note](QObject*, int& key, TShiftState) {
            // Other keys are left out, so moving down a row adds nothing to the log.
            if (key == VK_SPACE)
                note("space up");
        };
    }
};

TEST(ListView, SpaceTogglesTheFocusedRowBeforeTheHandlersRun)
{
    TListViewFixture f;
    ShowAndWait(f.List);
    f.List.setFocus();
    f.List.SetItemIndex(1);
    EXPECT_EQ(f.List.property("ItemIndex").toInt(), 1);
    QTest::keyClick(&f.List, Qt::Key_Space);
    EXPECT_TRUE(f.List.Checked(1));
    QTest::keyClick(&f.List, Qt::Key_Down);
    QTest::keyClick(&f.List, Qt::Key_Space);
    QTest::keyClick(&f.List, Qt::Key_Space);
    // Row 1 is checked first, Down moves to row 2, and two presses of Space there check it and
    // clear it again.
    EXPECT_EQ(f.Log,
              (std::vector<std::string>{"space up - x -", "space up - x x", "space up - x -"}));
    EXPECT_EQ(f.List.property("Checked").toList(), (QVariantList{false, true, false}));
    EXPECT_EQ(f.List.property("Items").toStringList(), (QStringList{"a.mlb", "b.mlb", "c.mlb"}));
}

TEST(ListView, AClickOnABoxTogglesItBeforeOnClick)
{
    TListViewFixture f;
    ShowAndWait(f.List);
    const QRect box = f.List.CheckBoxRect(2);
    ASSERT_FALSE(box.isEmpty());
    EXPECT_TRUE(f.List.ItemRect(2).contains(box));
    // CheckBoxRect is in the control's coordinates, but the mouse events go to the viewport, so
    // the point is mapped across.
    QTest::mouseClick(f.List.viewport(), Qt::LeftButton, {},
                      f.List.viewport()->mapFrom(&f.List, box.center()));
    EXPECT_TRUE(f.List.Checked(2));
    // A click on the caption selects the row and leaves its box.
    const QRect row = f.List.visualItemRect(f.List.topLevelItem(0));
    QTest::mouseClick(f.List.viewport(), Qt::LeftButton, {},
                      QPoint(row.right() - 10, row.center().y()));
    EXPECT_EQ(f.List.ItemIndex(), 0);
    EXPECT_EQ(f.Log, (std::vector<std::string>{"click - - x", "click - - x"}));

    // From code: no handler.
    f.List.SetChecked(0, true);
    // There is no row 7: the call is ignored, and asking for its state gives false.
    f.List.SetChecked(7, true);
    EXPECT_TRUE(f.List.Checked(0));
    EXPECT_FALSE(f.List.Checked(7));
    EXPECT_EQ(f.Log.size(), 2u);
}

TEST(ListView, ItemRectsAreInTheControlsCoordinatesWhileInView)
{
    TListViewFixture f;
    // With the three from the fixture there are 33 items, numbered 0 to 32. They cannot all fit in
    // a height of 150, so 32 exists but is out of view, while 33 does not exist; both give an
    // empty rectangle.
    for (int i = 0; i < 30; ++i)
        f.List.AddItem(QString("more%1.mlb").arg(i));
    ShowAndWait(f.List);
    const QRect first = f.List.ItemRect(0);
    ASSERT_FALSE(first.isEmpty());
    // The published rectangle is the viewport's own one shifted by the viewport's position, which
    // takes in the frame and the header above the rows.
    EXPECT_EQ(first.topLeft(),
              f.List.viewport()->pos() + f.List.visualItemRect(f.List.topLevelItem(0)).topLeft());
    EXPECT_TRUE(f.List.ItemRect(32).isEmpty()); // below the view
    EXPECT_TRUE(f.List.ItemRect(33).isEmpty()); // no such item
    EXPECT_TRUE(f.List.CheckBoxRect(32).isEmpty());
    // A click at an item's rectangle, mapped as a driver does, lands on that item.
    const QRect third = f.List.ItemRect(2);
    QTest::mouseClick(
        f.List.viewport(), Qt::LeftButton, {},
        f.List.viewport()->mapFrom(&f.List, QPoint(third.right() - 5, third.center().y())));
    EXPECT_EQ(f.List.ItemIndex(), 2);
}

} // namespace
