/*
 * Builds the tool window, keeps its tool bars in step with the active page, and stores its bounds
 * and button states. The constructor runs Create, which makes the bars from a table, then the
 * pages, then the docked windows, and loads the settings last because that step already calls
 * button handlers. A click goes through the member pointer in its table row; most handlers pass it
 * on to a page window through a module-wide pointer, while the four material window buttons share
 * one state. The destructor saves the state while the child controls still exist. Small helpers
 * for docking, loading marks and paths close the code.
 */
#include "TsxMain.h"

#include "ControlEvents.h"
#include "FileUtils.h"
#include "ImageLibsView.h"
#include "IniFiles.h"
#include "MatLibsView.h"
#include "ObjectTool.h"
#include "Options.h"
#include "Settings.h"
#include "ShaderTool.h"
#include "SurfaceTool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

// Set at the start of construction and cleared in three places: after a failed creation, on close
// and in the destructor.
TTsxMainForm* TsxMainForm = nullptr;
// Nothing in this file assigns this pointer or the four below it, so the handlers test the ones
// they use at each click.
TMatLibsViewForm* MatLibsViewForm = nullptr;
TImageLibsViewForm* ImageLibsViewForm = nullptr;
TShaderToolForm* ShaderToolForm = nullptr;
TObjectToolForm* ObjectToolForm = nullptr;
TSurfaceToolForm* SurfaceToolForm = nullptr;

