#include "Grids.h"

#include "Graphics.h"

#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

namespace {

using TCells = std::vector<std::pair<int, int>>;

// A grid whose cell handler logs the cells it paints.
struct TLoggedGrid {
    TDrawGrid Grid{nullptr};
    TCells Painted;
    std::vector<TGridDrawState> States;

    TLoggedGrid()
    {
        Grid.OnDrawCell = [this](QObject*, int col, int row, QRect, TGridDrawState state,
                                 QPainter&) {
            Painted.push_back({col, row});
            States.push_back(state);
        };
    }
    void ShowAndSettle()
    {
        Grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Grid));
        QApplication::processEvents();
        Painted.clear();
        States.clear();
    }
};

// Cells 30 x 20 with one-pixel lines and one fixed row and column: column c > 0 starts at
// 31 + (c - LeftCol) * 31, row r > 0 at 21 + (r - TopRow) * 21.
void MakeLinedGrid(TDrawGrid& grid)
{
    grid.SetBorderStyle(TBorderStyle::None);
    grid.SetScrollBars(TScrollStyle::None);
    grid.SetColCount(6);
    grid.SetRowCount(40);
    grid.SetDefaultColWidth(30);
    grid.SetDefaultRowHeight(20);
    grid.resize(130, 110); // 3 scrollable columns and 4 rows show whole, and part of the next
}

TEST(DrawGrid, MouseToCellAndCellRectFollowTheScrolledTopRow)
{
    TDrawGrid grid(nullptr);
    MakeLinedGrid(grid);
    grid.SetTopRow(10);
    EXPECT_EQ(grid.TopRow(), 10);
    EXPECT_EQ(grid.VisibleRowCount(), 4); // rows 10..13 whole; 14 shows 5 of its 20 pixels

    struct TCase {
        QPoint Point;
        TGridCoord Cell;
    };
    const TCase points[] = {
        {{0, 0}, {0, 0}},      // fixed corner
        {{30, 20}, {0, 0}},    // a line belongs to the cell before it
        {{31, 0}, {1, 0}},     // fixed row, first scrollable column
        {{5, 21}, {0, 10}},    // fixed column, top row
        {{40, 45}, {1, 11}},   // 45 = 21 + 21 + 3
        {{129, 109}, {4, 14}}, // last pixel: the cut cells
        {{130, 50}, {-1, -1}}, // right of the client
        {{50, -1}, {-1, -1}},  // above it
    };
    for (const TCase& c : points) {
        EXPECT_EQ(grid.MouseCoord(c.Point.x(), c.Point.y()), c.Cell)
            << c.Point.x() << "," << c.Point.y();
        int col = 99;
        int row = 99;
        grid.MouseToCell(c.Point.x(), c.Point.y(), col, row);
        EXPECT_EQ(col, c.Cell.X);
        EXPECT_EQ(row, c.Cell.Y);
    }

    struct TRectCase {
        int Col;
        int Row;
        QRect Rect;
    };
    const TRectCase rects[] = {
        {0, 0, {0, 0, 30, 20}},
        {1, 10, {31, 21, 30, 20}},
        {3, 12, {93, 63, 30, 20}},
        {4, 13, {124, 84, 6, 20}}, // cut by the right edge
        {2, 14, {62, 105, 30, 5}}, // cut by the bottom edge
        {2, 15, {}},               // below the client
        {2, 9, {}},                // scrolled away above
        {1, 5, {}},
        {6, 10, {}}, // no such column
        {-1, 10, {}},
    };
    for (const TRectCase& c : rects)
        EXPECT_EQ(grid.CellRect(c.Col, c.Row), c.Rect) << c.Col << "," << c.Row;
}

