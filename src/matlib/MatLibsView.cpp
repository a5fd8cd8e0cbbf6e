/*
 * Keeps the named pages, the library list of the current page, the check boxes of one folder's
 * files and the stack of library panels in step. The list decides: PageToChecks copies it to the
 * boxes, ChecksToPage copies the boxes back, and RebuildPanels turns it into panels. A click on
 * the boxes runs ChecksToPage and then RebuildPanels; another page or a closed panel runs
 * PageToChecks and then RebuildPanels. When the rows or the page change, PageToChecks must come
 * before any ChecksToPage, or boxes that do not belong to the page would overwrite its list.
 */
#include "MatLibsView.h"

#include "AsciiText.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "DisplayText.h"
#include "FileCtrl.h"
#include "FolderNames.h"
#include "IniFiles.h"
#include "LibView.h"
#include "ScrollBox.h"
#include "Settings.h"
#include "StdCtrls.h"
#include "TsxMain.h"

#include <QFile>
#include <QPainter>

#include <algorithm>

namespace {

const QColor PanelsBackground(128, 128, 128);

// Orders by ASCII-folded characters, so "b.mlb" comes after "A.mlb" and two spellings that differ
// only in ASCII case count as equal. TLibraryList::Add and Sort must share this order, because Add
// searches by it.
bool LessText(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return FoldAscii(x) < FoldAscii(y); });
}

// LoadSettings and SaveSettings both take the section name from here, so a page's libraries are
// read from where they were written.
std::string PageSection(const std::string& page)
{
    return Settings::PageSectionPrefix + page;
}

// The pictures of the explorer's All, None and Invert buttons: a check box each, ticked,
// empty, half ticked.
void CheckBoxPicture(QPainter& p, int tick)
{
    p.setPen(QColor(32, 32, 48));
    p.setBrush(Qt::white);
    p.drawRect(2, 2, 11, 11);
    if (tick == 0)
        return;
    p.setPen(QPen(QColor(32, 32, 48), 2));
    p.drawLine(4, 8, 6, 11);
    // The second stroke starts where the first ended, at (6, 11); a full tick goes on to (11, 4),
    // a half tick stops at (8, 8).
    p.drawLine(6, 11, tick == 2 ? 11 : 8, tick == 2 ? 4 : 8);
}

// The order is the image index that CreateExplorer gives the buttons: 0 for All, 1 for None, 2 for
// Invert.
const TImageList::TDrawPicture ListToolPictures[] = {
    [](QPainter& p) { CheckBoxPicture(p, 2); },
    [](QPainter& p) { CheckBoxPicture(p, 0); },
    [](QPainter& p) { CheckBoxPicture(p, 1); },
};

// The toolbar is handed the address of this list, so it is a static that outlives the window; it
// is drawn once, on the first call.
TImageList& ListToolImages()
{
    static TImageList images = [] {
        TImageList list(16, 16);
        list.AddDrawn(ListToolPictures);
        return list;
    }();
    return images;
}

// Undoes the rebuild's hidden stack and busy cursor, also when a step throws.
class TRebuildScope {
public:
    explicit TRebuildScope(QWidget* stack) : Stack_(stack) { Stack_->hide(); }
    ~TRebuildScope() { Stack_->show(); }
    // A copy would show the stack again when it went, while the rebuild was still running.
    TRebuildScope(const TRebuildScope&) = delete;
    TRebuildScope& operator=(const TRebuildScope&) = delete;

private:
    QWidget* Stack_;
    TBusyCursor Busy_;
};

} // namespace

bool TLibraryList::Contains(const std::string& path) const
{
    return std::any_of(Paths_.begin(), Paths_.end(),
                       [&](const std::string& p) { return SameTextAscii(p, path); });
}

// Inserts behind its equals by binary search, which needs the list in LessText order already. A
// path listed in another letter case is left as it stands: with "c:/a.mlb" there, "C:/A.mlb" adds
// nothing.
void TLibraryList::Add(const std::string& path)
{
    if (Contains(path))
        return;
    Paths_.insert(std::upper_bound(Paths_.begin(), Paths_.end(), path, LessText), path);
}

void TLibraryList::Remove(const std::string& path)
{
    std::erase_if(Paths_, [&](const std::string& p) { return SameTextAscii(p, path); });
}

void TLibraryList::Sort()
{
    std::stable_sort(Paths_.begin(), Paths_.end(), LessText);
}

