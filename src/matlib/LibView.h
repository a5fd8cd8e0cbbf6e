// The library panel: one material library shown as a title bar with the file's name and a close
// button, above a matte grid with one swatch per library entry. A press on a swatch makes that
// entry's material the host's active material through the surface tool.
#pragma once

#include "ControlEvents.h"
#include "Forms.h"
#include "MatteGrid.h"
#include "TsChunks.h"

#include <memory>
#include <string>
#include <vector>

class TBitmap;
class TPanel;
class TSpeedButton;

// The grid that took the last press, the only one that shows its selection; none at the start
// and once its panel is destroyed.
extern TMatteGrid* ActiveSwatchGrid;
// The one bitmap every swatch is converted into before it is drawn; made by the first drawing,
// kept to the end of the process.
extern std::unique_ptr<TBitmap> SwatchBitmap;

// LibraryPath from the start of an opening until the file has been read, and after a failure.
inline constexpr const char* BadLibraryPath = "##BAD PATH##";
// Pixels the pointer moves with the button held before a press on a swatch becomes a drag.
constexpr int SwatchDragThreshold = 4;

// A press with Shift widens the selection toward cell: a column left of the rectangle moves its
// left edge there, any other moves its right edge there; the same for rows with top and bottom.
TGridRect WidenSelection(TGridRect selection, TGridCoord cell);

class TLibViewForm : public TForm, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString LibraryPath READ LibraryPathText)
    Q_PROPERTY(int SwatchSize READ SwatchSizeValue)
public:
    // A borderless panel in owner, aligned to the top of it, with an empty grid of 36 x 36
    // cells (SwatchSize 28); shown.
    explicit TLibViewForm(QWidget* owner);
    // Forgets ActiveSwatchGrid when it is this panel's grid.
    ~TLibViewForm() override;

    // Controls, by their form names; children of the panel.
    TPanel* PanelTitle;
    TSpeedButton* CloseButton; // its OnClick is the owner's
    TMatteGrid* Grid;

    // One element per cell, in cell order. Both pointers are lent by ChunkRoot.
    struct TSwatch {
        TTsChunk* Entry; // the "MLbE" node
        TCImg* Image;    // the payload of its first "CImg" child; null when it has none
    };
    std::string LibraryPath = BadLibraryPath;
    std::vector<TSwatch> Swatches;
    TTsChunk ChunkRoot; // owned: the whole library while it is shown
    int SwatchSize = 28;

    // A cell is size + 8 pixels wide and high.
    void SetSwatchSize(int size);
    // Shows the library at path. Errors reading the file pass to the caller; the panel then
    // shows an empty grid and LibraryPath stays BadLibraryPath.
    void OpenLibrary(const std::string& path);

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormResize(QObject* Sender);
    void FormDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                      bool& Accept);
    void GridMouseDown(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void DrawSwatch(TMatteGrid* Sender, int Index, TGridDrawState State, QRect Rect,
                    QPainter& Canvas);
    // Makes the material of the swatch at (X, Y) of grid the host's active one, through the
    // surface tool; nothing without a swatch there, a material in its entry or a surface tool.
    void ApplySwatch(TMatteGrid* grid, int X, int Y);

private:
    QString LibraryPathText() const;
    int SwatchSizeValue() const { return SwatchSize; }
    // The panel as high as its title and grid together.
    void FitToGrid();
};