TEST(DrawGrid, ScrollsByRowsWithinTheRowsThatFit)
{
    TLoggedGrid logged;
    TDrawGrid& grid = logged.Grid;
    grid.SetBorderStyle(TBorderStyle::None);
    grid.SetScrollBars(TScrollStyle::Vertical);
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    grid.SetOptions(goThumbTracking);
    grid.SetColCount(3);
    grid.SetRowCount(10);
    grid.SetDefaultColWidth(40);
    grid.SetDefaultRowHeight(30);
    grid.resize(200, 100); // three rows whole
    int topLeftChanges = 0;
    grid.OnTopLeftChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &grid);
        ++topLeftChanges;
    };
    logged.ShowAndSettle();

    QScrollBar* bar = grid.verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(grid.ClientWidth(), grid.viewport()->width()); // the bar took its room at once
    EXPECT_LT(grid.ClientWidth(), 200);
    EXPECT_EQ(bar->maximum(), 7); // 10 rows, 3 fit
    EXPECT_EQ(bar->pageStep(), 3);

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(topLeftChanges, 1);
    grid.SetTopRow(50);
    EXPECT_EQ(grid.TopRow(), 7);
    EXPECT_EQ(bar->value(), 7);
    grid.SetTopRow(-3);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_EQ(topLeftChanges, 3);

    // The thumb: the cells follow while it is dragged with tracking, only at its release
    // without.
    bar->setSliderDown(true);
    bar->setSliderPosition(4);
    EXPECT_EQ(grid.TopRow(), 4);
    bar->setSliderDown(false);
    grid.SetOptions(0);
    bar->setSliderDown(true);
    bar->setSliderPosition(2);
    EXPECT_EQ(grid.TopRow(), 4);
    bar->setSliderDown(false);
    EXPECT_EQ(grid.TopRow(), 2);

    // The wheel scrolls a row per notch.
    const QPoint at(20, 20);
    QWheelEvent down(at, grid.viewport()->mapToGlobal(at), {}, {0, -240}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.TopRow(), 4);

    // Fewer rows than fit: no bar, the whole width for the cells, back at the top.
    grid.SetRowCount(3);
    EXPECT_EQ(grid.TopRow(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(grid.ClientWidth(), 200);
    EXPECT_EQ(grid.viewport()->width(), 200);
}

TEST(DrawGrid, PaintsOnlyTheDamagedCells)
{
    TLoggedGrid logged;
    TDrawGrid& grid = logged.Grid;
    MakeLinedGrid(grid);
    grid.setFocusPolicy(Qt::NoFocus);
    logged.ShowAndSettle();

    grid.RepaintCell(2, 3);
    EXPECT_EQ(logged.Painted, (TCells{{2, 3}})); // at once, without an event loop pass
    logged.Painted.clear();

    grid.RepaintCell(2, 30); // not in view: nothing
    EXPECT_TRUE(logged.Painted.empty());

    grid.InvalidateCell(1, 1);
    grid.InvalidateCell(3, 2);
    EXPECT_TRUE(logged.Painted.empty());
    QApplication::processEvents();
    // One paint of the damaged region: the two cells, and none between them.
    EXPECT_EQ(logged.Painted, (TCells{{1, 1}, {3, 2}}));
}

TEST(DrawGrid, SelectionIsTheRectangleOfAnchorAndCurrentCell)
{
    TLoggedGrid logged;
    TDrawGrid& grid = logged.Grid;
    MakeLinedGrid(grid);
    grid.setFocusPolicy(Qt::NoFocus);
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 1, 1, 1}));
    grid.SetSelection({-1, -1, -1, -1});
    EXPECT_EQ(grid.Col(), -1);
    EXPECT_EQ(grid.Row(), -1);
    logged.ShowAndSettle();

    grid.SetSelection({1, 2, 3, 4});
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(grid.Row(), 4);
    EXPECT_EQ(grid.property("Selection").toRect(), QRect(QPoint(1, 2), QPoint(3, 4)));
    EXPECT_EQ(grid.property("Col").toInt(), 3);
    QApplication::processEvents();
    EXPECT_EQ(logged.Painted.size(), 9u); // the cells that became selected
    for (const TGridDrawState& s : logged.States)
        EXPECT_TRUE(s.Selected);

    // Shrinking repaints only the cells that leave the selection.
    logged.Painted.clear();
    grid.SetSelection({1, 2, 3, 3});
    QApplication::processEvents();
    EXPECT_EQ(logged.Painted, (TCells{{3, 3}, {1, 4}, {2, 4}, {3, 4}}));

    // A press selects nothing by itself.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(2, 1).center());
    EXPECT_EQ(grid.Selection(), (TGridRect{1, 2, 3, 3}));

    grid.SetCol(4);
    EXPECT_EQ(grid.Selection(), (TGridRect{4, 3, 4, 3}));
    grid.SetRow(0); // a fixed row cannot be current
    grid.SetRow(40);
    EXPECT_EQ(grid.Row(), 3);
}

