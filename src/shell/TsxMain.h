// The module's tool window: a row of tool bars, four pages (Materials, Images, Shaders,
// Objects) and the surface tool panel below them; and the helpers the other windows share.
#pragma once

#include "ComCtrls.h"
#include "Controls.h"
#include "SharedImages.h"
#include "TsxPlug.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TMatLibsViewForm;
class TImageLibsViewForm;
class TShaderToolForm;
class TObjectToolForm;
class TSurfaceToolForm;

class TTsxMainForm : public TTsxFormBase {
    Q_OBJECT
public:
    static constexpr int DesignedClientWidth = 302;
    static constexpr int DesignedClientHeight = 493;
    static constexpr int SurfacePanelHeight = 281;
    static constexpr int SplitterHeight = 4;
    // Stored sizes beyond this are not a window the user made; the backing store of such a
    // window alone would take gigabytes.
    static constexpr int MaxStoredExtent = 8192;
    // A stored size below this would leave a window too small to find and grab.
    static constexpr int MinStoredExtent = 64;

    // Creates the window, its children and tool bars, then loads its settings. Sets TsxMainForm
    // first, so that the child windows reach the main window while they are created; a failed
    // creation clears it again.
    TTsxMainForm();
    // The destroy step: SaveState, then TsxMainForm := null.
    ~TTsxMainForm() override;

    void SaveState() override;
    void LoadSettings();
    void SaveSettings();
    void UpdateToolbars();
    void ShowSurfacePanel(bool show);

    // Controls, by their form names; children of the window.
    TPanel* PanelToolBars;
    TPageControl* PageControl;
    TTabSheet* SheetMaterials;
    TTabSheet* SheetImages;
    TTabSheet* SheetShaders;
    TTabSheet* SheetObjects;
    TSplitter* SplitterTool;
    TPanel* PanelSurfaceTool;
    TImageList& ImageList1; // the module's shared list (SharedImages.h), lent

    TToolBar* MaterialsBar;
    TToolButton* MaterialTool;
    TToolButton* MatExplore;
    TToolButton* MatZoomIn;
    TToolButton* MatZoomOut;
    TToolButton* MatZoom100;
    TToolButton* MatEditTabs;
    TToolButton* OptionsButton;

    TToolBar* ImagesBar;
    TToolButton* MaterialTool2;
    TToolButton* ImageExplore;
    TToolButton* ImageZoomIn;
    TToolButton* ImageZoomOut;
    TToolButton* ImageEditTabs;
    TToolButton* OptionsButton2;

    TToolBar* ShadersBar;
    TToolButton* MaterialTool4;
    TToolButton* ToolButton17;

    TToolBar* ObjectsBar;
    TToolButton* MaterialTool3;
    TToolButton* ObjRefresh;
    TToolButton* ObjExpand;
    TToolButton* ObjCollapse;
    TToolButton* ToolButton4;

    // Handlers.
    void PageControlChange(QObject* Sender);
    void MatZoomInClick(QObject* Sender);
    void MatZoomOutClick(QObject* Sender);
    void MatZoom100Click(QObject* Sender);
    void MatEditTabsClick(QObject* Sender);
    void MatExploreClick(QObject* Sender);
    void ImageZoomInClick(QObject* Sender);
    void ImageZoomOutClick(QObject* Sender);
    void ImageEditTabsClick(QObject* Sender);
    void ImageExploreClick(QObject* Sender);
    void ObjRefreshClick(QObject* Sender);
    void ObjExpandClick(QObject* Sender);
    void ObjCollapseClick(QObject* Sender);
    void MaterialToolClick(QObject* Sender);
    void MaterialTool2Click(QObject* Sender);
    void MaterialTool3Click(QObject* Sender);
    void MaterialTool4Click(QObject* Sender);
    void OptionsButtonClick(QObject* Sender);

protected:
    void FormClose(TCloseAction& action) override;

private:
    void Create();
    void CreateToolBars();
    // The bar shown for each page, in page order.
    std::array<TToolBar*, 4> PageBars() const;
};

// The single main window, or null while there is none (also from the moment it is closed).
extern TTsxMainForm* TsxMainForm;

// The main window's child windows, set when it creates them, null while they do not exist.
extern TMatLibsViewForm* MatLibsViewForm;
extern TImageLibsViewForm* ImageLibsViewForm;
extern TShaderToolForm* ShaderToolForm;
extern TObjectToolForm* ObjectToolForm;
extern TSurfaceToolForm* SurfaceToolForm;

// Docks form into parent: a borderless child aligned as given, shown. Returns the form.
TForm* DockForm(TForm* form, QWidget* parent, TAlign align);

// 0 <= index < the list's count.
template <class TList> bool IndexInRange(std::int32_t index, const TList& list)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size();
}

// A form is loading while its tag is 1.
void SetLoading(TForm* form);
bool IsLoading(const TForm* form);
void ClearLoading(TForm* form);

// Removes one trailing backslash (or native separator); other paths, the empty one and a lone
// root separator, come back unchanged.
std::string StripTrailingBackslash(const std::string& path);
// True when a file or folder exists at path (one trailing separator ignored).
bool PathExists(const std::string& path);