TMatLibsViewForm::TMatLibsViewForm(QWidget* owner) : TForm(owner)
{
    setObjectName("MatLibsViewForm");
    MatLibsViewForm = this;
    // FormCreate works on the directory list and the scroll box, so both groups of controls have
    // to exist before it runs.
    CreateExplorer();
    CreatePages();
    FormCreate(this);
}

TMatLibsViewForm::~TMatLibsViewForm()
{
    FormDestroy(this);
    // Another window may have registered itself since; its pointer is left alone.
    if (MatLibsViewForm == this)
        MatLibsViewForm = nullptr;
}

void TMatLibsViewForm::CreateExplorer()
{
    PanelExplore = Named(new TPanel(this), "PanelExplore");
    PanelExplore->SetBevelOuter(TBevelCut::None);
    PanelExplore->resize(128, PanelExplore->height());
    SetAlign(PanelExplore, TAlign::Left);

    PanelDrives = Named(new TPanel(PanelExplore), "PanelDrives");
    PanelDrives->SetBevelOuter(TBevelCut::None);
    DriveComboBox = Named(new TDriveComboBox(PanelDrives), "DriveComboBox");
    PanelDrives->resize(PanelDrives->width(), DriveComboBox->sizeHint().height());
    SetAlign(PanelDrives, TAlign::Top);
    SetAlign(DriveComboBox, TAlign::Client);

    // The order of the aligned controls is their order on the panel: drives, folders, splitter and
    // tools from the top, and the file list in the space that is left.
    DirectoryListBox = Named(new TDirectoryListBox(PanelExplore), "DirectoryListBox");
    DirectoryListBox->resize(DirectoryListBox->width(), 73);
    SetAlign(DirectoryListBox, TAlign::Top);
    FileListSplitter = Named(new TSplitter(PanelExplore), "FileListSplitter");
    FileListSplitter->resize(FileListSplitter->width(), 4);
    SetAlign(FileListSplitter, TAlign::Top);

    ListTools = Named(new TToolBar(PanelExplore), "ListTools");
    ListTools->SetImages(&ListToolImages());
    SetAlign(ListTools, TAlign::Top);
    All = Named(ListTools->AddButton(TToolButtonStyle::Button, 0, "Check all"), "All");
    None = Named(ListTools->AddButton(TToolButtonStyle::Button, 1, "Check none"), "None");
    Invert = Named(ListTools->AddButton(TToolButtonStyle::Button, 2, "Invert checks"), "Invert");
    All->OnClick = [this](QObject* sender) { AllClick(sender); };
    None->OnClick = [this](QObject* sender) { NoneClick(sender); };
    Invert->OnClick = [this](QObject* sender) { InvertClick(sender); };

    FileListView = Named(new TListView(PanelExplore), "FileListView");
    FileListView->SetCheckBoxes(true);
    FileListView->SetMultiSelect(true);
    FileListView->SetRowSelect(true);
    FileListView->AddColumn("Library");
    SetAlign(FileListView, TAlign::Client);
    FileListView->OnClick = [this](QObject* sender) { FileListViewClick(sender); };
    // A double click is handled like a click; running the handler twice does no harm, since it
    // only brings the page into line with the boxes.
    FileListView->OnDblClick = [this](QObject* sender) { FileListViewClick(sender); };
    FileListView->OnKeyUp = [this](QObject* sender, int& key, TShiftState shift) {
        FileListViewKeyUp(sender, key, shift);
    };

    // This box supplies the file names, while FileListView shows them with check boxes. The drive
    // box drives the folder list and the folder list drives this box, so FillFileList finds the
    // files of the chosen folder here.
    FileListBox = Named(new TFileListBox(PanelExplore), "FileListBox");
    FileListBox->hide();
    FileListBox->SetMask("*.mlb");
    DriveComboBox->SetDirList(DirectoryListBox);
    DirectoryListBox->SetFileList(FileListBox);
    DirectoryListBox->OnChange = [this](QObject* sender) { DirectoryListBoxChange(sender); };

    SplitterExplore = Named(new TSplitter(this), "SplitterExplore");
    SplitterExplore->resize(5, SplitterExplore->height());
    SetAlign(SplitterExplore, TAlign::Left);

    ToolBar = Named(new TToolBar(this), "ToolBar");
    Explore = Named(ToolBar->AddButton(TToolButtonStyle::Check, 0, "Toggle Explore Panel"),
                    "Explore");
    Explore->SetDown(true);
    ToolBar->hide();
}

