// The thumbnail browser: the image files of one folder as a grid of framed thumbnails with their
// file names. A timer makes one thumbnail per tick, visible cells first, within the memory budget
// of the thumbnail cache. A double click opens the image in a viewer window; pressing and holding
// a thumbnail drags its file (DraggedImageFile) to the module's drop targets.
//
// The image pages create the browser, dock it, point it at a folder (PendingPath, PathChange),
// forward the zoom commands and load and save its settings.
#pragma once

#include "Forms.h"
#include "Grids.h"
#include "PGThumbs.h"
#include "ThumbWorkers.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <string>

class QPainter;
class TPanel;
class TStatusBar;
class TFileListBox;
class TTimer;

// Thumbnail size and memory budget in kilobytes: settings, loaded and saved by the image pages.
extern std::int32_t ThumbSizeX;
extern std::int32_t ThumbSizeY;
extern std::int32_t ThumbBufferKB;
// Worker threads that make thumbnails ahead of the loader (0 to MaxThumbThreads; 0 makes each
// thumbnail on the window's thread in its tick): a setting, loaded and saved with the above.
extern std::int32_t ThumbThreads;
// Columns of the grid, recomputed by every refresh.
extern std::int32_t GridColumns;
// Height of the file name strip below a thumbnail, space around a cell's frame, and the room the
// raised frame takes around the picture area.
extern std::int32_t LabelHeight;
extern std::int32_t CellGap;
extern std::int32_t FrameWidth;
// Scratch pictures shared by all cell drawing: one cell, and one thumbnail's pixels. Created on
// first use, kept for the rest of the process.
extern std::unique_ptr<TPGPicture> CellImage;
extern std::unique_ptr<TPGPicture> ThumbImage;
// Full path of the image file of the last thumbnail pressed: the payload of every drag that
// starts in the thumbnail grid.
extern std::string DraggedImageFile;

// Cell geometry from the values above, relative to the cell's top-left corner.
QSize CellSize();
QRect FrameRect();
QRect ImageRect();
QRect LabelRect();
// Slot index of a cell and back, by GridColumns.
std::int32_t CellToIndex(std::int32_t column, std::int32_t row);
void IndexToCell(std::int32_t index, std::int32_t& column, std::int32_t& row);

// Thumbnail sizes every refresh keeps: at least one pixel (the cache divides by the area), and
// at most MaxThumbSize, which bounds the scratch cell picture.
constexpr std::int32_t MaxThumbSize = 4096;
// Zooming out stops at this size; neither zoom makes thumbnails smaller, however narrow the grid.
constexpr std::int32_t MinZoomThumbSize = 16;

class TThumbToolForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(QString PendingPath READ PendingPathText)
    Q_PROPERTY(int LoadInterval READ LoadIntervalValue)
    Q_PROPERTY(int ReadingIndex READ ReadingIndexValue)
    Q_PROPERTY(int ThumbSizeX READ ThumbSizeXValue)
    Q_PROPERTY(int ThumbSizeY READ ThumbSizeYValue)
    Q_PROPERTY(int ThumbBufferKB READ ThumbBufferKBValue)
    Q_PROPERTY(int GridColumns READ GridColumnsValue)
    Q_PROPERTY(int Capacity READ CapacityValue)
    Q_PROPERTY(int LoadedCount READ LoadedCountValue)
    Q_PROPERTY(int FileCount READ FileCount)
    Q_PROPERTY(QString DraggedImageFile READ DraggedImageFileText)

public:
    // The form's creation step runs here.
    explicit TThumbToolForm(QWidget* parent = nullptr);
    // The destroy step: clears ThumbToolForm when it names this window.
    ~TThumbToolForm() override;

    TPanel* Panel1;
    TDrawGrid* DrawGrid;
    TStatusBar* StatusBar;
    TFileListBox* FileListBox; // hidden: lists the folder's image files
    TTimer* UpdateTimer;       // the loader, one thumbnail per tick
    TTimer* DragTimer;         // press and hold this long to drag

    // The folder the image pages ask for; PathChange shows it.
    std::string PendingPath;
    TPGThumbs Cache;
    // The configured loader interval in milliseconds. The timer's own interval may be raised for
    // a while (a pause); the next tick sets it back to this. A refresh makes it at least 1.
    std::int32_t LoadInterval = 1;
    // The slot the loader examined last.
    std::int32_t ReadingIndex = 0;

    void PathChange();
    // The re-layout: columns, cache plan, status texts; restarts loading.
    void RefreshClick();
    void ZoomInClick();
    void ZoomOutClick();

    // Composes the cell of a slot (any index; those outside the files show the background)
    // into CellImage.
    void RenderCell(std::int32_t index, bool selected);
    // Repaints the cell of a slot now, when it is visible.
    void RedrawThumb(std::int32_t index);
    // At most one install: the next slot of the load queue that needs a thumbnail gets it, made
    // now or taken from the worker threads; while a worker is still making it, nothing.
    void LoadNextThumb();

    // Handlers.
    void Panel1Resize(QObject* Sender);
    void DrawGridDrawCell(QObject* Sender, int ACol, int ARow, QRect Rect, TGridDrawState State,
                          QPainter& Canvas);
    void DrawGridTopLeftChanged(QObject* Sender);
    void DrawGridMouseWheelDown(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled);
    void DrawGridMouseWheelUp(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled);
    void DrawGridMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawGridMouseUp(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawGridDblClick(QObject* Sender);
    void DrawGridStartDrag(QObject* Sender);
    void DrawGridEndDrag(QObject* Sender, QObject* Target, int X, int Y);
    void DrawGridDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                          bool& Accept);
    void StatusBarDrawPanel(QObject* Sender, int Panel, QRect Rect, QPainter& Canvas);
    void UpdateTimerTimer(QObject* Sender);
    void DragTimerTimer(QObject* Sender);

    // Number of files listed.
    int FileCount() const { return static_cast<int>(Cache.FileNames.size()); }

protected:
    void FormClose(TCloseAction& action) override;

private:
    // The slot's thumbnail when it has pixels, else null.
    const TThumb* UsableThumb(std::int32_t index) const;
    // The slot under a point of the grid's client area; -1 outside the files.
    std::int32_t IndexAt(int x, int y) const;
    void SelectCell(std::int32_t index);
    // Starts, replaces or stops the worker threads to match ThumbThreads, and gives them the
    // jobs of the load queue.
    void PlanWorkers();
    TThumbJob JobFor(std::int32_t index) const;
    // The new thumbnail of a slot into made; false while a worker is still making it.
    bool TakeMadeThumb(std::int32_t index, std::unique_ptr<TThumb>& made);

    std::unique_ptr<TThumbWorkers> Workers_;

    QPoint PressPos_; // of the last press on the grid, where a double click looks

    QString PendingPathText() const { return QString::fromStdString(PendingPath); }
    int LoadIntervalValue() const { return LoadInterval; }
    int ReadingIndexValue() const { return ReadingIndex; }
    int ThumbSizeXValue() const { return ThumbSizeX; }
    int ThumbSizeYValue() const { return ThumbSizeY; }
    int ThumbBufferKBValue() const { return ThumbBufferKB; }
    int GridColumnsValue() const { return GridColumns; }
    int CapacityValue() const { return Cache.Capacity; }
    int LoadedCountValue() const { return Cache.LoadedCount; }
    QString DraggedImageFileText() const { return QString::fromStdString(DraggedImageFile); }
};

// The browser the image pages made, null while there is none.
extern TThumbToolForm* ThumbToolForm;
