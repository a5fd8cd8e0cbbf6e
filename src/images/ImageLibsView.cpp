/*
 * Keeps a tab strip of named folders, a drive and folder explorer and a docked thumbnail browser
 * in step. A tab change records the page in CurrentPage and moves the explorer; the explorer's
 * change handler then writes its folder back into that page and passes it to the browser. Pages
 * holds the "name=folder" lines that the tabs, the settings and the page editor share.
 * Construction builds the controls first, then loads settings with the loading flag set, so the
 * change handler does nothing until pages and tabs agree.
 */
#include "ImageLibsView.h"

#include "ComCtrls.h"
#include "Controls.h"
#include "DisplayText.h"
#include "FileCtrl.h"
#include "IniFiles.h"
#include "Settings.h"
#include "StdCtrls.h"
#include "ThumbTool.h"
#include "Timer.h"
#include "TsxMain.h"

#include <QFile>

#include <algorithm>

namespace {

constexpr int ExplorerWidth = 128;
constexpr int SpacerHeight = 4;
constexpr int SplitterWidth = 5;
constexpr int FolderRowHeight = 16;

// A line "name=folder" has a name when its "=" is there and not first.
bool HasName(const std::string& line)
{
    // Only the first "=" counts: "a=b=c" has the name "a", while "=b" (position 0) and "abc" (no
    // "=") have none.
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && equals > 0;
}

} // namespace

TImageLibsViewForm::TImageLibsViewForm(QWidget* owner) : TForm(owner)
{
    setObjectName("ImageLibsViewForm");
    ImageLibsViewForm = this;
    // Both control groups must exist before FormCreate, which docks the browser into the tab
    // control and moves the explorer.
    CreateExplorer();
    CreatePages();
    FormCreate(this);
}

TImageLibsViewForm::~TImageLibsViewForm()
{
    // The global is cleared only while it still points here, so destroying an older window leaves
    // a newer one's pointer intact.
    if (ImageLibsViewForm == this)
        ImageLibsViewForm = nullptr;
}

void TImageLibsViewForm::CreateExplorer()
{
    PanelExplore = Named(new TPanel(this), "PanelExplore");
    PanelExplore->SetBevelOuter(TBevelCut::None);
    PanelExplore->resize(ExplorerWidth, PanelExplore->height());
    SetAlign(PanelExplore, TAlign::Left);

    PanelDrives = Named(new TPanel(PanelExplore), "PanelDrives");
    PanelDrives->SetBevelOuter(TBevelCut::None);
    DriveComboBox = Named(new TDriveComboBox(PanelDrives), "DriveComboBox");
    // The combo box fills this panel, so the panel takes its height from the box's size hint; the
    // box therefore has to be created first.
    PanelDrives->resize(PanelDrives->width(), DriveComboBox->sizeHint().height());
    SetAlign(PanelDrives, TAlign::Top);
    SetAlign(DriveComboBox, TAlign::Client);

    Spacer = Named(new TPanel(PanelExplore), "Spacer");
    Spacer->SetBevelOuter(TBevelCut::None);
    Spacer->resize(Spacer->width(), SpacerHeight);
    SetAlign(Spacer, TAlign::Top);

    DirectoryListBox = Named(new TDirectoryListBox(PanelExplore), "DirectoryListBox");
    DirectoryListBox->setFont(PixelFont("Arial", 11));
    DirectoryListBox->SetItemHeight(FolderRowHeight);
    SetAlign(DirectoryListBox, TAlign::Client);
    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->OnChange = [this](QObject* Sender) { DirectoryListBoxChange(Sender); };

    SplitterExplore = Named(new TSplitter(this), "SplitterExplore");
    SplitterExplore->resize(SplitterWidth, SplitterExplore->height());
    SetAlign(SplitterExplore, TAlign::Left);

    ToolBar = Named(new TToolBar(this), "ToolBar");
    Explore =
        Named(ToolBar->AddButton(TToolButtonStyle::Check, 0, "Toggle Explore Panel"), "Explore");
    // Starts pressed to match the explorer, which is visible at first; ExploreClick derives
    // visibility from this state.
    Explore->SetDown(true);
    ToolBar->hide();
}

