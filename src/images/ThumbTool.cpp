/*
 * Lays out, fills and paints a grid of thumbnails and turns presses on it into drags and viewer
 * windows. Folder changes, resizes, scrolling and zooming lead to RefreshClick, which fits the
 * grid to the size globals, has Cache plan its load queue, hands the open part of that queue to
 * the workers and starts UpdateTimer. Each tick runs LoadNextThumb, which moves a finished
 * thumbnail into its slot and repaints that cell through RenderCell. Bounds checks go by FileCount
 * but then index Cache.Thumbs, so both lists must keep the same length.
 */
#include "ThumbTool.h"

#include "ComCtrls.h"
#include "Controls.h"
#include "FileCtrl.h"
#include "FileUtils.h"
#include "FolderNames.h"
#include "Graphics.h"
#include "Matte.h"
#include "PictureView.h"
#include "StdCtrls.h"
#include "Timer.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

std::int32_t ThumbSizeX = 56;
std::int32_t ThumbSizeY = 56;
std::int32_t ThumbBufferKB = 4096;
std::int32_t ThumbThreads = DefaultThumbThreads();
std::int32_t GridColumns = 5;
std::int32_t LabelHeight = 14;
std::int32_t CellGap = 4;
std::int32_t FrameWidth = 6;
std::unique_ptr<TPGPicture> CellImage;
std::unique_ptr<TPGPicture> ThumbImage;
std::string DraggedImageFile;

TThumbToolForm* ThumbToolForm = nullptr;

// With the initial values a cell is 56 + 4 + 6 = 66 wide and 56 + 4 + 6 + 14 = 80 high.
QSize CellSize()
{
    return {ThumbSizeX + CellGap + FrameWidth, ThumbSizeY + CellGap + FrameWidth + LabelHeight};
}

// Half the gap lies on each side, so neighbouring frames stand a full CellGap apart. Initially
// this is 62 x 62 at (2, 2).
QRect FrameRect()
{
    return {CellGap / 2, CellGap / 2, ThumbSizeX + FrameWidth, ThumbSizeY + FrameWidth};
}

// Centred in the frame: the corner is half the gap plus half the frame room, initially (4 + 6) / 2
// = 5.
QRect ImageRect()
{
    const int corner = (CellGap + FrameWidth) / 2;
    return {corner, corner, ThumbSizeX, ThumbSizeY};
}

// Starts where the frame ends: initially y = 56 + 2 + 6 = 64, and the 14 pixel strip ends at 78,
// leaving the other half of the gap below it.
QRect LabelRect()
{
    return {CellGap / 2, ThumbSizeY + CellGap / 2 + FrameWidth, ThumbSizeX + FrameWidth,
            LabelHeight};
}

