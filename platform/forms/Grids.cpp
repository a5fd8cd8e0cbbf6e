/*
 * Lays out, scrolls, navigates and paints a grid of equal cells. The arithmetic between cell
 * numbers and pixels lives in TGridAxis, used once for columns and once for rows. The grid's
 * stored axes leave Client at 0, so code that needs the visible extent must work on the copies
 * that Geometry() returns. Setters of counts, sizes and options end in Changed(), which brings the
 * scroll position, the scroll bars and the picture into line; scroll bars, wheel and keys move the
 * position through SetFirst().
 */
#include "Grids.h"

#include "Graphics.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

namespace {

// Pixel positions far past any screen stay far past it, without overflowing.
int Pixels(long long cells, int extent)
{
    // The product is taken in 64 bits and capped at half the int range: 100,000,000 rows of 25
    // pixels would be 2,500,000,000, and become 1,073,741,823. The cap lets Start() add two such
    // values in an int.
    return int(std::min<long long>(cells * extent, std::numeric_limits<int>::max() / 2));
}

} // namespace

int TGridAxis::FixedCount() const
{
    // Fixed itself stays as set, so it applies in full again once Count grows. With Count 5 and
    // Fixed 9 this gives 4; with Count 0 or 1 it gives 0.
    return std::min(Fixed, std::max(0, Count - 1));
}

int TGridAxis::FixedExtent() const
{
    return Pixels(FixedCount(), Size + FixedLine);
}

int TGridAxis::Start(int i) const
{
    if (i < 0 || i >= Count)
        return -1;
    if (i < FixedCount())
        return Pixels(i, Size + FixedLine);
    // Cells beyond the far edge still get a position, so callers compare with Client or clip. With
    // cells of 24 plus a line of 1, one fixed cell and First 3, cell 5 starts at 25 + 2 * 25 = 75.
    if (i < First)
        return -1;
    return FixedExtent() + Pixels(i - First, Size + Line); // each at most half the range
}

int TGridAxis::At(int pos) const
{
    if (pos < 0 || pos >= Client)
        return -1;
    if (pos < FixedExtent())
        return pos / (Size + FixedLine);
    const int i = First + (pos - FixedExtent()) / (Size + Line);
    return i < Count ? i : -1;
}

int TGridAxis::LastShown() const
{
    const int room = Client - FixedExtent();
    if (room <= 0 || First >= Count)
        return FixedCount() - 1;
    // The -1 leaves out a cell that would start exactly at the client edge. With a step of 25,
    // room 50 shows two cells, while room 51 shows one pixel of a third.
    return std::min(Count - 1, First + (room - 1) / (Size + Line));
}

int TGridAxis::Capacity() const
{
    const int room = Client - FixedExtent() - Size;
    return room < 0 ? 0 : room / (Size + Line) + 1;
}

int TGridAxis::FullyVisible() const
{
    return std::max(0, std::min(Capacity(), Count - First));
}

int TGridAxis::MaxFirst() const
{
    // Where no cell fits whole, one is assumed, so the last cell can still be scrolled to. The
    // result is never below FixedCount(), which std::clamp in ClampFirst() relies on. Count 5, one
    // fixed cell and Capacity() 3 give 2.
    return std::max(FixedCount(), Count - std::max(1, Capacity()));
}

int TGridAxis::ClampFirst(int first) const
{
    return std::clamp(first, FixedCount(), MaxFirst());
}

TDrawGrid::TDrawGrid(QWidget* parent)
    : QAbstractScrollArea(parent), TControl(this), Color_(SysColor(TSysColor::Window)),
      FixedColor_(SysColor(TSysColor::BtnFace))
{
    Cols_.Size = 64;
    Rows_.Size = 24;
    UpdateLines();
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport is not erased before painting, so paintEvent() has to cover each damaged pixel
    // itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // A bar's value counts from the first scrollable cell, so value 0 stands for First ==
    // FixedCount().
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { SetTopRow(v + Rows_.FixedCount()); });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { SetLeftCol(v + Cols_.FixedCount()); });
    Changed();
}

void TDrawGrid::SetColCount(int count)
{
    Cols_.Count = std::max(0, count);
    // With no columns left both become -1, and a later, larger count leaves them there;
    // keyPressEvent() copes by starting from the first scrollable cell.
    Current_.X = std::min(Current_.X, Cols_.Count - 1);
    Anchor_.X = std::min(Anchor_.X, Cols_.Count - 1);
    Changed();
}

