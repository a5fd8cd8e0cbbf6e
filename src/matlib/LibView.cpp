#include "LibView.h"

#include "Bitmap24.h"
#include "Controls.h"
#include "FileUtils.h"
#include "Graphics.h"
#include "StdCtrls.h"
#include "SurfaceTool.h"
#include "TsxMain.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>

TMatteGrid* ActiveSwatchGrid = nullptr;
std::unique_ptr<TBitmap> SwatchBitmap;

namespace {

constexpr int TitleHeight = 16;
constexpr int CloseButtonSide = 10;
constexpr int CloseButtonTop = 3;
constexpr int CloseButtonRight = 4; // from the title's right edge
// Around the picture: 2 pixels of ring, then 2 of bevel.
constexpr int SwatchBorder = 4;

// A read-only view of the bitmap's rows, without copying.
QImage BitmapImage(const TBitmap& bitmap)
{
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.RowSize()), QImage::Format_BGR888);
}

} // namespace

TGridRect WidenSelection(TGridRect selection, TGridCoord cell)
{
    (cell.X < selection.Left ? selection.Left : selection.Right) = cell.X;
    (cell.Y < selection.Top ? selection.Top : selection.Bottom) = cell.Y;
    return selection;
}

TLibViewForm::TLibViewForm(QWidget* owner) : TForm(owner), TControl(this)
{
    setObjectName("LibViewForm");
    SetBorderStyle(bsNone);
    SetParentColor(true);
    SetAlign(this, TAlign::Top);

    PanelTitle = new TPanel(this);
    PanelTitle->setObjectName("PanelTitle");
    PanelTitle->resize(width(), TitleHeight);
    SetAlign(PanelTitle, TAlign::Top);
    PanelTitle->SetBevelOuter(TBevelCut::None);
    PanelTitle->SetAlignment(TAlignment::LeftJustify);
    PanelTitle->setFont(PixelFont("Arial", 11, true));
    PanelTitle->SetColor(SysColor(TSysColor::HighlightText));
    QPalette title = PanelTitle->palette();
    title.setColor(QPalette::WindowText, SysColor(TSysColor::Highlight));
    PanelTitle->setPalette(title);

    CloseButton = new TSpeedButton(PanelTitle, "x");
    CloseButton->setObjectName("CloseButton");
    CloseButton->SetFlat(true);
    CloseButton->resize(CloseButtonSide, CloseButtonSide);
    CloseButton->setFont(PixelFont("Arial", 9));
    CloseButton->setToolTip("Close library");
    QPalette close = CloseButton->palette();
    close.setColor(QPalette::Button, SysColor(TSysColor::HighlightText)); // the title shows
    close.setColor(QPalette::ButtonText, Qt::black);
    CloseButton->setPalette(close);

    Grid = new TMatteGrid(this);
    Grid->setObjectName("Grid");
    SetAlign(Grid, TAlign::Top);
    Grid->SetDefaultColWidth(SwatchSize + 2 * SwatchBorder);
    Grid->SetDefaultRowHeight(SwatchSize + 2 * SwatchBorder);
    Grid->OnDrawItem = [this](TMatteGrid* sender, int index, TGridDrawState state, QRect rect,
                              QPainter& canvas) { DrawSwatch(sender, index, state, rect, canvas); };
    Grid->OnMouseDown = [this](QObject* sender, TMouseButton button, TShiftState shift, int x,
                               int y) { GridMouseDown(sender, button, shift, x, y); };
    const auto dragOver = [this](QObject* sender, QObject* source, int x, int y, TDragState state,
                                 bool& accept) {
        FormDragOver(sender, source, x, y, state, accept);
    };
    Grid->OnDragOver = dragOver;
    OnDragOver = dragOver;
    // The grid sets its own height; the panel follows it.
    Grid->OnResize = [this](QObject*) { FitToGrid(); };
    OnResize = [this](QObject* sender) { FormResize(sender); };

    Grid->UpdateLayout();
    FitToGrid();
    FormCreate(this);
}

TLibViewForm::~TLibViewForm()
{
    if (ActiveSwatchGrid == Grid)
        ActiveSwatchGrid = nullptr;
}

void TLibViewForm::FormCreate(QObject*)
{
    show();
}

QString TLibViewForm::LibraryPathText() const
{
    return QFile::decodeName(QByteArray::fromStdString(LibraryPath));
}

void TLibViewForm::FitToGrid()
{
    resize(width(), PanelTitle->height() + Grid->height());
}

void TLibViewForm::SetSwatchSize(int size)
{
    SwatchSize = size;
    const int cell = static_cast<int>(
        std::clamp(size + 2LL * SwatchBorder, 1LL, static_cast<long long>(TDrawGrid::MaxCellSize)));
    Grid->SetDefaultColWidth(cell);
    Grid->SetDefaultRowHeight(cell);
    Grid->UpdateLayout();
}

