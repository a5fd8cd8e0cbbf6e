#include "TsxMain.h"

#include "FileUtils.h"
#include "IniFiles.h"
#include "Settings.h"

#include <algorithm>
#include <cstdio>
#include <exception>

TTsxMainForm* TsxMainForm = nullptr;
TMatLibsViewForm* MatLibsViewForm = nullptr;
TImageLibsViewForm* ImageLibsViewForm = nullptr;
TShaderToolForm* ShaderToolForm = nullptr;
TObjectToolForm* ObjectToolForm = nullptr;
TSurfaceToolForm* SurfaceToolForm = nullptr;

namespace {

using TButtonMember = TToolButton* TTsxMainForm::*;
using THandler = void (TTsxMainForm::*)(QObject*);

enum TBar { MaterialsPage, ImagesPage, ShadersPage, ObjectsPage };

// The tool bars' buttons, bar by bar from the left. A row without a member is a separator.
struct TButtonRow {
    TBar Bar;
    TButtonMember Member;
    const char* Hint;
    int Picture;
    TToolButtonStyle Style;
    THandler Handler;
};

constexpr TToolButtonStyle Check = TToolButtonStyle::Check;
constexpr TToolButtonStyle Push = TToolButtonStyle::Button;
constexpr TToolButtonStyle Sep = TToolButtonStyle::Separator;
using T = TTsxMainForm;

const TButtonRow ButtonRows[] = {
    {MaterialsPage, &T::MaterialTool, "Toggle Material Window", 1, Check, &T::MaterialToolClick},
    {MaterialsPage, &T::MatExplore, "Toggle Explore Panel", 0, Check, &T::MatExploreClick},
    {MaterialsPage, nullptr, "", -1, Sep, nullptr},
    {MaterialsPage, &T::MatZoomIn, "Zoom In", 6, Push, &T::MatZoomInClick},
    {MaterialsPage, &T::MatZoomOut, "Zoom Out", 7, Push, &T::MatZoomOutClick},
    {MaterialsPage, &T::MatZoom100, "Zomm 100%", 8, Push, &T::MatZoom100Click},
    {MaterialsPage, nullptr, "", -1, Sep, nullptr},
    {MaterialsPage, &T::MatEditTabs, "Edit Library Tabs", 12, Push, &T::MatEditTabsClick},
    {MaterialsPage, &T::OptionsButton, "Options", 13, Push, &T::OptionsButtonClick},

    {ImagesPage, &T::MaterialTool2, "Toggle Material Window", 1, Check, &T::MaterialTool2Click},
    {ImagesPage, &T::ImageExplore, "Toggle Explore Panel", 0, Check, &T::ImageExploreClick},
    {ImagesPage, nullptr, "", -1, Sep, nullptr},
    {ImagesPage, &T::ImageZoomIn, "Zoom In", 6, Push, &T::ImageZoomInClick},
    {ImagesPage, &T::ImageZoomOut, "Zoom Out", 7, Push, &T::ImageZoomOutClick},
    {ImagesPage, nullptr, "", -1, Sep, nullptr},
    {ImagesPage, &T::ImageEditTabs, "Edit Library Tabs", 12, Push, &T::ImageEditTabsClick},
    {ImagesPage, &T::OptionsButton2, "Options", 13, Push, &T::OptionsButtonClick},

    {ShadersPage, &T::MaterialTool4, "Toggle Material Window", 1, Check, &T::MaterialTool4Click},
    {ShadersPage, nullptr, "", -1, Sep, nullptr},
    {ShadersPage, &T::ToolButton17, "Options", 13, Push, &T::OptionsButtonClick},

    {ObjectsPage, &T::MaterialTool3, "Toggle Material Window", 1, Check, &T::MaterialTool3Click},
    {ObjectsPage, nullptr, "", -1, Sep, nullptr},
    {ObjectsPage, &T::ObjRefresh, "Refresh object list", 8, Push, &T::ObjRefreshClick},
    {ObjectsPage, &T::ObjExpand, "Zoom In", 6, Push, &T::ObjExpandClick},
    {ObjectsPage, &T::ObjCollapse, "Zoom Out", 7, Push, &T::ObjCollapseClick},
    {ObjectsPage, nullptr, "", -1, Sep, nullptr},
    {ObjectsPage, &T::ToolButton4, "Options", 13, Push, &T::OptionsButtonClick},
};

const TBar BarOrder[] = {MaterialsPage, ImagesPage, ShadersPage, ObjectsPage};
// The bar of each page, in page order.
TToolBar* TTsxMainForm::*const BarMembers[] = {&T::MaterialsBar, &T::ImagesBar, &T::ShadersBar,
                                               &T::ObjectsBar};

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

TTsxMainForm::TTsxMainForm() : ImageList1(16, 16)
{
    SetCaption("Swatchery 4.0b15");
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    SetClientSize(DesignedClientWidth, DesignedClientHeight);
    AddToolBarPictures(ImageList1);

    PanelToolBars = new TPanel(this);
    PanelToolBars->SetBevelOuter(TBevelCut::None);
    SetAlign(PanelToolBars, TAlign::Top);
    CreateToolBars();

    PageControl = new TPageControl(this);
    SetAlign(PageControl, TAlign::Client);
    SheetMaterials = PageControl->AddSheet("Materials");
    SheetImages = PageControl->AddSheet("Images");
    SheetShaders = PageControl->AddSheet("Shaders");
    SheetObjects = PageControl->AddSheet("Objects");
    PageControl->SetActivePageIndex(0);
    connect(PageControl, &TPageControl::Change, this, [this] { PageControlChange(PageControl); });

    // The panel is aligned before the splitter, so that it is the bottommost of the two.
    PanelSurfaceTool = new TPanel(this);
    PanelSurfaceTool->SetBevelOuter(TBevelCut::None);
    PanelSurfaceTool->resize(DesignedClientWidth, SurfacePanelHeight);
    SetAlign(PanelSurfaceTool, TAlign::Bottom);
    SplitterTool = new TSplitter(this);
    SplitterTool->resize(DesignedClientWidth, SplitterHeight);
    SetAlign(SplitterTool, TAlign::Bottom);

    // The creation steps. The sheets' windows and the surface tool are created and docked here
    // (each loads its own settings) once they exist; until then the sheets stay empty.
    PanelToolBars->resize(PanelToolBars->width(), ImagesBar->height());
    LoadSettings();
    UpdateToolbars();
    TsxMainForm = this;
}

TTsxMainForm::~TTsxMainForm()
{
    try {
        SaveState();
    } catch (const std::exception& e) {
        ReportSaveFailure(e);
    }
    if (TsxMainForm == this)
        TsxMainForm = nullptr;
}

void TTsxMainForm::CreateToolBars()
{
    for (const TBar bar : BarOrder) {
        auto* toolBar = new TToolBar(PanelToolBars);
        toolBar->SetImages(&ImageList1);
        toolBar->SetShowHint(true);
        SetAlign(toolBar, TAlign::Top);
        toolBar->setVisible(bar == MaterialsPage);
        this->*BarMembers[bar] = toolBar;
        for (const TButtonRow& row : ButtonRows) {
            if (row.Bar != bar)
                continue;
            TToolButton* button = toolBar->AddButton(row.Style, row.Picture, row.Hint);
            if (!row.Member)
                continue;
            this->*row.Member = button;
            button->SetDown(row.Style == TToolButtonStyle::Check); // check buttons start pressed
            const THandler handler = row.Handler;
            connect(button, &QAbstractButton::clicked, this,
                    [this, handler, button] { (this->*handler)(button); });
        }
    }
}

std::array<TToolBar*, 4> TTsxMainForm::PageBars() const
{
    return {MaterialsBar, ImagesBar, ShadersBar, ObjectsBar};
}

void TTsxMainForm::SaveState()
{
    SaveSettings();
    // The material pages' and the image pages' saves follow here once those windows exist.
}

void TTsxMainForm::LoadSettings()
{
    using namespace Settings;
    const TIniFile ini(FilePath());
    const int m = MaxStoredExtent;
    const int left = ClampStored(ini.ReadInteger(MainSection, KeyLeft, Left()), -m, m);
    const int top = ClampStored(ini.ReadInteger(MainSection, KeyTop, Top()), -m, m);
    const int n = MinStoredExtent;
    const int width = ClampStored(ini.ReadInteger(MainSection, KeyWidth, Width()), n, m);
    const int height = ClampStored(ini.ReadInteger(MainSection, KeyHeight, Height()), n, m);
    // Only stored bounds move the window: before it is first shown its frame is not known, and
    // re-setting the current values would count the designed client size as the outer size.
    if (QRect(left, top, width, height) != QRect(Left(), Top(), Width(), Height()))
        SetBounds(left, top, width, height);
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
    if (WindowState() == TWindowState::Normal) {
        ini.WriteInteger(MainSection, KeyLeft, Left());
        ini.WriteInteger(MainSection, KeyTop, Top());
        ini.WriteInteger(MainSection, KeyWidth, Width());
        ini.WriteInteger(MainSection, KeyHeight, Height());
    }
    ini.WriteBool(MainSection, KeyMatExplore, MatExplore->Down());
    ini.WriteBool(MainSection, KeyImageExplore, ImageExplore->Down());
    ini.WriteInteger(MainSection, KeyPage, PageControl->ActivePageIndex());
}

void TTsxMainForm::UpdateToolbars()
{
    const int page = PageControl->ActivePageIndex();
    const std::array<TToolBar*, 4> bars = PageBars();
    for (int i = 0; i < static_cast<int>(bars.size()); ++i)
        bars[static_cast<std::size_t>(i)]->setVisible(i == page);
}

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
void TTsxMainForm::MatZoomInClick(QObject*) {}
void TTsxMainForm::MatZoomOutClick(QObject*) {}
void TTsxMainForm::MatZoom100Click(QObject*) {}
void TTsxMainForm::MatEditTabsClick(QObject*) {}
void TTsxMainForm::MatExploreClick(QObject*) {}
void TTsxMainForm::ImageZoomInClick(QObject*) {}
void TTsxMainForm::ImageZoomOutClick(QObject*) {}
void TTsxMainForm::ImageEditTabsClick(QObject*) {}
void TTsxMainForm::ImageExploreClick(QObject*) {}
void TTsxMainForm::ObjRefreshClick(QObject*) {}
void TTsxMainForm::ObjExpandClick(QObject*) {}
void TTsxMainForm::ObjCollapseClick(QObject*) {}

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

// The options dialog is created, shown modally and released here once it exists.
void TTsxMainForm::OptionsButtonClick(QObject*) {}

void TTsxMainForm::FormClose(TCloseAction& action)
{
    action = TCloseAction::Free;
}

TForm* DockForm(TForm* form, QWidget* parent, TAlign align)
{
    form->setParent(parent, Qt::Widget); // a child: no border, no border icons
    SetAlign(form, align);
    form->show();
    return form;
}

void SetLoading(TForm* form)
{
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
    return FileGetAttr(StripTrailingBackslash(path)) != -1;
}
