// The material pages: named pages of material libraries, shown as tabs; the libraries of the
// current page as a stack of library panels; and an explorer of one folder's library files,
// whose check boxes say which of them belong to the current page.
#pragma once

#include "ControlEvents.h"
#include "PageEdit.h"

#include <memory>
#include <string>
#include <vector>

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;
class TLibViewForm;
class TListView;
class TPanel;
class TScrollBox;
class TSpeedButton;
class TSplitter;
class TTabControl;
class TToolBar;
class TToolButton;

// The libraries of one page: full paths, each once, in case-insensitive alphabetical order.
class TLibraryList : public TPageObject {
public:
    const std::vector<std::string>& Paths() const { return Paths_; }
    // Membership compares without regard to ASCII letter case.
    bool Contains(const std::string& path) const;
    void Add(const std::string& path);
    void Remove(const std::string& path);
    void Sort();

private:
    std::vector<std::string> Paths_;
};

class TMatLibsViewForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(int SwatchSize READ SwatchSizeValue)
    Q_PROPERTY(QStringList CurrentPage READ CurrentPageText)
public:
    // Swatch sizes: the zoom step, its ends and the size zoom 100 gives.
    static constexpr int ZoomStep = 14;
    static constexpr int SmallestZoom = 14;
    static constexpr int LargestZoom = 84;
    static constexpr int Zoom100 = 56;
    // A stored size below this would make a swatch cell (the size and 8) empty or negative.
    static constexpr int SmallestStoredSize = -7;

    // Creates the window, reads its settings and shows the libraries of the first page. Sets
    // MatLibsViewForm.
    explicit TMatLibsViewForm(QWidget* owner);
    // Clears MatLibsViewForm.
    ~TMatLibsViewForm() override;

    // Controls, by their form names; children of the window.
    TPanel* PanelExplore;
    TPanel* PanelDrives;
    TDriveComboBox* DriveComboBox;
    TDirectoryListBox* DirectoryListBox;
    TSplitter* FileListSplitter;
    TToolBar* ListTools;
    TToolButton* All;
    TToolButton* None;
    TToolButton* Invert;
    TListView* FileListView;
    TFileListBox* FileListBox; // hidden; lists the explorer folder's "*.mlb" files
    TSplitter* SplitterExplore;
    TTabControl* MatTabControl;
    TPanel* PanelBack;
    TScrollBox* ScrollBox;
    TToolBar* ToolBar; // hidden
    TToolButton* Explore;

    TPageList Pages;
    std::shared_ptr<TLibraryList> CurrentPage; // none, or the library list of the page shown
    std::vector<TLibViewForm*> Panels;         // in stacking order; children of ScrollBox
    int SwatchSize = 28;

    void SaveSettings();

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void DirectoryListBoxChange(QObject* Sender);
    void FileListViewClick(QObject* Sender);
    void FileListViewKeyUp(QObject* Sender, int& Key, TShiftState Shift);
    void AllClick(QObject* Sender);
    void NoneClick(QObject* Sender);
    void InvertClick(QObject* Sender);
    void MatTabControlChange(QObject* Sender);
    void ZoomInClick(QObject* Sender);
    void ZoomOutClick(QObject* Sender);
    void Zoom100Click(QObject* Sender);
    void EditTabsClick(QObject* Sender);
    void ExploreClick(QObject* Sender);
    void CloseLibraryClick(QObject* Sender);

    // The path of a row of FileListView: the explorer folder and the row's file name.
    std::string RowPath(int row) const;

private:
    void CreateExplorer();
    void CreatePages();
    void LoadSettings();
    void FillTabs();
    void FillFileList();
    void PageToChecks();
    void ChecksToPage();
    void RebuildPanels();
    void ApplySwatchSize();
    // The panel for position i of the stack: one already showing path moved there, the panel
    // at i, or a new one.
    TLibViewForm* PanelFor(std::size_t i, const std::string& path);
    // The page's library list; a page without one gets an empty one.
    std::shared_ptr<TLibraryList> LibrariesOf(int page);
    void SetAllChecks(bool (*change)(bool));
    // That page becomes the current one, when there is such a page.
    void ShowPage(int index);

    int SwatchSizeValue() const { return SwatchSize; }
    QStringList CurrentPageText() const;

    std::vector<std::string> RowFiles_; // the file name of each row of FileListView
};

