// The surface tool: the material being edited, shown as the surface tree, with tool bar buttons
// that read the host's active material, make the tool's material active and paint the selected
// object; thumbnails and host shaders dropped on the tree, and the Delete key on a layer, edit it
// and send it to the host at once.
#pragma once

#include "Forms.h"
#include "ImgList.h"
#include "TsMaterialData.h"
#include "TsxApi41.h"

#include <memory>

class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
class TTreeNode;
class TTreeView;

class TSurfaceToolForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(int HostMaterial READ HostMaterialHandle)
    Q_PROPERTY(int AutoPaintObject READ AutoPaintObjectHandle)
public:
    // Creates the window and reads the host's active material. Sets SurfaceToolForm.
    explicit TSurfaceToolForm(QWidget* owner);
    // Destroys the host material the tool made last. Clears SurfaceToolForm.
    ~TSurfaceToolForm() override;

    // The record and shader set being edited: the tool's own, or a library's (lent by its
    // panel while it applies a swatch). CurrentShaders may be null.
    TMaterialData* CurrentMaterial = nullptr;
    TShadersData* CurrentShaders = nullptr;
    tsxMATERIAL HostMaterial = 0; // made by the tool; destroyed before the next one is made
    std::unique_ptr<TMaterialData> OwnMaterial; // every capture of the host's active material
    std::unique_ptr<TShadersData> OwnShaders;
    tsxSOBJ AutoPaintObject = 0; // the object automatic painting may paint

    // Controls, by their form names; children of the window.
    TToolBar* ToolBar1;
    TToolButton* ShowActiveSurface;
    TToolButton* SetActive;
    TToolButton* PaintObject;
    TToolButton* AutoPaint;
    TPanel* Panel1;
    TPageControl* PageControl1;
    TTabSheet* PageTree;
    TTreeView* TreeView;
    TImageList ImageList2; // tool bar pictures

    // Handlers; other windows call the first two.
    void GetActiveClick(QObject* Sender);
    void SetActiveClick(QObject* Sender);
    void PaintObjectClick(QObject* Sender);
    void TreeViewDragOver(QObject* Sender, QObject* Source, int X, int Y, TDragState State,
                          bool& Accept);
    void TreeViewDragDrop(QObject* Sender, QObject* Source, int X, int Y);
    void TreeViewKeyUp(QObject* Sender, int& Key, TShiftState Shift);

private:
    int HostMaterialHandle() const { return static_cast<int>(HostMaterial); }
    int AutoPaintObjectHandle() const { return static_cast<int>(AutoPaintObject); }
    void CreateToolBar();
    void SendToHost(); // Set active, then Get active
    void AutoPaintAfterSet();
    void DropImage(TTreeNode& node);
    void DropShader(TTreeNode& node, const std::string& name);
};

// The record brought in line with a shader set before it is sent: colour from a "plain color"
// in slot 1, transparency from a "plain transparency" in slot 2, the image texture from a
// "texture map" in slot 1 (none without one).
void TakeRecordFromShaders(TMaterialData& record, const TShadersData& shaders);
// Puts the shader named name into a layered record's first free place (at most nine) or makes it
// a plain record's shader. False when it does not go there.
bool PutShader(TShaderData& record, const std::string& name);
// Removes the layer from a layered record; one layer left, the record becomes that layer's
// shader. False when layer is not one of the record's.
bool DeleteLayer(TShaderData& record, const TLayerData& layer);