struct TKeyCase {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    unsigned Options;
    TGridRect Expected;
    int TopRow;
};

TEST(DrawGrid, KeysMoveTheCurrentCellOnlyWhenTheGridTakesTheFocus)
{
    // From the current cell (2, 3) of a grid showing rows 1..4 whole.
    const TKeyCase cases[] = {
        {"down", Qt::Key_Down, {}, 0, {2, 4, 2, 4}, 1},
        {"left", Qt::Key_Left, {}, 0, {1, 3, 1, 3}, 1},
        {"page up stops at the fixed row", Qt::Key_PageUp, {}, 0, {2, 1, 2, 1}, 1},
        {"page down scrolls", Qt::Key_PageDown, {}, 0, {2, 7, 2, 7}, 4},
        {"end", Qt::Key_End, {}, 0, {5, 3, 5, 3}, 1},
        {"ctrl end", Qt::Key_End, Qt::ControlModifier, 0, {5, 39, 5, 39}, 36},
        {"shift without range select", Qt::Key_Right, Qt::ShiftModifier, 0, {3, 3, 3, 3}, 1},
        {"shift with range select",
         Qt::Key_Right,
         Qt::ShiftModifier,
         goRangeSelect,
         {2, 3, 3, 3},
         1},
    };
    for (const TKeyCase& c : cases) {
        TDrawGrid grid(nullptr);
        MakeLinedGrid(grid);
        grid.SetOptions(grid.Options() | c.Options);
        grid.SetSelection({2, 3, 2, 3});
        grid.show();
        grid.setFocus();
        QTest::keyClick(&grid, c.Key, c.Modifiers);
        EXPECT_EQ(grid.Selection(), c.Expected) << c.Name;
        EXPECT_EQ(grid.TopRow(), c.TopRow) << c.Name;
    }

    TDrawGrid grid(nullptr);
    MakeLinedGrid(grid);
    grid.setFocusPolicy(Qt::NoFocus);
    grid.SetSelection({2, 3, 2, 3});
    grid.show();
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Row(), 3);
}

TEST(DrawGrid, ClientSizeIsInsideTheBorder)
{
    TDrawGrid grid(nullptr); // hidden: the size holds before the grid is shown
    grid.SetScrollBars(TScrollStyle::None);
    grid.resize(100, 100);
    grid.SetClientHeight(72);
    EXPECT_EQ(grid.ClientHeight(), 72);
    EXPECT_EQ(grid.height(), 72 + 2 * grid.frameWidth());
    EXPECT_GT(grid.frameWidth(), 0);
    // Cell rectangles are the widget's, mouse positions the viewport's.
    grid.SetFixedCols(0);
    grid.SetFixedRows(0);
    const int frame = grid.frameWidth();
    EXPECT_EQ(grid.CellRect(0, 0), QRect(frame, frame, 64, 24));
    EXPECT_EQ(grid.MouseCoord(63, 23), (TGridCoord{0, 0}));
    EXPECT_EQ(grid.MouseCoord(65, 0), (TGridCoord{1, 0})); // past the line after column 0
    grid.SetBorderStyle(TBorderStyle::None);
    grid.SetClientHeight(36);
    EXPECT_EQ(grid.height(), 36);
    EXPECT_EQ(grid.ClientWidth(), 100);
}