void TDrawGrid::SetRowCount(int count)
{
    Rows_.Count = std::max(0, count);
    Current_.Y = std::min(Current_.Y, Rows_.Count - 1);
    Anchor_.Y = std::min(Anchor_.Y, Rows_.Count - 1);
    Changed();
}

void TDrawGrid::SetFixedCols(int count)
{
    Cols_.Fixed = std::max(0, count);
    ResetToFirstCell();
}

void TDrawGrid::SetFixedRows(int count)
{
    Rows_.Fixed = std::max(0, count);
    ResetToFirstCell();
}

void TDrawGrid::ResetToFirstCell()
{
    // FixedCount() is used rather than Fixed, which may exceed the grid: 5 columns with 9 set as
    // fixed make column 4 current.
    Current_ = Anchor_ = {Cols_.FixedCount(), Rows_.FixedCount()};
    Cols_.First = Cols_.FixedCount();
    Rows_.First = Rows_.FixedCount();
    Changed();
}

void TDrawGrid::SetDefaultColWidth(int width)
{
    Cols_.Size = std::clamp(width, 1, MaxCellSize);
    Changed();
}

void TDrawGrid::SetDefaultRowHeight(int height)
{
    Rows_.Size = std::clamp(height, 1, MaxCellSize);
    Changed();
}

void TDrawGrid::SetGridLineWidth(int width)
{
    LineWidth_ = std::clamp(width, 0, MaxCellSize);
    UpdateLines();
    Changed();
}

void TDrawGrid::SetOptions(unsigned options)
{
    Options_ = options;
    UpdateLines();
    Changed();
}

void TDrawGrid::UpdateLines()
{
    // A line that is switched off has width 0, so the cells close up: rows of 24 with a line of 1
    // step by 24 instead of 25. Vertical lines widen the step of columns, horizontal ones that of
    // rows.
    auto line = [this](unsigned option) { return (Options_ & option) ? LineWidth_ : 0; };
    Cols_.FixedLine = line(goFixedVertLine);
    Cols_.Line = line(goVertLine);
    Rows_.FixedLine = line(goFixedHorzLine);
    Rows_.Line = line(goHorzLine);
}

void TDrawGrid::SetScrollBars(TScrollStyle bars)
{
    ScrollBars_ = bars;
    Changed();
}

void TDrawGrid::SetBorderStyle(TBorderStyle style)
{
    BorderStyle_ = style;
    // The frame style decides frameWidth(), which Geometry() subtracts, so it must be set before
    // Changed().
    setFrameStyle(style == TBorderStyle::Single ? QFrame::WinPanel | QFrame::Sunken
                                                : QFrame::NoFrame);
    Changed();
}

void TDrawGrid::SetDefaultDrawing(bool on)
{
    DefaultDrawing_ = on;
    viewport()->update();
}

void TDrawGrid::SetColor(const QColor& color)
{
    Color_ = color;
    viewport()->update();
}

void TDrawGrid::SetFixedColor(const QColor& color)
{
    FixedColor_ = color;
    viewport()->update();
}

TDrawGrid::TGeometry TDrawGrid::Geometry() const
{
    // Works on copies, so the stored axes keep no client extent that could go stale.
    TGeometry g{Cols_, Rows_};
    const int width = std::max(0, this->width() - 2 * frameWidth());
    const int height = std::max(0, this->height() - 2 * frameWidth());
    const int barExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool horzAllowed =
        ScrollBars_ == TScrollStyle::Horizontal || ScrollBars_ == TScrollStyle::Both;
    const bool vertAllowed =
        ScrollBars_ == TScrollStyle::Vertical || ScrollBars_ == TScrollStyle::Both;
    // A bar takes room from the other direction, so one bar can call for the other; showing
    // bars only ever shrinks the client, so this settles within three rounds.
    for (int round = 0; round < 3; ++round) {
        // Take default cells, an inside of 330 x 100 and bars of 16. The first round finds all
        // columns fitting but not all rows, so the vertical bar shows. That leaves 314 for the
        // columns, which need 324, so the second round adds the horizontal bar, and the third
        // finds nothing new.
        g.Cols.Client = std::max(0, width - (g.VertBar ? barExtent : 0));
        g.Rows.Client = std::max(0, height - (g.HorzBar ? barExtent : 0));
        const bool horz = horzAllowed && g.Cols.MaxFirst() > g.Cols.FixedCount();
        const bool vert = vertAllowed && g.Rows.MaxFirst() > g.Rows.FixedCount();
        if (horz == g.HorzBar && vert == g.VertBar)
            break;
        g.HorzBar = horz;
        g.VertBar = vert;
    }
    g.Cols.Client = std::max(0, width - (g.VertBar ? barExtent : 0));
    g.Rows.Client = std::max(0, height - (g.HorzBar ? barExtent : 0));
    return g;
}

