#include "ThumbTool.h"

#include "Controls.h"
#include "FileCtrl.h"
#include "Timer.h"

#include <algorithm>

std::int32_t ThumbSizeX = 56;
std::int32_t ThumbSizeY = 56;
std::int32_t ThumbBufferKB = 4096;
std::int32_t GridColumns = 5;
std::int32_t LabelHeight = 14;
std::int32_t CellGap = 4;
std::int32_t FrameWidth = 6;
std::unique_ptr<TPGPicture> CellImage;
std::unique_ptr<TPGPicture> ThumbImage;
std::string DraggedImageFile;

TThumbToolForm* ThumbToolForm = nullptr;

QSize CellSize()
{
    return {ThumbSizeX + CellGap + FrameWidth, ThumbSizeY + CellGap + FrameWidth + LabelHeight};
}

QRect FrameRect()
{
    return {CellGap / 2, CellGap / 2, ThumbSizeX + FrameWidth, ThumbSizeY + FrameWidth};
}

QRect ImageRect()
{
    const int corner = (CellGap + FrameWidth) / 2;
    return {corner, corner, ThumbSizeX, ThumbSizeY};
}

QRect LabelRect()
{
    return {CellGap / 2, ThumbSizeY + CellGap / 2 + FrameWidth, ThumbSizeX + FrameWidth,
            LabelHeight};
}

namespace {
// GridColumns is at least 1 once a refresh ran; the cell arithmetic never divides by less.
std::int32_t Columns() { return std::max(GridColumns, 1); }
} // namespace

std::int32_t CellToIndex(std::int32_t column, std::int32_t row)
{
    return column + row * Columns();
}

void IndexToCell(std::int32_t index, std::int32_t& column, std::int32_t& row)
{
    column = index % Columns();
    row = index / Columns();
}

TThumbToolForm::TThumbToolForm(QWidget* parent) : TForm(parent)
{
    setObjectName("ThumbToolForm");
    SetCaption("Thumbnailer");

    Panel1 = new TPanel(this);
    Panel1->setObjectName("Panel1");
    Panel1->SetBevelOuter(TBevelCut::None);
    SetAlign(Panel1, TAlign::Client);

    // The grid and the status bar join in the next step, when the form layer has them.
    DrawGrid = nullptr;
    StatusBar = nullptr;

    FileListBox = new TFileListBox(this);
    FileListBox->setObjectName("FileListBox");
    FileListBox->hide();
    FileListBox->SetMask(std::string(ThumbFileMask));

    UpdateTimer = new TTimer(this);
    UpdateTimer->setObjectName("UpdateTimer");
    UpdateTimer->SetEnabled(false);
    UpdateTimer->SetInterval(1);

    DragTimer = new TTimer(this);
    DragTimer->setObjectName("DragTimer");
    DragTimer->SetEnabled(false);
    DragTimer->SetInterval(100);

    LoadInterval = UpdateTimer->Interval();
}

TThumbToolForm::~TThumbToolForm()
{
    if (ThumbToolForm == this)
        ThumbToolForm = nullptr;
}

void TThumbToolForm::FormClose(TCloseAction& action)
{
    action = TCloseAction::Free;
}