void TMatLibsViewForm::CreatePages()
{
    MatTabControl = Named(new TTabControl(this), "MatTabControl");
    MatTabControl->SetMultiLine(true);
    MatTabControl->setFont(PixelFont("Arial", 9));
    SetAlign(MatTabControl, TAlign::Client);
    MatTabControl->OnChange = [this](QObject* sender) { MatTabControlChange(sender); };

    PanelBack = Named(new TPanel(MatTabControl), "PanelBack");
    PanelBack->SetBevelOuter(TBevelCut::None);
    PanelBack->SetColor(PanelsBackground);
    SetAlign(PanelBack, TAlign::Client);
    ScrollBox = Named(new TScrollBox(PanelBack), "ScrollBox");
    ScrollBox->SetColor(PanelsBackground);
    SetAlign(ScrollBox, TAlign::Client);
}

// Sets the defaults first, then lets the settings replace them, and builds the panels last, when
// the page and the boxes agree.
void TMatLibsViewForm::FormCreate(QObject*)
{
    SwatchSize = Settings::DefaultMatSize;
    Panels.clear();
    Pages.Clear();
    // Without a current page, DirectoryListBoxChange only fills the file list; its later steps
    // return at once. A folder set during the start therefore cannot change a page.
    CurrentPage = nullptr;
    DirectoryListBox->SetDirectory(PluginDir);
    LoadSettings();
    // At least one page must exist here, because LibrariesOf(0) follows.
    if (Pages.Count() == 0)
        Pages.Add(std::string(Settings::DefaultMaterialPage) + "=");
    CurrentPage = LibrariesOf(0);
    FillTabs();
    PageToChecks();
    ChecksToPage();
    RebuildPanels();
}

void TMatLibsViewForm::FormDestroy(QObject*) {}

// Hands out shared ownership, so CurrentPage stays valid even after its page has been deleted from
// Pages. An object of another type is replaced just like a missing one.
std::shared_ptr<TLibraryList> TMatLibsViewForm::LibrariesOf(int page)
{
    TPageList::TEntry& entry = Pages[page];
    auto libraries = std::dynamic_pointer_cast<TLibraryList>(entry.Object);
    if (!libraries) {
        libraries = std::make_shared<TLibraryList>();
        entry.Object = libraries;
    }
    return libraries;
}

void TMatLibsViewForm::LoadSettings()
{
    using namespace Settings;
    const TIniFile ini(FilePath());
    // A missing key gives back the default that FormCreate set. Of small values, -7 is still
    // taken, for a cell of 1 pixel; -8 would give 0 and is ignored.
    const int stored = ini.ReadInteger(MainSection, KeyMatSize, SwatchSize);
    // A size that leaves no room for a picture in its cell reads as unset.
    if (stored >= SmallestStoredSize)
        SwatchSize = stored;
    DirectoryListBox->SetDirectory(ini.ReadString(MainSection, KeyMatDir,
                                                  DirectoryListBox->Directory()));
    // A page name with an empty value is passed over and gets no tab.
    for (const auto& [name, value] : ini.ReadSectionValues(MaterialPagesSection))
        if (!value.empty())
            Pages.Add(name + "=" + value);
    // The libraries are the keys of the page's section. Add sorts them and drops repeats, so their
    // order in the file does not matter.
    for (int i = 0; i < Pages.Count(); ++i) {
        std::shared_ptr<TLibraryList> libraries = LibrariesOf(i);
        for (const std::string& path : ini.ReadSection(PageSection(Pages.Name(i))))
            libraries->Add(path);
    }
}

void TMatLibsViewForm::SaveSettings()
{
    using namespace Settings;
    TIniFile ini(FilePath());
    ini.WriteInteger(MainSection, KeyMatSize, SwatchSize);
    ini.WriteString(MainSection, KeyMatDir, DirectoryListBox->Directory());
    // A page name or path that the file cannot hold as a key is skipped by the file, and the
    // pass goes on with the next one.
    ini.EraseSection(MaterialPagesSection);
    // The value written is the fixed one, not the page's own.
    for (int i = 0; i < Pages.Count(); ++i)
        ini.WriteString(MaterialPagesSection, Pages.Name(i), MaterialPageValue);
    for (int i = 0; i < Pages.Count(); ++i) {
        const std::string section = PageSection(Pages.Name(i));
        // Libraries taken off the page would otherwise stay behind as keys and come back at the
        // next load.
        ini.EraseSection(section);
        for (const std::string& path : LibrariesOf(i)->Paths())
            ini.WriteString(section, path, "");
    }
}

// Tab i stands for page i; ShowPage relies on that when it is given a tab index.
void TMatLibsViewForm::FillTabs()
{
    QStringList tabs;
    for (int i = 0; i < Pages.Count(); ++i)
        tabs << FromCp1252(Pages.Name(i));
    MatTabControl->SetTabs(tabs);
}

