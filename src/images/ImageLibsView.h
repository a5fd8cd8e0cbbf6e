// The image pages: named folders of images shown as tabs, an explorer of drives and folders,
// and the thumbnail browser showing whatever folder the explorer shows. Choosing a tab moves the
// explorer to the page's folder; moving the explorer re-points the current page to the new
// folder. The window also loads and saves the thumbnail settings and the pages.
#pragma once

#include "Forms.h"
#include "PageEdit.h"

#include <QStringList>

#include <cstdint>
#include <string>

class TDirectoryListBox;
class TDriveComboBox;
class TPanel;
class TSplitter;
class TTabControl;
class TToolBar;
class TToolButton;

class TImageLibsViewForm : public TForm {
    Q_OBJECT
    Q_PROPERTY(QStringList Pages READ PagesText)
    Q_PROPERTY(int CurrentPage READ CurrentPageValue)
public:
    // Creates the window with the thumbnail browser inside, reads the settings and shows the
    // first page's folder. Sets ImageLibsViewForm and ThumbToolForm.
    explicit TImageLibsViewForm(QWidget* owner);
    // Clears ImageLibsViewForm.
    ~TImageLibsViewForm() override;

    // Controls, by their form names; children of the window.
    TPanel* PanelExplore;
    TPanel* PanelDrives;
    TDriveComboBox* DriveComboBox;
    TPanel* Spacer;
    TDirectoryListBox* DirectoryListBox;
    TSplitter* SplitterExplore;
    TTabControl* ImageTabControl;
    TToolBar* ToolBar; // hidden
    TToolButton* Explore;
    // The thumbnail browser is docked into ImageTabControl and reached as ThumbToolForm.

    // One page per entry, name "=" folder, in tab order.
    TPageList Pages;
    // The page the explorer's folder belongs to.
    std::int32_t CurrentPage = 0;

    void LoadSettings();
    void SaveSettings();
    // Pages without a name are named after their position; pages whose folder is missing are
    // pointed at the explorer's folder.
    void ValidatePages();
    void FillTabs();
    // The folder of a page, read and written through its name: the first page of that name.
    std::string PageFolder(int index) const;
    void SetPageFolder(int index, const std::string& folder);

    // Handlers.
    void FormCreate(QObject* Sender);
    void ImageTabControlChange(QObject* Sender);
    void DirectoryListBoxChange(QObject* Sender);
    void EditTabsClick(QObject* Sender);
    void ExploreClick(QObject* Sender);
    void ZoomInClick(QObject* Sender);
    void ZoomOutClick(QObject* Sender);

private:
    void CreateExplorer();
    void CreatePages();
    // Moves the explorer to folder; a folder that cannot be opened leaves it where it is.
    void Explorer(const std::string& folder);
    // The browser shows the explorer's folder.
    void ShowFolder();

    QStringList PagesText() const;
    int CurrentPageValue() const { return CurrentPage; }
};
