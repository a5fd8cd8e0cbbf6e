#include "MatteGrid.h"

#include <QEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>

namespace {

// Set while a grid runs its extra layout pass: no grid starts another one meanwhile, so a
// container that re-arranges its grids back and forth cannot keep them laying out.
bool ExtraPassRunning = false;

} // namespace

int MatteColumns(int clientWidth, int cellWidth)
{
    if (cellWidth <= 0)
        return 1;
    // 0.34 x cellWidth in hundredths, so that a half is exact.
    const long long hundredths = 34LL * cellWidth;
    long long slack = hundredths / 100;
    const long long rest = hundredths % 100;
    if (rest > 50 || (rest == 50 && slack % 2 == 1))
        ++slack;
    return static_cast<int>(std::max(1LL, (clientWidth + slack) / cellWidth));
}

TMatteGrid::TMatteGrid(QWidget* parent) : TDrawGrid(parent)
{
    SetFixedCols(0);
    SetFixedRows(0);
    SetOptions(0);
    SetGridLineWidth(0);
    SetDefaultDrawing(false);
    SetScrollBars(TScrollStyle::None);
    SetBorderStyle(TBorderStyle::None);
    setFocusPolicy(Qt::NoFocus);
    SetColor(palette().color(QPalette::Window));
    SetSelection(NoSelection);
    // Runs behind the grid's firewall; the item handler is called from inside it.
    OnDrawCell = [this](QObject*, int col, int row, QRect rect, TGridDrawState state,
                        QPainter& canvas) { DrawCell(col, row, rect, state, canvas); };
}

void TMatteGrid::SetItemCount(int count)
{
    ItemCount_ = std::max(0, count);
    UpdateLayout();
}

void TMatteGrid::UpdateLayout()
{
    // A request from inside this grid's own layout (its container re-arranging while the
    // height is set): the running layout looks at the client size afterwards.
    if (Laying_)
        return;
    Laying_ = true;
    const auto done = qScopeGuard([this] { Laying_ = false; });
    const int cols = ColCount();
    const int rows = RowCount();
    const QSize client(ClientWidth(), ClientHeight());
    LayoutPass();
    if (QSize(ClientWidth(), ClientHeight()) != client && !ExtraPassRunning) {
        ExtraPassRunning = true;
        const auto extraDone = qScopeGuard([] { ExtraPassRunning = false; });
        LayoutPass();
    }
    if (ColCount() != cols || RowCount() != rows)
        SetSelection(NoSelection);
    viewport()->update();
}

void TMatteGrid::LayoutPass()
{
    ++LayoutPasses_;
    SetLeftCol(0);
    const int cols = MatteColumns(ClientWidth(), DefaultColWidth());
    if (cols != ColCount())
        SetColCount(cols);
    const int rows = std::max(1, (ItemCount_ + cols - 1) / cols);
    if (rows != RowCount())
        SetRowCount(rows);
    // The height of an absurdly long grid stops where a widget's must.
    SetClientHeight(static_cast<int>(
        std::min<long long>(1LL * rows * DefaultRowHeight(), QWIDGETSIZE_MAX / 2)));
}

void TMatteGrid::DrawCell(int col, int row, QRect rect, TGridDrawState state, QPainter& canvas)
{
    const int index = ItemIndex(col, row);
    if (index < 0 || index >= ItemCount_ || !OnDrawItem)
        canvas.fillRect(rect, Color());
    else
        OnDrawItem(this, index, state, rect, canvas);
}

void TMatteGrid::changeEvent(QEvent* event)
{
    TDrawGrid::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        SetColor(palette().color(QPalette::Window));
}