void TDrawGrid::Changed()
{
    const TGeometry g = Geometry();
    // MaxFirst() does not depend on First, so the geometry taken before the move is good enough
    // for clamping.
    SetFirst(g.Cols.ClampFirst(Cols_.First), g.Rows.ClampFirst(Rows_.First));
    // SetFirst() returns early when the position stays, yet range and page step may have changed,
    // so the bars are set here as well. Geometry() is asked again to pick up the new First.
    UpdateScrollBars(Geometry());
    viewport()->update();
}

void TDrawGrid::UpdateScrollBars(const TGeometry& g)
{
    struct TBar {
        QScrollBar* Bar;
        const TGridAxis& Axis;
    };
    for (const TBar& b : {TBar{horizontalScrollBar(), g.Cols}, TBar{verticalScrollBar(), g.Rows}}) {
        // Without the blocker, setRange() and setValue() would emit valueChanged and call
        // SetTopRow() or SetLeftCol() from inside this update.
        const QSignalBlocker block(b.Bar);
        // With 100 rows, one fixed and Capacity() 10, MaxFirst() is 90 and the range is 0 to 89.
        b.Bar->setRange(0, b.Axis.MaxFirst() - b.Axis.FixedCount());
        b.Bar->setPageStep(std::max(1, b.Axis.Capacity()));
        b.Bar->setSingleStep(1);
        b.Bar->setValue(b.Axis.First - b.Axis.FixedCount());
        // Without tracking, the bar reports its value only when the thumb is released.
        b.Bar->setTracking((Options_ & goThumbTracking) != 0);
    }
    // Set here rather than left to the scroll area, which would show or hide a bar only on a
    // later pass of the event loop.
    setHorizontalScrollBarPolicy(g.HorzBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(g.VertBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TDrawGrid::SetFirst(int col, int row)
{
    // Both values must already be clamped by the caller. An unchanged position ends here, so it
    // neither repaints nor runs the handler.
    if (col == Cols_.First && row == Rows_.First)
        return;
    Cols_.First = col;
    Rows_.First = row;
    UpdateScrollBars(Geometry());
    viewport()->update();
    // The handler runs last, when the position and the bars already agree.
    Dispatch(HandlerName("OnTopLeftChanged").c_str(), [this] {
        if (OnTopLeftChanged)
            OnTopLeftChanged(this);
    });
}

void TDrawGrid::SetTopRow(int row)
{
    // Rows out of range are clamped, not refused, so the wheel can ask for a row before the start.
    SetFirst(Cols_.First, Geometry().Rows.ClampFirst(row));
}

void TDrawGrid::SetLeftCol(int col)
{
    SetFirst(Geometry().Cols.ClampFirst(col), Rows_.First);
}

int TDrawGrid::VisibleRowCount() const
{
    return Geometry().Rows.FullyVisible();
}

int TDrawGrid::VisibleColCount() const
{
    return Geometry().Cols.FullyVisible();
}

void TDrawGrid::SetCol(int col)
{
    // Fixed columns are refused too, so this cannot make one current.
    if (col < Cols_.FixedCount() || col >= Cols_.Count)
        return;
    MoveCurrent({col, Current_.Y}, false);
    ScrollInView(Current_);
}

void TDrawGrid::SetRow(int row)
{
    if (row < Rows_.FixedCount() || row >= Rows_.Count)
        return;
    MoveCurrent({Current_.X, row}, false);
    ScrollInView(Current_);
}

TGridRect TDrawGrid::Selection() const
{
    // The current cell may lie on either side of the anchor: anchor (3, 4) and current (1, 2) give
    // the rectangle 1, 2, 3, 4.
    return {std::min(Anchor_.X, Current_.X), std::min(Anchor_.Y, Current_.Y),
            std::max(Anchor_.X, Current_.X), std::max(Anchor_.Y, Current_.Y)};
}

QRect TDrawGrid::SelectionRect() const
{
    const TGridRect s = Selection();
    return QRect(QPoint(s.Left, s.Top), QPoint(s.Right, s.Bottom));
}

void TDrawGrid::SetSelection(const TGridRect& selection)
{
    const TGridRect before = Selection();
    const TGridCoord current = Current_;
    // The order of the corners carries meaning: left and top become the anchor, right and bottom
    // the current cell. MoveCurrent() may pass a left greater than the right, which Selection()
    // sorts out.
    Anchor_ = {selection.Left, selection.Top};
    Current_ = {selection.Right, selection.Bottom};
    // Only the cells whose look changed: those entering or leaving the selection, and the
    // current cell before and after.
    QRegion changed =
        QRegion(CellsRectInViewport(before)).xored(QRegion(CellsRectInViewport(Selection())));
    changed += CellsRectInViewport({current.X, current.Y, current.X, current.Y});
    changed += CellsRectInViewport({Current_.X, Current_.Y, Current_.X, Current_.Y});
    viewport()->update(changed);
}

void TDrawGrid::MoveCurrent(TGridCoord cell, bool keepAnchor)
{
    const TGridCoord anchor = keepAnchor ? Anchor_ : cell;
    SetSelection({anchor.X, anchor.Y, cell.X, cell.Y});
}

void TDrawGrid::ScrollInView(TGridCoord cell)
{
    const TGeometry g = Geometry();
    auto firstShowing = [](const TGridAxis& a, int i) {
        // Fixed cells always have their place, so they cause no scrolling. An index of -1, as in a
        // cleared selection, also ends here.
        if (i < a.FixedCount())
            return a.First;
        if (i < a.First)
            return i;
        const int shown = std::max(1, a.Capacity());
        // Scrolls just far enough to make the cell the last whole one: with First 1 and three
        // cells fitting, cell 6 gives First 4, showing 4 to 6.
        return i >= a.First + shown ? i - shown + 1 : a.First;
    };
    SetFirst(g.Cols.ClampFirst(firstShowing(g.Cols, cell.X)),
             g.Rows.ClampFirst(firstShowing(g.Rows, cell.Y)));
}

TGridCoord TDrawGrid::MouseCoord(int x, int y) const
{
    const TGeometry g = Geometry();
    const int col = g.Cols.At(x);
    const int row = g.Rows.At(y);
    if (col < 0 || row < 0)
        return {};
    return {col, row};
}

void TDrawGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    const TGridCoord c = MouseCoord(x, y);
    col = c.X;
    row = c.Y;
}

namespace {

// Start and end (exclusive) of the shown cells from `from` to `to`: the fixed ones and those
// scrolled into view; start is -1 when none shows.
std::pair<int, int> ShownSpan(const TGridAxis& a, int from, int to)
{
    int start = -1;
    int end = -1;
    // Called for the fixed part and then the scrolled part, so start stays with the first one that
    // shows and end moves on to the last.
    const auto add = [&](int lo, int hi) {
        if (lo > hi)
            return;
        if (start < 0)
            start = a.Start(lo);
        end = a.Start(hi) + a.Size;
    };
    add(std::max(from, 0), std::min(to, a.FixedCount() - 1));
    // Cells scrolled away between the two parts drop out. With one fixed cell, First 4 and
    // LastShown() 6, the range 0 to 5 runs from the fixed cell to the end of cell 5, while 2 to 3
    // adds nothing and leaves -1.
    add(std::max(from, a.First), std::min(to, a.LastShown()));
    return {start, end};
}

// The cells that show at least in part, fixed ones first.
std::vector<int> ShownCells(const TGridAxis& a)
{
    std::vector<int> cells;
    // Fixed cells alone may overflow the client, so each is checked. LastShown() then answers
    // FixedCount() - 1, and the second loop adds nothing.
    for (int i = 0; i < a.FixedCount() && a.Start(i) < a.Client; ++i)
        cells.push_back(i);
    for (int i = a.First; i <= a.LastShown(); ++i)
        cells.push_back(i);
    return cells;
}

} // namespace

QRect TDrawGrid::CellsRectInViewport(const TGridRect& cells) const
{
    const TGeometry g = Geometry();
    const auto [x0, x1] = ShownSpan(g.Cols, cells.Left, cells.Right);
    const auto [y0, y1] = ShownSpan(g.Rows, cells.Top, cells.Bottom);
    if (x0 < 0 || y0 < 0)
        return {};
    // The spans end exclusively but QRect's corner points are inclusive, hence the -1. The
    // intersection cuts off what sticks out past the client area.
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1)) &
           QRect(0, 0, g.Cols.Client, g.Rows.Client);
}

