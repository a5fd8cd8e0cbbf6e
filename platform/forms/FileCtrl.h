// The linked file controls: a drive box, a folder list and a file list.
//
// Folders are folder strings in the normal form of FolderNames.h (absolute, no trailing
// separator but the root's, compared exactly); folder and file names are the file system's
// bytes, shown as QFile::decodeName shows them. A folder list moves its linked file list, and
// a drive box moves its linked folder list and follows it.
//
// Drives: there are no drive letters here, so the drive box lists roots of our choosing: the
// file system's root "/", the user's home folder and the host program's folder (the folder of
// the running executable), those that can be opened, each once, in that order. Choosing one
// moves the linked folder list there; whenever the folder list moves, the drive box shows the
// root that holds its folder most closely (the longest root the folder lies in).
#pragma once

#include "ControlEvents.h"

#include <QComboBox>
#include <QListWidget>
#include <QPointer>

#include <string>
#include <vector>

class TDirectoryListBox;
class TDriveComboBox;
class TFileListBox;

// The list box side of the folder and file lists: the texts and selection as the driver reads
// them, the item geometry, and clicks and key-ups reported after the list's own handling.
class TFileCtrlList : public QListWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE SetItemIndex)
public:
    explicit TFileCtrlList(QWidget* parent);

    QStringList Items() const;
    // -1 when no row is selected; an index outside the rows selects none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Height of a row in pixels; 0 for the font's height.
    int ItemHeight() const { return ItemHeight_; }
    void SetItemHeight(int height);

    // Row index in the control's coordinates; an empty rectangle when it is not visible.
    Q_INVOKABLE QRect ItemRect(int index) const;

protected:
    // Adds a row; indent is in levels of the folder tree.
    void AddRow(const QString& text, const QIcon& icon = {}, int indent = 0);
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int ItemHeight_ = 0;
};

// The files of one folder that match a mask, sorted without regard to case, without hidden
// ones (FileFind.h). It starts in the process's current folder with the mask "*" (every file).
class TFileListBox : public TFileCtrlList {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ DirectoryText)
    Q_PROPERTY(QString Mask READ MaskText)
    Q_PROPERTY(QString FileName READ FileNameText)
public:
    explicit TFileListBox(QWidget* parent);

    const std::string& Directory() const { return Directory_; }
    // Lists folder. A folder that cannot be opened is refused (false): folder and files stay
    // as they were. The folder already listed is not read again.
    bool SetDirectory(const std::string& folder);
    const std::string& Mask() const { return Mask_; }
    // Sets the mask ("*.mlb", "*.BMP;*.JPG") and reads the folder again.
    void SetMask(const std::string& mask);
    // Reads the folder again.
    void Update();

    // The names listed, without folder, in list order.
    const std::vector<std::string>& Files() const { return Files_; }
    // The selected file's path (folder and name), "" when none is selected.
    std::string FileName() const;

private:
    QString DirectoryText() const;
    QString MaskText() const;
    QString FileNameText() const;
    void Read();

    std::string Directory_;
    std::string Mask_ = "*";
    std::vector<std::string> Files_;
};

// A folder shown with its parents above it and its sub-folders below it, indented as a tree,
// the folder itself selected. A double click or Enter on a row moves to that row's folder. It
// starts in the process's current folder.
class TDirectoryListBox : public TFileCtrlList {
    Q_OBJECT
    Q_PROPERTY(QString Directory READ DirectoryText)
public:
    explicit TDirectoryListBox(QWidget* parent);

    const std::string& Directory() const { return Directory_; }
    // Moves to folder. A folder that cannot be opened is refused (false) and nothing changes;
    // the folder already shown is no change. A move points the linked file list and drive box
    // at the new folder, then runs OnChange.
    bool SetDirectory(const std::string& folder);
    // The folder of a row, "" for an index outside the rows.
    std::string RowFolder(int index) const;

    // Lent: the file list that follows this list's folder (null for none).
    void SetFileList(TFileListBox* fileList);
    TFileListBox* FileList() const { return FileList_; }

    TNotifyEvent OnChange;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class TDriveComboBox;
    QString DirectoryText() const;
    void Fill();

    std::string Directory_;
    std::vector<std::string> RowFolders_; // the folder of each row
    QPointer<TFileListBox> FileList_;
    QPointer<TDriveComboBox> DriveCombo_;
};

// The roots (see the top of this file) as a drop-down list.
class TDriveComboBox : public QComboBox, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex)
    Q_PROPERTY(QString Drive READ DriveText)
public:
    explicit TDriveComboBox(QWidget* parent);

    // "/", the home folder and the host program's folder: those that can be opened, each once.
    static std::vector<std::string> DefaultRoots();
    const std::vector<std::string>& Roots() const { return Roots_; }
    // Replaces the roots (normalised; repeats and folders that cannot be opened left out).
    void SetRoots(const std::vector<std::string>& roots);

    QStringList Items() const;
    int ItemIndex() const { return currentIndex(); }
    // The root shown, "" when none.
    std::string Drive() const;
    // Chooses root index as the user does: the linked folder list moves there; when it
    // refuses, the box goes back to the root of the list's folder.
    void ChooseDrive(int index);

    // Lent: the folder list this box moves and follows (null for none).
    void SetDirList(TDirectoryListBox* dirList);
    TDirectoryListBox* DirList() const { return DirList_; }

    // Row index of the open drop-down list in the control's coordinates; an empty rectangle
    // while the list is closed.
    Q_INVOKABLE QRect ItemRect(int index) const;

private:
    friend class TDirectoryListBox;
    QString DriveText() const;
    // Shows the root that holds folder most closely (none when no root holds it).
    void FollowFolder(const std::string& folder);

    std::vector<std::string> Roots_;
    QPointer<TDirectoryListBox> DirList_;
};
