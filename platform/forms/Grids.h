// The draw grid: a rectangle of equal cells that the program draws.
//
// Cells are addressed by column and row. The first FixedCols columns and FixedRows rows stay in
// place; the others scroll by whole cells: TopRow is the first scrollable row shown, LeftCol the
// first scrollable column. The grid paints only the damaged cells and never erases its
// background first, so a cell handler that covers its rectangle draws without flicker.
//
// The current cell (Col, Row) and an anchor span the selection rectangle. A press selects
// nothing by itself (the owner's mouse handler decides); the arrow and page keys move the current
// cell when the grid takes the focus, and widen the selection only with goRangeSelect.
//
// Mouse positions are client coordinates, those of the viewport where the mouse events arrive;
// CellRect answers in the grid widget's own coordinates, which a border moves by its width.
#pragma once

#include "ControlEvents.h"
#include "Events.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QMouseEvent>
#include <QRect>

#include <functional>

class QPainter;

struct TGridCoord {
    int X = -1; // column
    int Y = -1; // row
    bool operator==(const TGridCoord&) const = default;
};

// A rectangle of cells, edges inclusive. (-1, -1, -1, -1) selects nothing.
struct TGridRect {
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const TGridRect&) const = default;
    bool Contains(int col, int row) const
    {
        return col >= Left && col <= Right && row >= Top && row <= Bottom;
    }
};

struct TGridDrawState {
    bool Selected = false; // inside the selection rectangle
    bool Focused = false;  // the current cell of a grid that has the focus
    bool Fixed = false;    // a fixed cell
};

enum TGridOption : unsigned {
    goFixedVertLine = 1,
    goFixedHorzLine = 2,
    goVertLine = 4,
    goHorzLine = 8,
    goRangeSelect = 16,
    goDrawFocusSelected = 32, // the focused cell is highlighted like the other selected ones
    goThumbTracking = 64,     // the cells follow the scroll bar thumb while it is dragged
};

enum class TScrollStyle { None, Horizontal, Vertical, Both };
enum class TBorderStyle { None, Single };

// One direction of a grid, columns or rows: equal cells, the first Fixed of them fixed, the
// others scrolled so that First is the first one shown. Positions are client pixels.
struct TGridAxis {
    int Count = 5;
    int Fixed = 1;     // as set; FixedCount() is what applies
    int Size = 64;     // of a cell, without its line
    int FixedLine = 0; // line after each fixed cell
    int Line = 0;      // line after each scrollable cell
    int First = 1;     // first scrollable cell shown
    int Client = 0;    // client extent

    // Fixed cells leave at least one cell to scroll.
    int FixedCount() const;
    int FixedExtent() const;
    // Where cell i starts; -1 when it is not shown (outside the grid, or scrolled away).
    int Start(int i) const;
    // The cell at position pos; -1 outside the cells.
    int At(int pos) const;
    // The last cell that shows at least in part; FixedCount() - 1 when none scrollable does.
    int LastShown() const;
    // Scrollable cells that fit whole beside the fixed ones.
    int Capacity() const;
    // Scrollable cells shown whole from First.
    int FullyVisible() const;
    // The largest First that still shows the last cell whole.
    int MaxFirst() const;
    int ClampFirst(int first) const;
};

// Draws one cell: Canvas is clipped to Rect and restored after the call.
using TDrawCellEvent = std::function<void(QObject* Sender, int ACol, int ARow, QRect Rect,
                                          TGridDrawState State, QPainter& Canvas)>;

class TDrawGrid : public QAbstractScrollArea, public TControl {
    Q_OBJECT
    Q_PROPERTY(int ColCount READ ColCount)
    Q_PROPERTY(int RowCount READ RowCount)
    Q_PROPERTY(int TopRow READ TopRow)
    // left, top, right and bottom of the selection rectangle
    Q_PROPERTY(QRect Selection READ SelectionRect)
    Q_PROPERTY(int Col READ Col)
    Q_PROPERTY(int Row READ Row)
public:
    // The toolkit's defaults: 5 x 5 cells of 64 x 24, one fixed column and row, grid lines, a
    // border, both scroll bars.
    explicit TDrawGrid(QWidget* parent);