namespace {

// GridColumns is at least 1 once a refresh ran; the cell arithmetic never divides by less.
std::int32_t Columns()
{
    return std::max(GridColumns, 1);
}

// The enumerators are the panel indexes given to SetPanelText, so their order must match the rows
// of StatusPanels.
enum TStatusPanel { ThumbsPanel, SizePanel, ProgressPanel, BufferPanel };
struct TStatusPanelRow {
    int Width;
    TStatusPanelStyle Style;
};
// In panel order; the first one shows the loading bar.
constexpr TStatusPanelRow StatusPanels[] = {{64, TStatusPanelStyle::OwnerDraw},
                                            {54, TStatusPanelStyle::Text},
                                            {100, TStatusPanelStyle::Text},
                                            {140, TStatusPanelStyle::Text}};

// Passes width and height instead of right and bottom, because QRect::right() is one less than x +
// width.
TPGRect PGRect(const QRect& r)
{
    return Bounds(r.x(), r.y(), r.width(), r.height());
}

// File names are bytes in the system's file name encoding, so they are decoded as such for
// display.
QString FileText(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// A square thumbnail size from a zoom, kept positive however narrow the grid.
std::int32_t ZoomedSize(int clientWidth, int columns)
{
    return std::clamp(clientWidth / columns - CellGap - FrameWidth, MinZoomThumbSize, MaxThumbSize);
}

} // namespace

// Row by row: with 5 columns, column 2 of row 3 is slot 2 + 3 * 5 = 17. The result can lie past
// the last file, so callers check it against FileCount.
std::int32_t CellToIndex(std::int32_t column, std::int32_t row)
{
    return column + row * Columns();
}

// Inverse of CellToIndex: with 5 columns, slot 17 gives 17 % 5 = column 2 and 17 / 5 = row 3.
// Expects an index of 0 or more.
void IndexToCell(std::int32_t index, std::int32_t& column, std::int32_t& row)
{
    column = index % Columns();
    row = index / Columns();
}

TThumbToolForm::TThumbToolForm(QWidget* parent) : TForm(parent)
{
    setObjectName("ThumbToolForm");
    SetCaption("Thumbnailer");

    StatusBar = new TStatusBar(this);
    StatusBar->setObjectName("StatusBar");
    SetAlign(StatusBar, TAlign::Bottom);

    Panel1 = new TPanel(this);
    Panel1->setObjectName("Panel1");
    Panel1->SetBevelOuter(TBevelCut::None);
    SetAlign(Panel1, TAlign::Client);

    DrawGrid = new TDrawGrid(Panel1);
    DrawGrid->setObjectName("DrawGrid");
    DrawGrid->SetColor(SysColor(TSysColor::BtnShadow));
    DrawGrid->SetFixedCols(0);
    DrawGrid->SetFixedRows(0);
    DrawGrid->SetOptions(goThumbTracking);
    DrawGrid->SetScrollBars(TScrollStyle::Vertical);
    // DrawGridDrawCell paints the whole cell, background and selection included.
    DrawGrid->SetDefaultDrawing(false);
    DrawGrid->setFont(PixelFont("Arial", 9));
    DrawGrid->setToolTip("Dbl-Click to view image");
    SetAlign(DrawGrid, TAlign::Client);

    for (const TStatusPanelRow& panel : StatusPanels)
        StatusBar->AddPanel(panel.Width, panel.Style);

    FileListBox = new TFileListBox(this);
    FileListBox->setObjectName("FileListBox");
    FileListBox->hide();

    UpdateTimer = new TTimer(this);
    UpdateTimer->setObjectName("UpdateTimer");
    UpdateTimer->SetEnabled(false);
    UpdateTimer->SetInterval(1);

    DragTimer = new TTimer(this);
    DragTimer->setObjectName("DragTimer");
    DragTimer->SetEnabled(false);
    DragTimer->SetInterval(100);

    using T = TThumbToolForm;
    using namespace std::placeholders;
    // Bound after every control exists: a resize or scroll leads to RefreshClick, which uses the
    // status bar and the timer.
    Panel1->OnResize = std::bind(&T::Panel1Resize, this, _1);
    DrawGrid->OnDrawCell = std::bind(&T::DrawGridDrawCell, this, _1, _2, _3, _4, _5, _6);
    DrawGrid->OnTopLeftChanged = std::bind(&T::DrawGridTopLeftChanged, this, _1);
    DrawGrid->OnMouseWheelDown = std::bind(&T::DrawGridMouseWheelDown, this, _1, _2, _3, _4);
    DrawGrid->OnMouseWheelUp = std::bind(&T::DrawGridMouseWheelUp, this, _1, _2, _3, _4);
    DrawGrid->OnMouseDown = std::bind(&T::DrawGridMouseDown, this, _1, _2, _3, _4, _5);
    DrawGrid->OnMouseUp = std::bind(&T::DrawGridMouseUp, this, _1, _2, _3, _4, _5);
    DrawGrid->OnStartDrag = std::bind(&T::DrawGridStartDrag, this, _1);
    DrawGrid->OnEndDrag = std::bind(&T::DrawGridEndDrag, this, _1, _2, _3, _4);
    DrawGrid->OnDragOver = std::bind(&T::DrawGridDragOver, this, _1, _2, _3, _4, _5, _6);
    StatusBar->OnDrawPanel = std::bind(&T::StatusBarDrawPanel, this, _1, _2, _3, _4);
    UpdateTimer->OnTimer = std::bind(&T::UpdateTimerTimer, this, _1);
    DragTimer->OnTimer = std::bind(&T::DragTimerTimer, this, _1);

    // The creation step.
    FileListBox->SetMask(std::string(ThumbFileMask));
    StatusBar->setFont(DrawGrid->font());
    LoadInterval = UpdateTimer->Interval();
}

TThumbToolForm::~TThumbToolForm()
{
    // Another browser may already be registered here, and its pointer must survive this one's end.
    if (ThumbToolForm == this)
        ThumbToolForm = nullptr;
}

void TThumbToolForm::FormClose(TCloseAction& action)
{
    action = TCloseAction::Free;
}

void TThumbToolForm::PathChange()
{
    // The folder shown already keeps its thumbnails. (Compared with the folder the cache
    // shows, not the file list's, which starts in the process's folder before showing any.)
    if (!Cache.Folder.empty() && SameFolder(Cache.Folder, PendingPath))
        return;
    // A folder that cannot be opened leaves the browser as it is.
    if (!FileListBox->SetDirectory(PendingPath))
        return;
    // The names come first, because ResetThumbs makes one slot per name. Both must be done before
    // SetTopRow, since a scroll can reach RefreshClick through DrawGridTopLeftChanged and plan
    // with them.
    Cache.SetFiles(FileListBox->Files(), FileListBox->Directory());
    Cache.ResetThumbs();
    DrawGrid->SetTopRow(0);
    RefreshClick();
}

void TThumbToolForm::RefreshClick()
{
    // The sizes are settings that can hold any number, so they are clamped before the cell size,
    // the cache and the divisions below use them.
    ThumbSizeX = std::clamp(ThumbSizeX, 1, MaxThumbSize);
    ThumbSizeY = std::clamp(ThumbSizeY, 1, MaxThumbSize);
    const QSize cell = CellSize();
    // A last column counts once about two thirds of it fits. With 66 pixel cells, a width of 374
    // gives (374 + 22.44) / 66 = 6.006, so 6 columns, while 373 gives 5.
    GridColumns = std::max(
        1, static_cast<int>((DrawGrid->ClientWidth() + 0.34 * cell.width()) / cell.width()));
    // SetThumbSize computes Capacity from BufferKB, and PlanLoad needs Columns and Capacity, so
    // this order matters.
    Cache.Columns = GridColumns;
    Cache.BufferKB = ThumbBufferKB;
    Cache.SetThumbSize(ThumbSizeX, ThumbSizeY);

    const int files = FileCount();
    // Rounds up: 11 files in 5 columns give (11 + 4) / 5 = 3 rows, and no files give 0. The 64-bit
    // sum cannot overflow.
    const int rows = static_cast<int>((std::int64_t{files} + GridColumns - 1) / GridColumns);
    // The grid's setters run only on a real change, so a refresh caused by scrolling leaves its
    // layout alone.
    if (DrawGrid->ColCount() != GridColumns)
        DrawGrid->SetColCount(GridColumns);
    if (DrawGrid->RowCount() != rows)
        DrawGrid->SetRowCount(rows);
    if (DrawGrid->DefaultColWidth() != cell.width())
        DrawGrid->SetDefaultColWidth(cell.width());
    if (DrawGrid->DefaultRowHeight() != cell.height())
        DrawGrid->SetDefaultRowHeight(cell.height());

    // Read after the grid has its new shape, so the plan follows the rows now shown. PlanWorkers
    // comes after PlanLoad because it reads the new queue.
    Cache.TopRow = DrawGrid->TopRow();
    Cache.PlanLoad();
    PlanWorkers();

    StatusBar->SetPanelText(ThumbsPanel,
                            QString::asprintf("%d thumbs", std::min(Cache.Capacity, files)));
    StatusBar->SetPanelText(SizePanel, QString::asprintf("%d x %d", ThumbSizeX, ThumbSizeY));
    StatusBar->SetPanelText(BufferPanel, QString::asprintf("%.2f Mb buffer for %d images in folder",
                                                           ThumbBufferKB / 1024.0, files));
    // An interval below 1 ms (a settings file can hold one) would never tick.
    LoadInterval = std::max(LoadInterval, 1);
    // Only an interval that cannot tick is replaced here. A longer one, set as a pause, runs out
    // first and is reset by UpdateTimerTimer.
    if (UpdateTimer->Interval() < 1)
        UpdateTimer->SetInterval(LoadInterval);
    // Also restarts a loader that had finished. If no slot needs work, the next ticks run through
    // the queue and stop the timer again.
    UpdateTimer->SetEnabled(true);
}

void TThumbToolForm::UpdateTimerTimer(QObject*)
{
    // The end of a pause another window asked for.
    if (UpdateTimer->Interval() != LoadInterval)
        UpdateTimer->SetInterval(LoadInterval);
    LoadNextThumb();
}

void TThumbToolForm::LoadNextThumb()
{
    // Slots that are already current are skipped within one tick; every other outcome ends the
    // tick, so the window stays responsive between thumbnails.
    for (;;) {
        const std::int32_t loadedBefore = Cache.LoadedCount;
        if (Cache.QueuePos >= static_cast<std::int32_t>(Cache.LoadQueue.size())) {
            // Queue finished: the timer rests until a refresh or the end of a drag starts it. The
            // repaint also updates the progress text, which StatusBarDrawPanel sets.
            UpdateTimer->SetEnabled(false);
            StatusBar->repaint();
            return;
        }
        const std::int32_t index = Cache.LoadQueue[std::size_t(Cache.QueuePos++)];
        ReadingIndex = index;
        // A reference into Cache.Thumbs, used until the end of the pass, so nothing called in
        // between may rebuild that vector.
        std::unique_ptr<TThumb>& slot = Cache.Thumbs[std::size_t(index)];
        if (!NeedsThumb(slot.get(), ThumbSizeX, ThumbSizeY)) {
            if (slot && !slot->HasPixels())
                return; // failed: not tried again while it stays
            continue;   // current: costs no tick
        }
        std::unique_ptr<TThumb> made;
        // The old thumbnail stays in its slot while a worker is busy, so the cell can go on
        // showing it stretched.
        if (!TakeMadeThumb(index, made)) {
            --Cache.QueuePos; // the next tick asks again
            return;
        }
        // LoadedCount must equal the number of filled slots. Replacing a thumbnail takes one off
        // here and adds one below, which leaves the count as it was and needs no status repaint.
        if (slot) {
            slot.reset(); // made at another size
            --Cache.LoadedCount;
        }
        slot = std::move(made);
        RedrawThumb(index);
        // A null result leaves the slot empty and uncounted; a failed thumbnail without pixels is
        // still an object and counts.
        if (slot)
            ++Cache.LoadedCount;
        if (Cache.LoadedCount != loadedBefore)
            StatusBar->repaint();
        return;
    }
}

// The job carries its own path and size, so a worker needs nothing from the cache. The index must
// be a valid slot.
TThumbJob TThumbToolForm::JobFor(std::int32_t index) const
{
    return {index, FolderChild(Cache.Folder, Cache.FileNames[std::size_t(index)]), ThumbSizeX,
            ThumbSizeY};
}

void TThumbToolForm::PlanWorkers()
{
    const int threads = std::clamp(ThumbThreads, 0, MaxThumbThreads);
    if (threads == 0) {
        // Without workers, TakeMadeThumb makes each thumbnail on this thread.
        Workers_.reset();
        return;
    }
    if (!Workers_ || Workers_->Count() != threads)
        Workers_ = std::make_unique<TThumbWorkers>(threads);
    // The slots the loader will fill, in its order.
    std::vector<TThumbJob> jobs;
    // Starts at QueuePos, because the loader is already past the earlier entries, and applies the
    // loader's own NeedsThumb test so that no worker makes a thumbnail nobody will take.
    for (std::size_t i = std::size_t(Cache.QueuePos); i < Cache.LoadQueue.size(); ++i) {
        const std::int32_t index = Cache.LoadQueue[i];
        if (NeedsThumb(Cache.Thumbs[std::size_t(index)].get(), ThumbSizeX, ThumbSizeY))
            jobs.push_back(JobFor(index));
    }
    Workers_->Plan(jobs);
}

bool TThumbToolForm::TakeMadeThumb(std::int32_t index, std::unique_ptr<TThumb>& made)
{
    // The job is built again from the current size and path to ask for exactly what the slot needs
    // now. Work that was not planned falls through to MakeThumb below.
    if (Workers_) {
        switch (Workers_->Take(JobFor(index), made)) {
        case TThumbWorkers::TTake::Ready:
            UseThumbPackSettings(); // as MakeThumb on this thread leaves them
            return true;
        case TThumbWorkers::TTake::Pending:
            return false;
        case TThumbWorkers::TTake::NotPlanned:
            break;
        }
    }
    made = Cache.MakeThumb(JobFor(index).Path);
    return true;
}

void TThumbToolForm::DrawGridDrawCell(QObject*, int ACol, int ARow, QRect Rect,
                                      TGridDrawState State, QPainter& Canvas)
{
    // CellImage is shared by all cells, so it must be drawn at once, before the next RenderCell
    // overwrites it.
    RenderCell(CellToIndex(ACol, ARow), State.Selected);
    Canvas.drawImage(Rect.topLeft(), PictureImage(std::as_const(*CellImage)));
}

void TThumbToolForm::RenderCell(std::int32_t index, bool selected)
{
    if (!CellImage)
        CellImage = std::make_unique<TPGPicture>();
    if (!ThumbImage)
        ThumbImage = std::make_unique<TPGPicture>();
    const QSize cell = CellSize();
    if (CellImage->Width() != cell.width() || CellImage->Height() != cell.height())
        CellImage->SetSize(cell.width(), cell.height(), ThumbPixelFormat);

    // The canvas paints straight into CellImage's pixels, so it is taken only after SetSize has
    // settled the picture's size.
    QImage canvas = PictureImage(*CellImage);
    QPainter p(&canvas);
    p.fillRect(canvas.rect(), SysColor(selected ? TSysColor::Highlight : TSysColor::BtnShadow));
    if (index < 0 || index >= FileCount())
        return;
    const QRect image = ImageRect();
    p.fillRect(image, SysColor(TSysColor::BtnFace));

    // An empty slot shows just the blank picture area and the frame. A failed thumbnail gets its
    // file name too, but no picture.
    if (const TThumb* t = Cache.Thumbs[std::size_t(index)].get()) {
        if (t->HasPixels()) {
            t->CopyPixelsTo(*ThumbImage);
            const bool current = t->Width == ThumbSizeX && t->Height == ThumbSizeY;
            const bool small =
                t->HeaderInfo.ImageWidth <= t->Width && t->HeaderInfo.ImageHeight <= t->Height;
            const bool fits = t->Width <= ThumbSizeX && t->Height <= ThumbSizeY;
            // Drawn unscaled and centred when it has the current size, or when the whole image
            // fitted the older, smaller thumbnail. After a change from 56 to 72, the thumbnail of
            // a 40 x 30 image is drawn at offset (72 - 56) / 2 = 8, while that of an 800 x 600
            // image is stretched.
            if ((small || current) && fits) {
                p.drawImage(image.topLeft() +
                                QPoint((ThumbSizeX - t->Width) / 2, (ThumbSizeY - t->Height) / 2),
                            PictureImage(std::as_const(*ThumbImage)));
            } else {
                // An older size, shown stretched until the loader remakes it.
                p.end();
                CellImage->StretchMode = smPrecise;
                CellImage->StretchDraw(PGRect(image), *ThumbImage);
                p.begin(&canvas);
            }
        }
        const QRect label = LabelRect();
        p.fillRect(label, SysColor(TSysColor::BtnFace));
        // The text rectangle is wider than the strip, so the clip cuts long names. Restoring the
        // painter keeps that clip away from the frame drawn last.
        p.save();
        p.setClipRect(label);
        p.setFont(DrawGrid->font());
        p.setPen(SysColor(TSysColor::BtnText));
        p.drawText(QRect(label.topLeft() + QPoint(3, 2), QSize(MaxThumbSize, LabelHeight)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   FileText(ExtractFileName(t->FileName)));
        p.restore();
        DrawEdge(p, label, TEdge::SunkenOuter);
    }
    DrawEdge(p, FrameRect().adjusted(1, 1, -1, -1), TEdge::Raised);
}

void TThumbToolForm::RedrawThumb(std::int32_t index)
{
    std::int32_t column = 0, row = 0;
    IndexToCell(index, column, row);
    // A cell out of view needs no painting now; it is drawn from its slot when it scrolls in.
    if (DrawGrid->CellRect(column, row).isEmpty())
        return;
    DrawGrid->RepaintCell(column, row);
}

void TThumbToolForm::StatusBarDrawPanel(QObject*, int Panel, QRect Rect, QPainter& Canvas)
{
    const int files = FileCount();
    if (Panel != ThumbsPanel || files == 0)
        return;
    // The bar is full when all that can be held is loaded: with a capacity of 300, 120 files and
    // 30 loaded, it covers 30 / 120, a quarter of the panel. A capacity of 0 gives an empty bar
    // instead of a division by zero.
    const int holdable = std::min(Cache.Capacity, files);
    const double fraction =
        holdable > 0 ? std::min(1.0, static_cast<double>(Cache.LoadedCount) / holdable) : 0.0;
    QRect bar = Rect;
    bar.setWidth(static_cast<int>(Rect.width() * fraction));
    if (bar.width() > 0)
        DrawEdge(Canvas, bar, TEdge::Raised);
    Canvas.setFont(DrawGrid->font());
    Canvas.setPen(SysColor(TSysColor::BtnText));
    Canvas.drawText(QRect(Rect.topLeft() + QPoint(8, 2), Rect.size()),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    StatusBar->PanelText(ThumbsPanel));
    // The first number is the slot examined last, not a count, so it follows the order of the load
    // queue.
    StatusBar->SetPanelText(ProgressPanel,
                            fraction >= 1.0
                                ? QString("Done.")
                                : QString::asprintf("Reading (%d of %d)...", ReadingIndex, files));
}

void TThumbToolForm::ZoomInClick()
{
    // Keeps the divisor below at 1 or more. With a client width of 330 and 5 columns, the size
    // becomes 330 / 4 - 10 = 72 at the initial gap and frame, and the refresh then finds 4
    // columns.
    GridColumns = std::max(GridColumns, 2);
    ThumbSizeX = ThumbSizeY = ZoomedSize(DrawGrid->ClientWidth(), GridColumns - 1);
    RefreshClick();
}

void TThumbToolForm::ZoomOutClick()
{
    if (ThumbSizeX <= MinZoomThumbSize)
        return;
    ThumbSizeX = ThumbSizeY = ZoomedSize(DrawGrid->ClientWidth(), GridColumns + 1);
    RefreshClick();
}

void TThumbToolForm::Panel1Resize(QObject*)
{
    DrawGrid->viewport()->update();
    RefreshClick();
}

void TThumbToolForm::DrawGridTopLeftChanged(QObject*)
{
    RefreshClick();
}

void TThumbToolForm::DrawGridMouseWheelDown(QObject*, TShiftState, QPoint, bool& Handled)
{
    // The last page stays full: with 20 rows and 4 visible, the top row stops at 16.
    if (DrawGrid->TopRow() < DrawGrid->RowCount() - DrawGrid->VisibleRowCount())
        DrawGrid->SetTopRow(DrawGrid->TopRow() + 1);
    Handled = true;
}

void TThumbToolForm::DrawGridMouseWheelUp(QObject*, TShiftState, QPoint, bool& Handled)
{
    if (DrawGrid->TopRow() > 0)
        DrawGrid->SetTopRow(DrawGrid->TopRow() - 1);
    Handled = true;
}

// The cache owns the result, which is valid only until the slot is emptied or refilled, so callers
// use it at once and do not keep it.
const TThumb* TThumbToolForm::UsableThumb(std::int32_t index) const
{
    if (index < 0 || index >= FileCount())
        return nullptr;
    const TThumb* t = Cache.Thumbs[std::size_t(index)].get();
    return t && t->HasPixels() ? t : nullptr;
}

std::int32_t TThumbToolForm::IndexAt(int x, int y) const
{
    const TGridCoord cell = DrawGrid->MouseCoord(x, y);
    if (cell.X < 0 || cell.Y < 0)
        return -1;
    // The last row may have cells without a file: with 11 files in 5 columns, column 1 of row 2 is
    // slot 11 and gives -1.
    const std::int32_t index = CellToIndex(cell.X, cell.Y);
    return index < FileCount() ? index : -1;
}

void TThumbToolForm::SelectCell(std::int32_t index)
{
    std::int32_t column = 0, row = 0;
    IndexToCell(index, column, row);
    // The current cell without scrolling: the thumbnail stays under the pointer.
    DrawGrid->SetSelection({column, row, column, row});
}

void TThumbToolForm::DrawGridMouseDown(QObject* Sender, TMouseButton, TShiftState Shift, int X,
                                       int Y)
{
    // Stored before the double click test, because DrawGridDblClick gets no coordinates and looks
    // here.
    PressPos_ = {X, Y};
    if (Shift.Double) {
        // The first press of the pair may have started the timer, which would begin a drag while
        // the viewer opens.
        DragTimer->SetEnabled(false);
        DrawGridDblClick(Sender);
        return;
    }
    const std::int32_t index = IndexAt(X, Y);
    const TThumb* t = UsableThumb(index);
    if (!t)
        return;
    // The selection must not scroll: a refresh could empty the slot that t points to before its
    // file name is read.
    SelectCell(index);
    // Copied, so the drag keeps its path even if the thumbnail is released. A press on a cell
    // without pixels leaves the earlier path in place.
    DraggedImageFile = t->FileName;
    DragTimer->SetEnabled(true);
}

void TThumbToolForm::DrawGridMouseUp(QObject*, TMouseButton, TShiftState, int, int)
{
    // Released before the hold time ran out: the press stays a plain click.
    DragTimer->SetEnabled(false);
}

void TThumbToolForm::DragTimerTimer(QObject*)
{
    // Stopped first, so one press starts at most one drag.
    DragTimer->SetEnabled(false);
    DrawGrid->BeginDrag(true);
}

void TThumbToolForm::DrawGridStartDrag(QObject*)
{
    // No thumbnails are installed during a drag. Jobs already given to the workers are not
    // withdrawn.
    UpdateTimer->SetEnabled(false);
}

void TThumbToolForm::DrawGridEndDrag(QObject*, QObject*, int, int)
{
    // Loading goes on at QueuePos; if the queue was finished, the next tick stops the timer again.
    UpdateTimer->SetEnabled(true);
}

void TThumbToolForm::DrawGridDragOver(QObject*, QObject*, int, int, TDragState, bool& Accept)
{
    Accept = true;
}

void TThumbToolForm::DrawGridDblClick(QObject*)
{
    const std::int32_t index = IndexAt(PressPos_.x(), PressPos_.y());
    const TThumb* t = UsableThumb(index);
    if (!t)
        return;
    SelectCell(index);
    ShowImageViewer(t->FileName);
}