void TImageLibsViewForm::CreatePages()
{
    ImageTabControl = Named(new TTabControl(this), "ImageTabControl");
    ImageTabControl->SetMultiLine(true);
    ImageTabControl->setFont(PixelFont("Arial", 9));
    SetAlign(ImageTabControl, TAlign::Client);
    ImageTabControl->OnChange = [this](QObject* Sender) { ImageTabControlChange(Sender); };
}

void TImageLibsViewForm::FormCreate(QObject*)
{
    ThumbToolForm = new TThumbToolForm(this);
    DockForm(ThumbToolForm, ImageTabControl, TAlign::Client);
    Pages.Clear();
    // While the flag is set, DirectoryListBoxChange returns at once, so the explorer moves below
    // neither rewrite a page's folder nor start the browser on a passing one.
    SetLoading(this);
    Explorer(PluginDir + "textures");
    LoadSettings();
    // Runs after LoadSettings, so the default page gets the folder restored from the settings, or
    // the textures folder if that could not be opened.
    if (Pages.Count() == 0)
        Pages.Add(std::string(Settings::DefaultImagePage) + "=" + DirectoryListBox->Directory());
    ValidatePages();
    FillTabs();
    ImageTabControlChange(this);
    ClearLoading(this);
    // Does once what was held back during loading: the current page takes the folder the explorer
    // really reached, and the browser shows it.
    DirectoryListBoxChange(this);
}

void TImageLibsViewForm::LoadSettings()
{
    using namespace Settings;
    const TIniFile ini(FilePath());
    if (ThumbToolForm) {
        const int interval =
            ini.ReadInteger(MainSection, KeyThumbTimer, ThumbToolForm->UpdateTimer->Interval());
        ThumbToolForm->UpdateTimer->SetInterval(interval);
        // Kept apart from the timer's own interval, because SaveSettings writes this value back.
        ThumbToolForm->LoadInterval = interval;
    }
    ThumbBufferKB = ini.ReadInteger(MainSection, KeyThumbBuffer, DefaultThumbBuffer);
    ThumbSizeX = ini.ReadInteger(MainSection, KeyThumbSizeX, DefaultThumbSizeX);
    ThumbSizeY = ini.ReadInteger(MainSection, KeyThumbSizeY, DefaultThumbSizeY);
    ThumbThreads = std::clamp(ini.ReadInteger(MainSection, KeyThumbThreads, DefaultThumbThreads()),
                              0, MaxThumbThreads);
    // With no stored folder the default is the current one, so the explorer stays put.
    Explorer(ini.ReadString(MainSection, KeyImageDir, DirectoryListBox->Directory()));
    // Entries are appended, not replaced, so the list has to be empty beforehand, as FormCreate
    // ensures.
    for (const auto& [name, folder] : ini.ReadSectionValues(ImagePagesSection))
        Pages.Add(name + "=" + folder);
}

void TImageLibsViewForm::SaveSettings()
{
    using namespace Settings;
    TIniFile ini(FilePath());
    // The configured delay, not the timer's interval, which a pause may have raised.
    ini.WriteInteger(MainSection, KeyThumbTimer,
                     ThumbToolForm ? ThumbToolForm->LoadInterval : DefaultThumbTimer);
    ini.WriteInteger(MainSection, KeyThumbBuffer, ThumbBufferKB);
    ini.WriteInteger(MainSection, KeyThumbSizeX, ThumbSizeX);
    ini.WriteInteger(MainSection, KeyThumbSizeY, ThumbSizeY);
    ini.WriteInteger(MainSection, KeyThumbThreads, ThumbThreads);
    ini.WriteString(MainSection, KeyImageDir, DirectoryListBox->Directory());
    // A page name the file cannot hold as a key is skipped by the file; the others are saved.
    ini.EraseSection(ImagePagesSection);
    // The section was emptied first, so pages removed or renamed since the last save do not return
    // at the next load.
    for (int i = 0; i < Pages.Count(); ++i)
        ini.WriteString(ImagePagesSection, Pages.Name(i), Pages.Value(i));
}