    // Counts below 0 count as 0; fixed counts are kept below the cell counts where they apply.
    // A new fixed count scrolls back to the start and makes the first scrollable cell current,
    // a smaller cell count moves the current cell and anchor into the grid.
    int ColCount() const { return Cols_.Count; }
    void SetColCount(int count);
    int RowCount() const { return Rows_.Count; }
    void SetRowCount(int count);
    int FixedCols() const { return Cols_.Fixed; }
    void SetFixedCols(int count);
    int FixedRows() const { return Rows_.Fixed; }
    void SetFixedRows(int count);
    static constexpr int MaxCellSize = 32767;
    // Sizes are kept from 1 (line widths from 0) to MaxCellSize.
    int DefaultColWidth() const { return Cols_.Size; }
    void SetDefaultColWidth(int width);
    int DefaultRowHeight() const { return Rows_.Size; }
    void SetDefaultRowHeight(int height);
    int GridLineWidth() const { return LineWidth_; }
    void SetGridLineWidth(int width);
    unsigned Options() const { return Options_; }
    void SetOptions(unsigned options);
    TScrollStyle ScrollBars() const { return ScrollBars_; }
    void SetScrollBars(TScrollStyle bars);
    TBorderStyle BorderStyle() const { return BorderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    // Off: cells are painted by OnDrawCell alone, without the background and highlight first.
    bool DefaultDrawing() const { return DefaultDrawing_; }
    void SetDefaultDrawing(bool on);
    QColor Color() const { return Color_; }
    void SetColor(const QColor& color);
    QColor FixedColor() const { return FixedColor_; }
    void SetFixedColor(const QColor& color);

    // Scrolling, kept between the fixed cells and the last position that shows the last cell
    // whole. A change runs OnTopLeftChanged.
    int TopRow() const { return Rows_.First; }
    void SetTopRow(int row);
    int LeftCol() const { return Cols_.First; }
    void SetLeftCol(int col);
    // Scrollable rows (columns) shown whole from TopRow (LeftCol).
    int VisibleRowCount() const;
    int VisibleColCount() const;

    // The current cell. Setting it (a cell of the grid, else ignored) also moves the anchor, so
    // the selection becomes that cell.
    int Col() const { return Current_.X; }
    void SetCol(int col);
    int Row() const { return Current_.Y; }
    void SetRow(int row);
    TGridRect Selection() const;
    // Taken as given, so (-1, -1, -1, -1) clears the selection and the current cell.
    void SetSelection(const TGridRect& selection);
    QRect SelectionRect() const;

    // The cell at a client (viewport) point; (-1, -1) outside the cells.
    TGridCoord MouseCoord(int x, int y) const;
    void MouseToCell(int x, int y, int& col, int& row) const;
    // The visible part of a cell in the grid widget's coordinates; empty when none of it shows.
    Q_INVOKABLE QRect CellRect(int ACol, int ARow) const;

    // The area inside the border and scroll bars, where the cells are.
    int ClientWidth() const { return Geometry().Cols.Client; }
    int ClientHeight() const { return Geometry().Rows.Client; }
    void SetClientWidth(int width);
    void SetClientHeight(int height);

    // Marks a cell for the next paint; RepaintCell paints it now.
    void InvalidateCell(int col, int row);
    void RepaintCell(int col, int row);

    TDrawCellEvent OnDrawCell;
    TNotifyEvent OnTopLeftChanged;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    // Presses and releases stay with the grid; its owner's mouse handlers see them.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int, int) override {}

private:
    // Both axes with their client extents, and which scroll bars show; from the widget's size,
    // so it holds for a hidden grid too.
    struct TGeometry {
        TGridAxis Cols;
        TGridAxis Rows;
        bool HorzBar = false;
        bool VertBar = false;
    };
    TGeometry Geometry() const;
    QPoint ClientOrigin() const { return {frameWidth(), frameWidth()}; }
    void UpdateLines();
    void ResetToFirstCell();
    // After a change of counts, sizes, options or the widget's size: keeps the scroll position
    // in range, sets the scroll bars and repaints.
    void Changed();
    void UpdateScrollBars(const TGeometry& g);
    void SetFirst(int col, int row);
    void MoveCurrent(TGridCoord cell, bool keepAnchor);
    void ScrollInView(TGridCoord cell);
    // The part of the viewport that a rectangle of cells covers where it shows.
    QRect CellsRectInViewport(const TGridRect& cells) const;
    TGridDrawState DrawState(int col, int row) const;
    void DrawCell(QPainter& painter, int col, int row, const QRect& rect);

    TGridAxis Cols_;
    TGridAxis Rows_;
    int LineWidth_ = 1;
    unsigned Options_ = goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine;
    TScrollStyle ScrollBars_ = TScrollStyle::Both;
    TBorderStyle BorderStyle_ = TBorderStyle::Single;
    bool DefaultDrawing_ = true;
    QColor Color_;
    QColor FixedColor_;
    TGridCoord Current_{1, 1};
    TGridCoord Anchor_{1, 1};
    int WheelRemainder_ = 0;
};