QRect TDrawGrid::CellRect(int ACol, int ARow) const
{
    const QRect r = CellsRectInViewport({ACol, ARow, ACol, ARow});
    return r.isEmpty() ? QRect() : r.translated(ClientOrigin());
}

void TDrawGrid::SetClientWidth(int width)
{
    // The difference is what border and scroll bar take now: a grid 200 wide with a client width
    // of 180, asked for 300, becomes 320 wide.
    resize(std::max(0, width) + (this->width() - ClientWidth()), height());
}

void TDrawGrid::SetClientHeight(int height)
{
    resize(width(), std::max(0, height) + (this->height() - ClientHeight()));
}

void TDrawGrid::InvalidateCell(int col, int row)
{
    const QRect r = CellsRectInViewport({col, row, col, row});
    if (!r.isEmpty())
        viewport()->update(r);
}

void TDrawGrid::RepaintCell(int col, int row)
{
    const QRect r = CellsRectInViewport({col, row, col, row});
    if (!r.isEmpty())
        viewport()->repaint(r);
}

TGridDrawState TDrawGrid::DrawState(int col, int row) const
{
    TGridDrawState state;
    state.Fixed = col < Cols_.FixedCount() || row < Rows_.FixedCount();
    // A fixed cell never counts as selected, even when a selection given to SetSelection() covers
    // it.
    state.Selected = !state.Fixed && Selection().Contains(col, row);
    state.Focused = hasFocus() && col == Current_.X && row == Current_.Y;
    return state;
}

