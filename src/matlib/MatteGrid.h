// The matte grid: a flat list of items laid out row by row in equal cells, each drawn by the
// grid's owner. The grid is exactly as high as its rows; its columns are as many as fit its
// width, a column counting once about two thirds of it fit.
#pragma once

#include "Grids.h"

#include <functional>

class TMatteGrid;

// Draws item Index into Rect; State.Selected tells whether its cell is in the selection.
using TDrawItemEvent = std::function<void(TMatteGrid* Sender, int Index, TGridDrawState State,
                                          QRect Rect, QPainter& Canvas)>;

class TMatteGrid : public TDrawGrid {
    Q_OBJECT
    Q_PROPERTY(int ItemCount READ ItemCount)
    Q_PROPERTY(QColor Color READ Color)
public:
    // No fixed cells, no lines, no scroll bars, no border, no focus, the parent's colour, an
    // empty selection, no items.
    explicit TMatteGrid(QWidget* parent);

    int ItemCount() const { return ItemCount_; }
    // Sets the count and lays the grid out.
    void SetItemCount(int count);

    // Item k sits in column k mod ColCount, row k div ColCount.
    int ItemIndex(int col, int row) const { return col + row * ColCount(); }

    // Columns for the client width, rows for the items, the client height for the rows; one
    // more pass when that changed the client size (the container re-arranged, say). The
    // selection is cleared when the column or row count changed.
    void UpdateLayout();
    // Layout passes run so far (one or two per UpdateLayout).
    int LayoutPasses() const { return LayoutPasses_; }

    static constexpr TGridRect NoSelection{-1, -1, -1, -1};

    TDrawItemEvent OnDrawItem;

protected:
    void changeEvent(QEvent* event) override;

private:
    void LayoutPass();
    void DrawCell(int col, int row, QRect rect, TGridDrawState state, QPainter& canvas);

    int ItemCount_ = 0;
    int LayoutPasses_ = 0;
    bool Laying_ = false; // UpdateLayout of this grid is running
};

// The columns UpdateLayout gives a client width of clientWidth for cells cellWidth wide:
// (clientWidth + round(0.34 x cellWidth)) div cellWidth, rounded halves to even, at least 1.
int MatteColumns(int clientWidth, int cellWidth);