TEST(DrawGrid, DefaultDrawingFillsAndHighlightsBeforeTheHandler)
{
    TDrawGrid grid(nullptr);
    MakeLinedGrid(grid);
    grid.SetColor(Qt::yellow);
    grid.SetSelection({2, 2, 2, 2});
    grid.setFocusPolicy(Qt::NoFocus);
    grid.OnDrawCell = [](QObject*, int col, int row, QRect rect, TGridDrawState, QPainter& canvas) {
        if (col == 3 && row == 3)
            canvas.fillRect(rect.adjusted(0, 0, 50, 50), Qt::blue); // clipped to the cell
    };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    const QImage shot = grid.grab().toImage();
    auto at = [&](int col, int row) { return shot.pixelColor(grid.CellRect(col, row).center()); };
    EXPECT_EQ(at(1, 1), QColor(Qt::yellow));
    EXPECT_EQ(at(2, 2), SysColor(TSysColor::Highlight));
    EXPECT_EQ(at(0, 2), SysColor(TSysColor::BtnFace)); // fixed
    EXPECT_EQ(at(3, 3), QColor(Qt::blue));
    EXPECT_EQ(at(4, 4), QColor(Qt::yellow));
}

TEST(DrawGrid, APressAtAPublishedCellRectFindsThatCell)
{
    // As a driver does: the rectangle is the widget's, the press arrives at the viewport, and
    // the owner's press handler finds the cell from the client position it gets.
    TDrawGrid grid(nullptr);
    MakeLinedGrid(grid);
    grid.SetBorderStyle(TBorderStyle::Single);
    grid.SetTopRow(7);
    TGridCoord pressed;
    TShiftState shift;
    grid.OnMouseDown = [&](QObject*, TMouseButton, TShiftState s, int x, int y) {
        pressed = grid.MouseCoord(x, y);
        shift = s;
    };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (const TGridCoord cell : {TGridCoord{1, 7}, TGridCoord{3, 9}, TGridCoord{0, 0}}) {
        const QPoint at = grid.CellRect(cell.X, cell.Y).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          grid.viewport()->mapFrom(&grid, at));
        EXPECT_EQ(pressed, cell) << cell.X << "," << cell.Y;
        EXPECT_TRUE(shift.Shift);
    }
}

TEST(DrawGrid, AWheelHandlerThatHandlesTheNotchStopsTheGridsOwnScrolling)
{
    TDrawGrid grid(nullptr);
    MakeLinedGrid(grid);
    grid.SetScrollBars(TScrollStyle::Vertical);
    int notches = 0;
    bool handle = true;
    grid.OnMouseWheelDown = [&](QObject*, TShiftState, QPoint, bool& handled) {
        ++notches;
        handled = handle;
    };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    auto turnDown = [&] {
        const QPoint at(40, 40);
        QWheelEvent e(at, grid.viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &e);
    };
    turnDown();
    EXPECT_EQ(notches, 1);
    EXPECT_EQ(grid.TopRow(), 1);
    handle = false;
    turnDown();
    EXPECT_EQ(notches, 2);
    EXPECT_EQ(grid.TopRow(), 2);
}

TEST(DrawGrid, ExtremeSettingsStayInRange)
{
    TDrawGrid grid(nullptr);
    grid.resize(200, 100);
    grid.SetColCount(-5);
    EXPECT_EQ(grid.ColCount(), 0);
    EXPECT_EQ(grid.CellRect(0, 0), QRect());
    grid.SetColCount(std::numeric_limits<int>::max());
    grid.SetRowCount(std::numeric_limits<int>::max());
    grid.SetFixedRows(std::numeric_limits<int>::max());
    grid.SetFixedCols(-1);
    grid.SetDefaultRowHeight(std::numeric_limits<int>::max());
    grid.SetDefaultColWidth(0);
    grid.SetGridLineWidth(std::numeric_limits<int>::max());
    EXPECT_EQ(grid.DefaultRowHeight(), TDrawGrid::MaxCellSize);
    EXPECT_EQ(grid.DefaultColWidth(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    grid.SetTopRow(std::numeric_limits<int>::max());
    EXPECT_EQ(grid.TopRow(), std::numeric_limits<int>::max() - 1); // all rows but the last fixed
    EXPECT_EQ(grid.MouseCoord(0, 0), (TGridCoord{0, 0}));
    EXPECT_EQ(grid.MouseCoord(0, 50), (TGridCoord{0, 0}));
    EXPECT_FALSE(grid.CellRect(0, 0).isEmpty());
    EXPECT_TRUE(grid.CellRect(0, std::numeric_limits<int>::max() - 1).isEmpty());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.Col(), std::numeric_limits<int>::max() - 1);
    EXPECT_FALSE(grid.grab().isNull());
}

} // namespace