// Row i of the view belongs to RowFiles_[i]. The raw names are kept because the view gets decoded
// text, which need not turn back into the same bytes.
void TMatLibsViewForm::FillFileList()
{
    FileListBox->Update();
    RowFiles_ = FileListBox->Files();
    FileListView->Clear();
    for (const std::string& file : RowFiles_)
        FileListView->AddItem(QFile::decodeName(QByteArray::fromStdString(file)));
}

// Throws for a row outside RowFiles_; a negative one becomes a huge index and throws too.
std::string TMatLibsViewForm::RowPath(int row) const
{
    return FolderChild(FileListBox->Directory(), RowFiles_.at(static_cast<std::size_t>(row)));
}

void TMatLibsViewForm::PageToChecks()
{
    if (!CurrentPage)
        return;
    for (int row = 0; row < FileListView->Count(); ++row)
        FileListView->SetChecked(row, CurrentPage->Contains(RowPath(row)));
}

// Looks at the rows of the explorer's folder only, so libraries of the page that lie in other
// folders stay on it. Where box and list agree, nothing is touched.
void TMatLibsViewForm::ChecksToPage()
{
    if (!CurrentPage)
        return;
    for (int row = 0; row < FileListView->Count(); ++row) {
        const std::string path = RowPath(row);
        const bool listed = CurrentPage->Contains(path);
        if (!listed && FileListView->Checked(row))
            CurrentPage->Add(path);
        else if (listed && !FileListView->Checked(row))
            CurrentPage->Remove(path);
    }
}

// Saves reading files again. With panels A, B, C and paths B, C, position 0 rotates B to the front
// (B, A, C) and position 1 brings up C (B, C, A); A is left over at the end. Without a match, the
// panel at i is reused for the new path. Positions must be asked for in rising order from 0, so
// that a new panel, put at the end, lands at i.
TLibViewForm* TMatLibsViewForm::PanelFor(std::size_t i, const std::string& path)
{
    if (i < Panels.size()) {
        const auto shown = std::find_if(Panels.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                        Panels.end(), [&](const TLibViewForm* panel) {
                                            return panel->LibraryPath == path;
                                        });
        if (shown != Panels.end())
            std::rotate(Panels.begin() + static_cast<std::ptrdiff_t>(i), shown, shown + 1);
        return Panels[i];
    }
    auto* panel = new TLibViewForm(ScrollBox->Content());
    panel->SetSwatchSize(SwatchSize);
    panel->CloseButton->OnClick = [this](QObject* sender) { CloseLibraryClick(sender); };
    Panels.push_back(panel);
    return panel;
}

void TMatLibsViewForm::RebuildPanels()
{
    if (!CurrentPage)
        return;
    CurrentPage->Sort();
    const TRebuildScope scope(ScrollBox);
    // Panels beyond the page's last path stay hidden, with their library still loaded for a later
    // page that lists it.
    for (TLibViewForm* panel : Panels)
        panel->hide();
    // A copy, so the loop does not depend on the page's list staying the same while files are
    // opened.
    const std::vector<std::string> paths = CurrentPage->Paths();
    for (std::size_t i = 0; i < paths.size(); ++i) {
        TLibViewForm* panel = PanelFor(i, paths[i]);
        try {
            // A panel that already shows the path is not read again. After a failure its path is
            // BadLibraryPath, so the next rebuild tries the file once more.
            if (panel->LibraryPath != paths[i])
                panel->OpenLibrary(paths[i]);
            panel->show();
        } catch (...) {
            panel->hide(); // a library that cannot be read shows no panel; the page keeps it
        }
    }
    // The stack follows Panels: aligned again in order, each lands below the one before.
    for (TLibViewForm* panel : Panels)
        SetAlign(panel, TAlign::Top);
    ScrollBox->UpdateExtent();
}

// The fresh rows take their checks from the page first; ChecksToPage before that would take this
// folder's libraries off the page.
void TMatLibsViewForm::DirectoryListBoxChange(QObject*)
{
    FillFileList();
    PageToChecks();
    ChecksToPage();
    RebuildPanels();
}

void TMatLibsViewForm::FileListViewClick(QObject*)
{
    ChecksToPage();
    RebuildPanels();
}

// Catches checks changed from the keyboard, which send no mouse click.
void TMatLibsViewForm::FileListViewKeyUp(QObject* Sender, int&, TShiftState)
{
    FileListViewClick(Sender);
}

