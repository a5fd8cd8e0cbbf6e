/*
 * Drives a list box with real mouse clicks and with its setters, and checks that both lead to a
 * consistent selection. Row rectangles are in the widget's coordinates while a press goes to the
 * viewport, so each click maps its point across first. The multi-select test carries its selection
 * from one click to the next, so the order of its steps matters.
 */
#include "ListBox.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ListBox, RowsOfTheItemHeightAndSelectionSeenByOnClick)
{
    TListBox list(nullptr);
    list.SetItemHeight(15);
    list.SetMultiSelect(true);
    list.SetItems({"Default", "Metals", "Woods", "Stones"});
    list.resize(233, 145);
    std::vector<int> selCounts;
    list.OnClick = [&](QObject*) { selCounts.push_back(list.SelCount()); };
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.SelCount(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.ItemRect(i).height(), 15) << i;
    EXPECT_EQ(list.ItemRect(1).top() - list.ItemRect(0).top(), 15);
    EXPECT_TRUE(list.ItemRect(4).isEmpty());

    auto click = [&](int row, Qt::KeyboardModifiers mods) {
        const QRect r = list.ItemRect(row);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods,
                          list.viewport()->mapFrom(&list, r.center()));
    };
    click(1, {});
    click(3, Qt::ControlModifier);
    EXPECT_EQ(selCounts, (std::vector<int>{1, 2})); // after the list's own handling
    EXPECT_TRUE(list.Selected(1));
    EXPECT_FALSE(list.Selected(2));
    EXPECT_TRUE(list.Selected(3));
    EXPECT_EQ(list.property("ItemIndex").toInt(), 3);
    // The range from row 3, clicked last, back to row 0 takes in row 2 as well, so all four rows
    // are selected.
    click(0, Qt::ShiftModifier);
    EXPECT_EQ(list.SelCount(), 4);

    // Refilling leaves nothing selected.
    list.SetItems({"Default", "Metals"});
    EXPECT_EQ(list.SelCount(), 0);
    EXPECT_EQ(list.property("Items").toStringList(), (QStringList{"Default", "Metals"}));
    // In multi-select mode the index also drives the selection: setting it selects that row, and
    // -1 clears it.
    list.SetItemIndex(1);
    EXPECT_TRUE(list.Selected(1));
    list.SetItemIndex(-1);
    EXPECT_EQ(list.SelCount(), 0);
    list.SetSelected(5, true); // no such row
    EXPECT_EQ(list.SelCount(), 0);
}

TEST(ListBox, SingleSelectionReadsTheSelectedRow)
{
    TListBox list(nullptr);
    list.SetItems({"a", "b", "c"});
    EXPECT_EQ(list.ItemIndex(), -1);
    list.SetItemIndex(2);
    EXPECT_EQ(list.ItemIndex(), 2);
    list.SetItemIndex(3); // outside: unchanged
    EXPECT_EQ(list.ItemIndex(), 2);
    // Deselecting the row leaves no index at all: it falls back to -1.
    list.SetSelected(2, false);
    EXPECT_EQ(list.ItemIndex(), -1);
}

} // namespace