void TDrawGrid::DrawCell(QPainter& painter, int col, int row, const QRect& rect)
{
    const TGridDrawState state = DrawState(col, row);
    // Saving and restoring keeps the pen, font and clip a handler sets from reaching the next
    // cell. The clip is intersected, so the painter's existing clip still holds.
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    if (DefaultDrawing_) {
        // The focused cell keeps the plain colour within a highlighted selection unless
        // goDrawFocusSelected is set.
        const bool highlight =
            state.Selected && (!state.Focused || (Options_ & goDrawFocusSelected));
        painter.fillRect(rect, state.Fixed ? FixedColor_
                               : highlight ? SysColor(TSysColor::Highlight)
                                           : Color_);
    } else if (!OnDrawCell) {
        // With neither default drawing nor a handler, this fill is all that covers the old pixels.
        painter.fillRect(rect, Color_);
    }
    if (OnDrawCell)
        Dispatch(HandlerName("OnDrawCell").c_str(),
                 [&] { OnDrawCell(this, col, row, rect, state, painter); });
    painter.restore();
    if (DefaultDrawing_ && state.Focused) {
        painter.save();
        painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so a cell of 64
        // is outlined with 63 to stay inside.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        painter.restore();
    }
}

void TDrawGrid::paintEvent(QPaintEvent* event)
{
    const TGeometry g = Geometry();
    const QRegion damaged = event->region();
    QPainter painter(viewport());
    const QColor lineColor = SysColor(TSysColor::BtnFace);
    // Cells in view, each with the lines after it.
    int endX = 0;
    // After the loops these hold the far edge of the last shown cells and their lines. If no cell
    // shows, the area stays empty and the fill at the end covers all the damage.
    int endY = 0;
    const std::vector<int> cols = ShownCells(g.Cols);
    for (const int row : ShownCells(g.Rows)) {
        const int y = g.Rows.Start(row);
        const int hLine = row < g.Rows.FixedCount() ? g.Rows.FixedLine : g.Rows.Line;
        endY = y + g.Rows.Size + hLine;
        for (const int col : cols) {
            const int x = g.Cols.Start(col);
            const int vLine = col < g.Cols.FixedCount() ? g.Cols.FixedLine : g.Cols.Line;
            // Must be set before the damage test below, or skipped cells would be missing from the
            // covered area.
            endX = x + g.Cols.Size + vLine;
            const QRect cell(x, y, g.Cols.Size, g.Rows.Size);
            const QRect box(x, y, g.Cols.Size + vLine, g.Rows.Size + hLine);
            if (!damaged.intersects(box))
                continue;
            // The vertical line takes the full box height, including the corner, so the horizontal
            // one needs only the cell's width.
            if (vLine > 0)
                painter.fillRect(QRect(cell.right() + 1, y, vLine, box.height()), lineColor);
            if (hLine > 0)
                painter.fillRect(QRect(x, cell.bottom() + 1, cell.width(), hLine), lineColor);
            // Damage that touches only a line does not run the cell handler.
            if (damaged.intersects(cell))
                DrawCell(painter, col, row, cell);
        }
    }
    // The rest of the viewport, past the last cells.
    const QRegion rest = (damaged & viewport()->rect()) - QRegion(0, 0, endX, endY);
    for (const QRect& r : rest)
        painter.fillRect(r, Color_);
}

void TDrawGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Changed();
}

void TDrawGrid::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // At least 1, so the page keys still move when no row fits whole.
    const int page = std::max(1, VisibleRowCount());
    const int lastCol = Cols_.Count - 1;
    const int lastRow = Rows_.Count - 1;
    const int firstCol = Cols_.FixedCount();
    const int firstRow = Rows_.FixedCount();
    // The current cell may be -1 after a cleared selection. With one fixed row and column, Down
    // then starts from (1, 1) and goes to (1, 2).
    TGridCoord to{std::max(Current_.X, firstCol), std::max(Current_.Y, firstRow)};
    switch (event->key()) {
    case Qt::Key_Left:
        --to.X;
        break;
    case Qt::Key_Right:
        ++to.X;
        break;
    case Qt::Key_Up:
        --to.Y;
        break;
    case Qt::Key_Down:
        ++to.Y;
        break;
    case Qt::Key_PageUp:
        to.Y -= page;
        break;
    case Qt::Key_PageDown:
        to.Y += page;
        break;
    case Qt::Key_Home:
        to = ctrl ? TGridCoord{firstCol, firstRow} : TGridCoord{firstCol, to.Y};
        break;
    case Qt::Key_End:
        to = ctrl ? TGridCoord{lastCol, lastRow} : TGridCoord{lastCol, to.Y};
        break;
    default:
        event->ignore();
        return;
    }
    // A grid that does not take the focus does not move by keys either.
    if (focusPolicy() == Qt::NoFocus || lastCol < firstCol || lastRow < firstRow) {
        event->ignore();
        return;
    }
    // Steps may overshoot: with 5 rows, PageDown by 3 from row 3 asks for 6 and lands on row 4.
    to = {std::clamp(to.X, firstCol, lastCol), std::clamp(to.Y, firstRow, lastRow)};
    const bool extend = (Options_ & goRangeSelect) && (event->modifiers() & Qt::ShiftModifier);
    MoveCurrent(to, extend);
    ScrollInView(to);
    event->accept();
}

void TDrawGrid::wheelEvent(QWheelEvent* event)
{
    if (ScrollBars_ != TScrollStyle::Vertical && ScrollBars_ != TScrollStyle::Both) {
        event->ignore();
        return;
    }
    // One row per notch; fine-grained wheels add up to notches.
    WheelRemainder_ += event->angleDelta().y();
    // Division and remainder both round towards zero, so leftovers keep their sign. With 120 per
    // notch, three turns of 50 make one notch and leave 30.
    const int notches = WheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
    WheelRemainder_ %= QWheelEvent::DefaultDeltasPerStep;
    // A positive delta means turning away from the user, which scrolls towards the first row.
    SetTopRow(TopRow() - notches);
    event->accept();
}

void TDrawGrid::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // DrawState() asks hasFocus(), so the current cell looks different once the focus comes or
    // goes.
    InvalidateCell(Current_.X, Current_.Y);
}

void TDrawGrid::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    InvalidateCell(Current_.X, Current_.Y);
}