void TLibViewForm::OpenLibrary(const std::string& path)
{
    LibraryPath = BadLibraryPath;
    PanelTitle->SetCaption(QFile::decodeName(QByteArray::fromStdString(ExtractFileName(path))));
    ChunkRoot.Clear();
    Swatches.clear();
    try {
        ChunkRoot.LoadFromFile(path);
    } catch (...) {
        Grid->SetItemCount(0); // no cells that stood for the old library's swatches
        throw;
    }
    for (int i = 0; i < ChunkRoot.Count(); ++i) {
        TTsChunk* entry = ChunkRoot.Child(i);
        if (!entry->Header.HasTag("MLbE"))
            continue;
        if (TTsChunk* swatch = entry->FindChild("CImg"))
            Swatches.push_back({entry, swatch->Swatch()});
    }
    LibraryPath = path;
    Grid->SetItemCount(static_cast<int>(Swatches.size()));
}

void TLibViewForm::FormResize(QObject*)
{
    // The close button keeps to the title's top right corner.
    CloseButton->move(PanelTitle->width() - CloseButtonRight - CloseButtonSide, CloseButtonTop);
    Grid->UpdateLayout();
}

void TLibViewForm::FormDragOver(QObject*, QObject*, int, int, TDragState, bool& Accept)
{
    Accept = true;
}

void TLibViewForm::GridMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                 int Y)
{
    auto* grid = qobject_cast<TMatteGrid*>(Sender);
    if (!grid)
        return;
    const TGridCoord cell = grid->MouseCoord(X, Y);
    if (ActiveSwatchGrid && ActiveSwatchGrid != grid)
        ActiveSwatchGrid->SetSelection(TMatteGrid::NoSelection);
    ActiveSwatchGrid = grid;
    const TGridRect selection = grid->Selection();
    if (Shift.Shift && selection != TMatteGrid::NoSelection)
        grid->SetSelection(WidenSelection(selection, cell));
    else
        grid->SetSelection({cell.X, cell.Y, cell.X, cell.Y});
    if (Button == TMouseButton::Left)
        ApplySwatch(grid, X, Y);
    grid->BeginDrag(false, SwatchDragThreshold);
}

void TLibViewForm::DrawSwatch(TMatteGrid* Sender, int Index, TGridDrawState State, QRect Rect,
                              QPainter& Canvas)
{
    if (!SwatchBitmap)
        SwatchBitmap = std::make_unique<TBitmap>();
    const QColor frame = State.Selected && Sender == ActiveSwatchGrid
                             ? SysColor(TSysColor::Highlight)
                             : Sender->Color();
    // The ring, the bevel's place and the two inner frames in one fill: the bevel and the
    // picture cover the rest of it.
    Canvas.fillRect(Rect, frame);
    // SwatchSize square at (4, 4), as the cell is SwatchSize + 8 wide and high; a size the
    // cell could not take stays within the cell.
    const QRect picture = Rect.adjusted(SwatchBorder, SwatchBorder, -SwatchBorder, -SwatchBorder);
    const TCImg* image = Index >= 0 && static_cast<std::size_t>(Index) < Swatches.size()
                             ? Swatches[Index].Image
                             : nullptr;
    if (image && image->Drawable() && picture.isValid()) {
        image->ToBitmap(*SwatchBitmap);
        // Scaled to the nearest pixel, as the toolkit stretches a bitmap: a smoothed draw of the
        // 24-bit rows takes twice as long and misses a frame's time on a full page of swatches.
        Canvas.drawImage(picture, BitmapImage(*SwatchBitmap));
    } else if (const QRect inside = picture.adjusted(2, 2, -2, -2); inside.isValid()) {
        // Inside the inner frames, so that no earlier picture shows through.
        Canvas.fillRect(inside, Sender->Color());
    }
    DrawEdge(Canvas, Rect.adjusted(2, 2, -2, -2), TEdge::Raised);
}

void TLibViewForm::ApplySwatch(TMatteGrid* grid, int X, int Y)
{
    const TGridCoord cell = grid->MouseCoord(X, Y);
    if (cell.X < 0 || cell.Y < 0)
        return;
    const int k = grid->ItemIndex(cell.X, cell.Y);
    if (k < 0 || static_cast<std::size_t>(k) >= Swatches.size())
        return;
    TTsChunk* entry = Swatches[k].Entry;
    TSurfaceToolForm* tool = SurfaceToolForm;
    if (!tool)
        return;
    TTsChunk* material = entry->FindChild("Mat1");
    if (!material)
        material = entry->FindChild("PrTx");
    if (!material)
        return;
    TTsChunk* shaderBox = material->FindChild("ShBx");
    // Lent until Get active has read the host's material back into the tool's own records.
    tool->CurrentMaterial = material->Material();
    tool->CurrentShaders = shaderBox ? shaderBox->Shaders() : nullptr;
    try {
        tool->SetActiveClick(this);
    } catch (...) {
        tool->GetActiveClick(this); // the tool must not keep the panel's records
        throw;
    }
    tool->GetActiveClick(this);
}