namespace {

using TButtonMember = TToolButton* TTsxMainForm::*;
using THandler = void (TTsxMainForm::*)(QObject*);

// The values double as indices into BarMembers and BarNames and equal the page indices, so this
// order, the order of the sheets in Create and that of PageBars must change together.
enum TBar { MaterialsPage, ImagesPage, ShadersPage, ObjectsPage };

// The tool bars' buttons, bar by bar from the left. A row without a member is a separator.
struct TButtonRow {
    TBar Bar;
    // Tells CreateToolBars where to store the new button; the NAMED macro fills it and Name from
    // one identifier, so the two cannot drift apart.
    TButtonMember Member;
    const char* Name;
    const char* Hint;
    int Picture;
    TToolButtonStyle Style;
    // Must be set in each row that has a member, because the click calls it without a test.
    THandler Handler;
};

constexpr TToolButtonStyle Check = TToolButtonStyle::Check;
constexpr TToolButtonStyle Push = TToolButtonStyle::Button;
constexpr TToolButtonStyle Sep = TToolButtonStyle::Separator;
using T = TTsxMainForm;

// A member and its form name.
#define NAMED(member) &T::member, #member

// CreateToolBars picks the rows of one bar in table order, so moving a row within its group moves
// the button.
const TButtonRow ButtonRows[] = {
    {MaterialsPage, NAMED(MaterialTool), "Toggle Material Window", 1, Check, &T::MaterialToolClick},
    {MaterialsPage, NAMED(MatExplore), "Toggle Explore Panel", 0, Check, &T::MatExploreClick},
    {MaterialsPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {MaterialsPage, NAMED(MatZoomIn), "Zoom In", 6, Push, &T::MatZoomInClick},
    {MaterialsPage, NAMED(MatZoomOut), "Zoom Out", 7, Push, &T::MatZoomOutClick},
    {MaterialsPage, NAMED(MatZoom100), "Zomm 100%", 8, Push, &T::MatZoom100Click},
    {MaterialsPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {MaterialsPage, NAMED(MatEditTabs), "Edit Library Tabs", 12, Push, &T::MatEditTabsClick},
    {MaterialsPage, NAMED(OptionsButton), "Options", 13, Push, &T::OptionsButtonClick},

    {ImagesPage, NAMED(MaterialTool2), "Toggle Material Window", 1, Check, &T::MaterialTool2Click},
    {ImagesPage, NAMED(ImageExplore), "Toggle Explore Panel", 0, Check, &T::ImageExploreClick},
    {ImagesPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {ImagesPage, NAMED(ImageZoomIn), "Zoom In", 6, Push, &T::ImageZoomInClick},
    {ImagesPage, NAMED(ImageZoomOut), "Zoom Out", 7, Push, &T::ImageZoomOutClick},
    {ImagesPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {ImagesPage, NAMED(ImageEditTabs), "Edit Library Tabs", 12, Push, &T::ImageEditTabsClick},
    {ImagesPage, NAMED(OptionsButton2), "Options", 13, Push, &T::OptionsButtonClick},

    {ShadersPage, NAMED(MaterialTool4), "Toggle Material Window", 1, Check, &T::MaterialTool4Click},
    {ShadersPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {ShadersPage, NAMED(ToolButton17), "Options", 13, Push, &T::OptionsButtonClick},

    {ObjectsPage, NAMED(MaterialTool3), "Toggle Material Window", 1, Check, &T::MaterialTool3Click},
    {ObjectsPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {ObjectsPage, NAMED(ObjRefresh), "Refresh object list", 8, Push, &T::ObjRefreshClick},
    {ObjectsPage, NAMED(ObjExpand), "Zoom In", 6, Push, &T::ObjExpandClick},
    {ObjectsPage, NAMED(ObjCollapse), "Zoom Out", 7, Push, &T::ObjCollapseClick},
    {ObjectsPage, nullptr, nullptr, "", -1, Sep, nullptr},
    {ObjectsPage, NAMED(ToolButton4), "Options", 13, Push, &T::OptionsButtonClick},
};

#undef NAMED

const TBar BarOrder[] = {MaterialsPage, ImagesPage, ShadersPage, ObjectsPage};
// The bar of each page, in page order.
TToolBar* TTsxMainForm::*const BarMembers[] = {&T::MaterialsBar, &T::ImagesBar, &T::ShadersBar,
                                               &T::ObjectsBar};
const char* const BarNames[] = {"MaterialsBar", "ImagesBar", "ShadersBar", "ObjectsBar"};

// Brings a value from the settings file into low to high, both included; low must not exceed high.
// With 64 and 8192, a stored width of 20 becomes 64 and one of 100000 becomes 8192.
int ClampStored(std::int32_t value, int low, int high)
{
    return std::clamp<int>(value, low, high);
}

void ReportSaveFailure(const std::exception& e)
{
    // The module shows no messages of its own; the host's console gets the reason.
    std::fprintf(stderr, "Swatchery4: settings not saved: %s\n", e.what());
}

} // namespace

TTsxMainForm::TTsxMainForm() : ImageList1(SharedImageLists().ImageList1)
{
    TsxMainForm = this;
    // C++ runs no destructor for an object whose constructor throws, so the pointer has to be
    // cleared here before the exception goes on.
    try {
        Create();
    } catch (...) {
        TsxMainForm = nullptr;
        throw;
    }
}

void TTsxMainForm::Create()
{
    setObjectName("TsxMainForm");
    SetCaption("Swatchery 4.0b15");
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    SetClientSize(DesignedClientWidth, DesignedClientHeight);

    PanelToolBars = Named(new TPanel(this), "PanelToolBars");
    PanelToolBars->SetBevelOuter(TBevelCut::None);
    SetAlign(PanelToolBars, TAlign::Top);
    // Has to come before the panel is resized to the height of ImagesBar and before LoadSettings,
    // which reads the explore buttons.
    CreateToolBars();

    PageControl = Named(new TPageControl(this), "PageControl");
    SetAlign(PageControl, TAlign::Client);
    SheetMaterials = Named(PageControl->AddSheet("Materials"), "SheetMaterials");
    SheetImages = Named(PageControl->AddSheet("Images"), "SheetImages");
    SheetShaders = Named(PageControl->AddSheet("Shaders"), "SheetShaders");
    SheetObjects = Named(PageControl->AddSheet("Objects"), "SheetObjects");
    // Done before the connection below, so this call cannot reach PageControlChange;
    // UpdateToolbars at the end sets the bars instead.
    PageControl->SetActivePageIndex(0);
    connect(PageControl, &TPageControl::Change, this, [this] {
        Dispatch(HandlerNameOf(PageControl, "OnChange").c_str(),
                 [this] { PageControlChange(PageControl); });
    });

    // The panel is aligned before the splitter, so that it is the bottommost of the two.
    PanelSurfaceTool = Named(new TPanel(this), "PanelSurfaceTool");
    PanelSurfaceTool->SetBevelOuter(TBevelCut::None);
    PanelSurfaceTool->resize(DesignedClientWidth, SurfacePanelHeight);
    SetAlign(PanelSurfaceTool, TAlign::Bottom);
    SplitterTool = Named(new TSplitter(this), "SplitterTool");
    SplitterTool->resize(DesignedClientWidth, SplitterHeight);
    SetAlign(SplitterTool, TAlign::Bottom);

    // The creation steps: the sheets' windows (each loads its own settings), then the surface
    // tool, which reads the host's active material.
    PanelToolBars->resize(PanelToolBars->width(), ImagesBar->height());
    // The returned pointer can be dropped, since Qt's parent and child ownership deletes each
    // docked window with its parent.
    DockForm(new TMatLibsViewForm(SheetMaterials), SheetMaterials, TAlign::Client);
    DockForm(new TImageLibsViewForm(SheetImages), SheetImages, TAlign::Client);
    DockForm(new TShaderToolForm(SheetShaders), SheetShaders, TAlign::Client);
    DockForm(new TObjectToolForm(SheetObjects), SheetObjects, TAlign::Client);
    DockForm(new TSurfaceToolForm(this), PanelSurfaceTool, TAlign::Client);
    // Runs after the docking because it calls MatExploreClick and ImageExploreClick, which do
    // nothing while their page windows do not exist.
    LoadSettings();
    // Called directly, so that the bars match the page even when the stored page was already the
    // active one.
    UpdateToolbars();
}

TTsxMainForm::~TTsxMainForm()
{
    // An exception that left a destructor would end the host's process, so a failed save is only
    // reported. Qt deletes the child widgets after this body, so the buttons and pages can still
    // be read here.
    try {
        SaveState();
    } catch (const std::exception& e) {
        ReportSaveFailure(e);
    }
    // After FormClose the pointer may already belong to a newer window; the comparison keeps this
    // late destruction from clearing that one.
    if (TsxMainForm == this)
        TsxMainForm = nullptr;
}

void TTsxMainForm::CreateToolBars()
{
    for (const TBar bar : BarOrder) {
        auto* toolBar = Named(new TToolBar(PanelToolBars), BarNames[bar]);
        toolBar->SetImages(&ImageList1);
        toolBar->SetShowHint(true);
        SetAlign(toolBar, TAlign::Top);
        // Matches page 0, which Create selects first; later UpdateToolbars decides.
        toolBar->setVisible(bar == MaterialsPage);
        this->*BarMembers[bar] = toolBar;
        for (const TButtonRow& row : ButtonRows) {
            // The whole table is scanned for each bar, so rows need not be grouped by bar, only
            // ordered within it.
            if (row.Bar != bar)
                continue;
            // Separators are added here too, to keep their place between the buttons, but get no
            // name, member or handler.
            TToolButton* button = toolBar->AddButton(row.Style, row.Picture, row.Hint);
            if (!row.Member)
                continue;
            this->*row.Member = Named(button, row.Name);
            // This pressed state is also the default that LoadSettings uses for the explore
            // buttons when the file holds no value, and it fits the surface panel, which Create
            // does not hide.
            button->SetDown(row.Style == TToolButtonStyle::Check); // check buttons start pressed
            // The handler is copied into the closure, while the window is held by pointer; that
            // holds because the button is a descendant of the window and dies with it.
            button->OnClick = [this, handler = row.Handler](QObject* Sender) {
                (this->*handler)(Sender);
            };
        }
    }
}

std::array<TToolBar*, 4> TTsxMainForm::PageBars() const
{
    return {MaterialsBar, ImagesBar, ShadersBar, ObjectsBar};
}

void TTsxMainForm::SaveState()
{
    // An exception from one step skips the steps after it and reaches the caller; the destructor
    // catches it.
    SaveSettings();
    if (MatLibsViewForm)
        MatLibsViewForm->SaveSettings();
    if (ImageLibsViewForm)
        ImageLibsViewForm->SaveSettings();
}

void TTsxMainForm::LoadSettings()
{
    using namespace Settings;
    const TIniFile ini(FilePath());
    const int m = MaxStoredExtent;
    // The window's present values are the defaults, so a missing key changes nothing. Positions
    // may be negative, as on a monitor left of the main one, hence the range from -8192 to 8192.
    const int left = ClampStored(ini.ReadInteger(MainSection, KeyLeft, Left()), -m, m);
    const int top = ClampStored(ini.ReadInteger(MainSection, KeyTop, Top()), -m, m);
    const int n = MinStoredExtent;
    // Sizes have a lower limit above zero, unlike positions, so they are clamped to 64 to 8192.
    const int width = ClampStored(ini.ReadInteger(MainSection, KeyWidth, Width()), n, m);
    const int height = ClampStored(ini.ReadInteger(MainSection, KeyHeight, Height()), n, m);
    // Only stored bounds move the window: before it is first shown its frame is not known, and
    // re-setting the current values would count the designed client size as the outer size.
    if (QRect(left, top, width, height) != QRect(Left(), Top(), Width(), Height()))
        SetBounds(left, top, width, height);
    // The click handler is then called by hand to carry the restored state into the page window.
    MatExplore->SetDown(ini.ReadBool(MainSection, KeyMatExplore, MatExplore->Down()));
    MatExploreClick(MatExplore);
    ImageExplore->SetDown(ini.ReadBool(MainSection, KeyImageExplore, ImageExplore->Down()));
    ImageExploreClick(ImageExplore);
    // The module writes only 0 to 3; any other stored page opens the first one.
    const int page = ini.ReadInteger(MainSection, KeyPage, PageControl->ActivePageIndex());
    if (!PageControl->SetActivePageIndex(page))
        PageControl->SetActivePageIndex(0);
}

void TTsxMainForm::SaveSettings()
{
    using namespace Settings;
    TIniFile ini(FilePath());
    // The bounds of a maximized or minimized window are not the ones to restore, so the file then
    // keeps those of the last save in the normal state.
    if (WindowState() == TWindowState::Normal) {
        ini.WriteInteger(MainSection, KeyLeft, Left());
        ini.WriteInteger(MainSection, KeyTop, Top());
        ini.WriteInteger(MainSection, KeyWidth, Width());
        ini.WriteInteger(MainSection, KeyHeight, Height());
    }
    // Written in any window state. The state of the material window buttons is not stored, so a
    // new window starts with them pressed.
    ini.WriteBool(MainSection, KeyMatExplore, MatExplore->Down());
    ini.WriteBool(MainSection, KeyImageExplore, ImageExplore->Down());
    ini.WriteInteger(MainSection, KeyPage, PageControl->ActivePageIndex());
}

void TTsxMainForm::UpdateToolbars()
{
    const int page = PageControl->ActivePageIndex();
    const std::array<TToolBar*, 4> bars = PageBars();
    // Shows one bar for a page from 0 to 3; an index of -1 would match none and hide them all.
    for (int i = 0; i < static_cast<int>(bars.size()); ++i)
        bars[static_cast<std::size_t>(i)]->setVisible(i == page);
}

// The pages and the surface panel take turns at filling the client area. In both branches the one
// that holds the Client alignment gives it up before the other takes it, so the two never compete
// for the same space.
void TTsxMainForm::ShowSurfacePanel(bool show)
{
    if (show) {
        // The panel appears at the bottom first, so that the pages keep the height left above.
        PanelSurfaceTool->show();
        SetAlign(PageControl, TAlign::Top);
        SetAlign(PanelSurfaceTool, TAlign::Client);
        SplitterTool->show();
        // Aligned bottom and then top, the splitter lands directly under the pages.
        SetAlign(SplitterTool, TAlign::Bottom);
        SetAlign(SplitterTool, TAlign::Top);
    } else {
        // The panel goes back to the alignment it got in Create, so that the next showing starts
        // from the same layout.
        SetAlign(PanelSurfaceTool, TAlign::Bottom);
        SetAlign(PageControl, TAlign::Client);
        PanelSurfaceTool->hide();
        SplitterTool->hide();
    }
}

void TTsxMainForm::PageControlChange(QObject*)
{
    UpdateToolbars();
}

// The forwarding handlers reach the page windows and the object browser through their
// module-wide references; while a window does not exist its handlers do nothing.
void TTsxMainForm::MatZoomInClick(QObject* Sender)
{
    if (MatLibsViewForm)
        MatLibsViewForm->ZoomInClick(Sender);
}

void TTsxMainForm::MatZoomOutClick(QObject* Sender)
{
    if (MatLibsViewForm)
        MatLibsViewForm->ZoomOutClick(Sender);
}

void TTsxMainForm::MatZoom100Click(QObject* Sender)
{
    if (MatLibsViewForm)
        MatLibsViewForm->Zoom100Click(Sender);
}

void TTsxMainForm::MatEditTabsClick(QObject* Sender)
{
    if (MatLibsViewForm)
        MatLibsViewForm->EditTabsClick(Sender);
}

void TTsxMainForm::MatExploreClick(QObject* Sender)
{
    if (!MatLibsViewForm)
        return;
    // The page window has an Explore button of its own; it must get the new state before
    // ExploreClick runs. LoadSettings relies on this path too.
    MatLibsViewForm->Explore->SetDown(MatExplore->Down());
    MatLibsViewForm->ExploreClick(Sender);
}

void TTsxMainForm::ImageZoomInClick(QObject* Sender)
{
    if (ImageLibsViewForm)
        ImageLibsViewForm->ZoomInClick(Sender);
}

void TTsxMainForm::ImageZoomOutClick(QObject* Sender)
{
    if (ImageLibsViewForm)
        ImageLibsViewForm->ZoomOutClick(Sender);
}

void TTsxMainForm::ImageEditTabsClick(QObject* Sender)
{
    if (ImageLibsViewForm)
        ImageLibsViewForm->EditTabsClick(Sender);
}

void TTsxMainForm::ImageExploreClick(QObject* Sender)
{
    if (!ImageLibsViewForm)
        return;
    // Same order as in MatExploreClick: first the state, then the page window's handler.
    ImageLibsViewForm->Explore->SetDown(ImageExplore->Down());
    ImageLibsViewForm->ExploreClick(Sender);
}

void TTsxMainForm::ObjRefreshClick(QObject* Sender)
{
    if (ObjectToolForm)
        ObjectToolForm->InspectClick(Sender);
}

// This button and ObjCollapse carry the zoom pictures and hints, but act on the object list by
// expanding and collapsing it.
void TTsxMainForm::ObjExpandClick(QObject* Sender)
{
    if (ObjectToolForm)
        ObjectToolForm->ExpandClick(Sender);
}

void TTsxMainForm::ObjCollapseClick(QObject* Sender)
{
    if (ObjectToolForm)
        ObjectToolForm->CollapseClick(Sender);
}

// MaterialTool holds the state that counts. The buttons on the other three pages copy their own
// state into it first and then call this, which sets the panel and brings all four into line.
void TTsxMainForm::MaterialToolClick(QObject*)
{
    const bool down = MaterialTool->Down();
    ShowSurfacePanel(down);
    MaterialTool2->SetDown(down);
    MaterialTool3->SetDown(down);
    MaterialTool4->SetDown(down);
}

void TTsxMainForm::MaterialTool2Click(QObject* Sender)
{
    // If the user releases MaterialTool2, false goes into MaterialTool, the panel is hidden, and
    // buttons 2, 3 and 4 are set to false, so each page shows the same state.
    MaterialTool->SetDown(MaterialTool2->Down());
    MaterialToolClick(Sender);
}

void TTsxMainForm::MaterialTool3Click(QObject* Sender)
{
    MaterialTool->SetDown(MaterialTool3->Down());
    MaterialToolClick(Sender);
}

void TTsxMainForm::MaterialTool4Click(QObject* Sender)
{
    MaterialTool->SetDown(MaterialTool4->Down());
    MaterialToolClick(Sender);
}

void TTsxMainForm::OptionsButtonClick(QObject*)
{
    // The dialog lives on the stack, so it is destroyed when the modal call returns and each click
    // starts with a new one.
    TOptionsForm dialog;
    ShowModal(dialog);
}

void TTsxMainForm::FormClose(TCloseAction& action)
{
    // Nothing is saved here; that happens in the destructor, which runs when the window is freed.
    action = TCloseAction::Free;
    // On its way to being destroyed: the next left click builds a new window.
    if (TsxMainForm == this)
        TsxMainForm = nullptr;
}

TForm* DockForm(TForm* form, QWidget* parent, TAlign align)
{
    // Qt hides a widget when its parent changes, which is why show has to follow at the end. From
    // here on the parent owns the form.
    form->setParent(parent, Qt::Widget); // a child: no border, no border icons
    form->SetBorderStyle(TForm::bsNone);
    SetAlign(form, align);
    form->show();
    return form;
}

void SetLoading(TForm* form)
{
    // The mark is a flag and not a counter: after two calls a single ClearLoading ends the loading
    // state. The tag must serve no other purpose meanwhile, since any value but 1 reads as not
    // loading.
    form->SetTag(1);
}
bool IsLoading(const TForm* form)
{
    return form->Tag() == 1;
}
void ClearLoading(TForm* form)
{
    form->SetTag(0);
}

std::string StripTrailingBackslash(const std::string& path)
{
    // A lone separator is the root and stays: without it the path would name nothing.
    return ExcludeTrailingPathDelimiter(path);
}

bool PathExists(const std::string& path)
{
    // The result -1 means that no attributes could be read, and files and folders are not told
    // apart. With the separator removed, a folder gives the same answer whether or not its path
    // ends in one.
    return FileGetAttr(StripTrailingBackslash(path)) != -1;
}