std::string TImageLibsViewForm::PageFolder(int index) const
{
    // With "a=X" and "a=Y", index 1 also yields X, because the lookup by name stops at entry 0.
    return Pages.Value(Pages.IndexOfName(Pages.Name(index)));
}

void TImageLibsViewForm::SetPageFolder(int index, const std::string& folder)
{
    Pages.SetValue(Pages.IndexOfName(Pages.Name(index)), folder);
}

void TImageLibsViewForm::ValidatePages()
{
    const std::string folder = DirectoryListBox->Directory();
    for (int i = 0; i < Pages.Count(); ++i) {
        // The name is tested first because PageFolder looks pages up by name. A nameless line is
        // replaced whole, its old text lost: at index 2, "abc" becomes "Page 2=" plus the
        // explorer's folder.
        if (!HasName(Pages[i].Text))
            Pages[i].Text = "Page " + std::to_string(i) + "=" + folder;
        else if (!PathExists(PageFolder(i)))
            SetPageFolder(i, folder);
    }
}

void TImageLibsViewForm::FillTabs()
{
    QStringList tabs;
    for (int i = 0; i < Pages.Count(); ++i)
        tabs << FromCp1252(Pages.Name(i));
    ImageTabControl->SetTabs(tabs);
}

void TImageLibsViewForm::Explorer(const std::string& folder)
{
    DirectoryListBox->SetDirectory(folder);
}

void TImageLibsViewForm::ShowFolder()
{
    if (!ThumbToolForm)
        return;
    ThumbToolForm->PendingPath = DirectoryListBox->Directory();
    ThumbToolForm->PathChange();
}

void TImageLibsViewForm::ImageTabControlChange(QObject*)
{
    // CurrentPage must change before the explorer moves; otherwise the change handler would store
    // the new folder in the page being left.
    CurrentPage = ImageTabControl->TabIndex();
    if (IndexInRange(CurrentPage, Pages.Entries))
        Explorer(PageFolder(CurrentPage));
}

void TImageLibsViewForm::DirectoryListBoxChange(QObject*)
{
    if (IsLoading(this))
        return;
    // Skips the write when no valid page is selected; the browser still follows the explorer.
    if (IndexInRange(CurrentPage, Pages.Entries))
        SetPageFolder(CurrentPage, DirectoryListBox->Directory());
    ShowFolder();
}

void TImageLibsViewForm::EditTabsClick(QObject* Sender)
{
    const int index = ImageTabControl->TabIndex();
    // The tabs still show the pages as they were before editing, so this is the old count,
    // compared below to detect added pages.
    const int count = static_cast<int>(ImageTabControl->Tabs().size());
    EditPages(Pages, "Edit Image Pages", DirectoryListBox->Directory());
    ValidatePages();
    FillTabs();
    // Added pages select the last tab. Otherwise the former tab is kept, or the first one if that
    // index is refused, as when the last of three tabs was selected and one page was removed.
    if (Pages.Count() > count)
        ImageTabControl->SetTabIndex(Pages.Count() - 1);
    else if (!ImageTabControl->SetTabIndex(index))
        ImageTabControl->SetTabIndex(0);
    // Called explicitly so that CurrentPage and the explorer match the edited list even if the tab
    // index is unchanged.
    ImageTabControlChange(Sender);
}

void TImageLibsViewForm::ExploreClick(QObject*)
{
    const bool shown = Explore->Down();
    PanelExplore->setVisible(shown);
    SplitterExplore->setVisible(shown);
    SetAlign(SplitterExplore, TAlign::Left); // right of the explorer
}

void TImageLibsViewForm::ZoomInClick(QObject*)
{
    if (ThumbToolForm)
        ThumbToolForm->ZoomInClick();
}

void TImageLibsViewForm::ZoomOutClick(QObject*)
{
    if (ThumbToolForm)
        ThumbToolForm->ZoomOutClick();
}

QStringList TImageLibsViewForm::PagesText() const
{
    QStringList lines;
    // The two halves are decoded differently: names are Windows-1252 text, folders are in the file
    // system's encoding.
    for (int i = 0; i < Pages.Count(); ++i)
        lines << FromCp1252(Pages.Name(i)) + "=" +
                     QFile::decodeName(QByteArray::fromStdString(Pages.Value(i)));
    return lines;
}