// Changes the boxes of the shown folder and then updates the page once, so the panels are rebuilt
// once and not for each row.
void TMatLibsViewForm::SetAllChecks(bool (*change)(bool))
{
    for (int row = 0; row < FileListView->Count(); ++row)
        FileListView->SetChecked(row, change(FileListView->Checked(row)));
    FileListViewClick(FileListView);
}

void TMatLibsViewForm::AllClick(QObject*)
{
    SetAllChecks([](bool) { return true; });
}

void TMatLibsViewForm::NoneClick(QObject*)
{
    SetAllChecks([](bool) { return false; });
}

void TMatLibsViewForm::InvertClick(QObject*)
{
    SetAllChecks([](bool checked) { return !checked; });
}

// The list is switched before the boxes are filled, and ChecksToPage is not run, so the old page's
// checks do not reach the new one. An index outside Pages, such as -1, leaves the current page as
// it was.
void TMatLibsViewForm::ShowPage(int index)
{
    if (!IndexInRange(index, Pages.Entries))
        return;
    CurrentPage = LibrariesOf(index);
    PageToChecks();
    RebuildPanels();
}

void TMatLibsViewForm::MatTabControlChange(QObject*)
{
    ShowPage(MatTabControl->TabIndex());
}

// Pages is edited in place, so afterwards the same tab index can stand for another page: with page
// 0 deleted, tab 0 is the former page 1. ShowPage is therefore called even when the index has not
// changed.
void TMatLibsViewForm::EditTabsClick(QObject*)
{
    EditPages(Pages, "Edit Material Pages", "*");
    // Read before FillTabs replaces the tabs. If tab 3 was shown and two pages are left, tab 0 is
    // taken instead.
    const int remembered = MatTabControl->TabIndex();
    FillTabs();
    for (int i = 0; i < Pages.Count(); ++i)
        LibrariesOf(i);
    MatTabControl->SetTabIndex(IndexInRange(remembered, Pages.Entries) ? remembered : 0);
    ShowPage(MatTabControl->TabIndex());
}

// Works on the page's list and lets the rebuild hide the panel. The panel is not destroyed, so the
// button whose click is running stays alive.
void TMatLibsViewForm::CloseLibraryClick(QObject* Sender)
{
    if (!CurrentPage)
        return;
    // The button sits on the panel's title bar.
    const auto owner = std::find_if(Panels.begin(), Panels.end(), [&](TLibViewForm* panel) {
        return panel->CloseButton == Sender;
    });
    if (owner != Panels.end())
        CurrentPage->Remove((*owner)->LibraryPath);
    // Clears the file's box if its folder is shown; a box left checked would put the library back
    // at the next ChecksToPage.
    PageToChecks();
    RebuildPanels();
}

// From 28 the sizes go 42, 56, 70, 84 and stop there.
void TMatLibsViewForm::ZoomInClick(QObject*)
{
    if (SwatchSize >= LargestZoom)
        return;
    SwatchSize += ZoomStep;
    ApplySwatchSize();
}

void TMatLibsViewForm::ZoomOutClick(QObject*)
{
    if (SwatchSize <= SmallestZoom)
        return;
    SwatchSize -= ZoomStep;
    ApplySwatchSize();
}

void TMatLibsViewForm::Zoom100Click(QObject*)
{
    if (SwatchSize == Zoom100)
        return;
    SwatchSize = Zoom100;
    ApplySwatchSize();
}

// Hidden panels are resized too, since PanelFor may bring them back without setting their size.
void TMatLibsViewForm::ApplySwatchSize()
{
    for (TLibViewForm* panel : Panels)
        panel->SetSwatchSize(SwatchSize);
    ScrollBox->UpdateExtent();
}

void TMatLibsViewForm::ExploreClick(QObject*)
{
    const bool shown = Explore->Down();
    PanelExplore->setVisible(shown);
    SplitterExplore->setVisible(shown);
    SetAlign(SplitterExplore, TAlign::Left); // right of the explorer
    if (!shown)
        return;
    // The list may be out of date after being hidden; the boxes follow the page, and the page
    // itself does not change.
    FillFileList();
    PageToChecks();
}

QStringList TMatLibsViewForm::CurrentPageText() const
{
    QStringList paths;
    // Both branches give a temporary vector, which the loop keeps alive to its end; without a
    // current page the result is empty.
    for (const std::string& path : CurrentPage ? CurrentPage->Paths() : std::vector<std::string>{})
        paths << QFile::decodeName(QByteArray::fromStdString(path));
    return paths;
}
