/*
 * Shows folders, files and starting folders in three linked controls. A folder chosen in the
 * directory list is normalised and checked first, then passed on to the linked file list and drive
 * combo, and OnChange runs last. A drive chosen in the combo goes through the directory list,
 * which reports back by the same path. Each control keeps the real paths or names in a vector
 * parallel to its rows, so rows and vector have to be rebuilt together.
 */
#include "FileCtrl.h"

#include "FileFind.h"
#include "FileUtils.h"
#include "FolderNames.h"
#include "StdCtrls.h"

#include <QAbstractItemView>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int IndentRole = Qt::UserRole + 1;
constexpr int IndentStep = 10; // pixels per level of the folder tree

// Decodes a file name for display only. Paths are built from the stored bytes, not from the shown
// text, so a name that doesn't decode cleanly can still be opened.
QString Shown(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

// Rows of the list's item height, indented by their level.
class TRowDelegate : public QStyledItemDelegate {
public:
    explicit TRowDelegate(TFileCtrlList* list) : QStyledItemDelegate(list), List_(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        // The option is const, so a copy is shifted. Only the left edge moves; the right edge
        // stays at the row's end.
        QStyleOptionViewItem shifted(option);
        shifted.rect.setLeft(option.rect.left() + Indent(index));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.rwidth() += Indent(index);
        // A height of 0 leaves the style's own row height in force.
        if (List_->ItemHeight() > 0)
            size.setHeight(List_->ItemHeight());
        return size;
    }

private:
    // Level 3 gives 30 pixels; a row without the role reads as 0 and isn't indented.
    static int Indent(const QModelIndex& index)
    {
        return index.data(IndentRole).toInt() * IndentStep;
    }
    const TFileCtrlList* List_; // the parent
};

// Our folder pictures: a closed folder for sub-folders, an open one for the folder and its
// parents.
QIcon FolderIcon(bool open)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    const QColor paper(255, 224, 112);
    const QColor edge(128, 96, 0);
    p.setPen(edge);
    p.setBrush(paper);
    p.drawRect(1, 2, 5, 2); // the tab
    p.drawRect(1, 4, 13, 9);
    if (open) {
        p.setBrush(paper.lighter(115));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 13), QPoint(1, 13)}));
    }
    return QIcon(QPixmap::fromImage(picture));
}

} // namespace

TFileCtrlList::TFileCtrlList(QWidget* parent) : QListWidget(parent), TControl(this)
{
    FireClickAfterOwnHandling();
    setItemDelegate(new TRowDelegate(this));
    setUniformItemSizes(true);
}

QStringList TFileCtrlList::Items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << item(i)->text();
    return texts;
}

// Reads the selection rather than the current row, because clearSelection in SetItemIndex can
// leave a current row behind. The result is -1 when nothing is selected.
int TFileCtrlList::ItemIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TFileCtrlList::SetItemIndex(int index)
{
    if (index < 0 || index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(index);
}

void TFileCtrlList::SetItemHeight(int height)
{
    ItemHeight_ = std::max(0, height);
    // The delegate reads the height only while rows are laid out, so existing rows need a new
    // layout to take it.
    doItemsLayout();
}

// Gives the visible part of a row in the list widget's own coordinates. visualItemRect answers in
// viewport coordinates, hence the shift by the viewport's position. A row that doesn't exist or is
// scrolled out of view gives an empty rectangle.
QRect TFileCtrlList::ItemRect(int index) const
{
    const QListWidgetItem* it = item(index);
    if (!it)
        return {};
    const QRect inView = visualItemRect(it).intersected(viewport()->rect());
    if (inView.isEmpty())
        return {};
    return inView.translated(viewport()->pos());
}

void TFileCtrlList::AddRow(const QString& text, const QIcon& icon, int indent)
{
    auto* row = new QListWidgetItem(icon, text, this);
    row->setData(IndentRole, indent);
}

void TFileCtrlList::mouseReleaseEvent(QMouseEvent* event)
{
    // The list handles the event first, so AfterOwnHandling finds its state up to date.
    QListWidget::mouseReleaseEvent(event);
    AfterOwnHandling(event);
}

void TFileCtrlList::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    AfterOwnHandling(event);
}

TFileListBox::TFileListBox(QWidget* parent) : TFileCtrlList(parent)
{
    if (!SetDirectory("."))
        SetDirectory("/");
}

// Returns false and keeps the old folder when the new one can't be opened. Naming the current
// folder again succeeds without reading it; Update rereads it.
bool TFileListBox::SetDirectory(const std::string& folder)
{
    const std::string normal = NormalizeFolder(folder);
    if (!CanOpenFolder(normal))
        return false;
    if (normal != Directory_) {
        Directory_ = normal;
        Read();
    }
    return true;
}

void TFileListBox::SetMask(const std::string& mask)
{
    Mask_ = mask;
    Read();
}

void TFileListBox::Update()
{
    Read();
}

// Files_ and the rows are filled in the same order, which lets FileName use the row number as an
// index into Files_. Clearing the rows also drops the selection, so FileName is empty until a file
// is selected again.
void TFileListBox::Read()
{
    Files_ = FindFiles(Directory_, Mask_);
    clear();
    for (const std::string& name : Files_)
        AddRow(Shown(name));
}

std::string TFileListBox::FileName() const
{
    const int index = ItemIndex();
    return index < 0 ? std::string() : FolderChild(Directory_, Files_[std::size_t(index)]);
}

QString TFileListBox::DirectoryText() const
{
    return Shown(Directory_);
}

QString TFileListBox::MaskText() const
{
    return Shown(Mask_);
}

QString TFileListBox::FileNameText() const
{
    return Shown(FileName());
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : TFileCtrlList(parent)
{
    if (!SetDirectory("."))
        SetDirectory("/");
}

// A folder that can't be opened changes nothing, and the current one returns true without raising
// OnChange. Otherwise the linked controls are updated before OnChange runs, so its handler sees
// all of them on the new folder.
bool TDirectoryListBox::SetDirectory(const std::string& folder)
{
    const std::string normal = NormalizeFolder(folder);
    if (!CanOpenFolder(normal))
        return false;
    if (normal == Directory_)
        return true;
    Directory_ = normal;
    Fill();
    if (FileList_)
        FileList_->SetDirectory(Directory_);
    if (DriveCombo_)
        DriveCombo_->FollowFolder(Directory_);
    RunNotify(*this, OnChange, "OnChange");
    return true;
}

void TDirectoryListBox::Fill()
{
    // Built on the first fill and then shared, since pixmaps need a running application object.
    static const QIcon openIcon = FolderIcon(true);
    static const QIcon closedIcon = FolderIcon(false);
    clear();
    RowFolders_ = FolderChain(Directory_);
    // With a chain of three folders, rows 0 to 2 get indents 0 to 2, the sub-folders get indent 3,
    // and row 2, the folder itself, is selected.
    const int level = static_cast<int>(RowFolders_.size());
    for (int i = 0; i < level; ++i)
        AddRow(Shown(FolderDisplayName(RowFolders_[std::size_t(i)])), openIcon, i);
    for (const std::string& name : FindSubFolders(Directory_)) {
        RowFolders_.push_back(FolderChild(Directory_, name));
        AddRow(Shown(name), closedIcon, level);
    }
    SetItemIndex(level - 1);
}

// Returns a copy on purpose: SetDirectory leads to Fill, which replaces RowFolders_ while the
// caller's path is still in use.
std::string TDirectoryListBox::RowFolder(int index) const
{
    if (index < 0 || index >= static_cast<int>(RowFolders_.size()))
        return {};
    return RowFolders_[std::size_t(index)];
}

void TDirectoryListBox::SetFileList(TFileListBox* fileList)
{
    FileList_ = fileList;
    if (FileList_)
        FileList_->SetDirectory(Directory_);
}

void TDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    // Looked up after the base class has run, so the row is taken from the list as it stands then.
    // A double click below the last row finds no item.
    const QListWidgetItem* it = itemAt(event->position().toPoint());
    if (it && event->button() == Qt::LeftButton)
        SetDirectory(RowFolder(row(it)));
}

void TDirectoryListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Opens the current row; the key isn't passed on to the list.
        SetDirectory(RowFolder(currentRow()));
        return;
    }
    QListWidget::keyPressEvent(event);
}

QString TDirectoryListBox::DirectoryText() const
{
    return Shown(Directory_);
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent), TControl(this)
{
    SetRoots(DefaultRoots());
    // The activated signal comes from a user's choice only, so setCurrentIndex in FollowFolder
    // doesn't lead back into ChooseDrive.
    connect(this, &QComboBox::activated, this, &TDriveComboBox::ChooseDrive);
}

std::vector<std::string> TDriveComboBox::DefaultRoots()
{
    std::vector<std::string> roots{"/"};
    // getenv returns null when HOME is unset, and a string can't be built from that.
    if (const char* home = std::getenv("HOME"))
        roots.emplace_back(home);
    roots.push_back(ExecutableFolder());
    return roots;
}

// Drops folders that can't be opened and repeats of one already kept, so a home folder equal to
// the executable's appears once. Roots_ keeps the given order and matches the combo's rows by
// index.
void TDriveComboBox::SetRoots(const std::vector<std::string>& roots)
{
    Roots_.clear();
    for (const std::string& root : roots) {
        const std::string normal = NormalizeFolder(root);
        if (CanOpenFolder(normal) &&
            std::find(Roots_.begin(), Roots_.end(), normal) == Roots_.end())
            Roots_.push_back(normal);
    }
    clear();
    for (const std::string& root : Roots_)
        addItem(Shown(root));
    if (DirList_)
        FollowFolder(DirList_->Directory());
}

QStringList TDriveComboBox::Items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

// Empty when no root is current, as after FollowFolder finds none that holds the folder.
std::string TDriveComboBox::Drive() const
{
    const int index = currentIndex();
    return index < 0 ? std::string() : Roots_[std::size_t(index)];
}

QString TDriveComboBox::DriveText() const
{
    return Shown(Drive());
}

void TDriveComboBox::ChooseDrive(int index)
{
    if (index < 0 || index >= static_cast<int>(Roots_.size()))
        return;
    setCurrentIndex(index);
    // If the list refuses the root, the combo returns to the root holding the list's unchanged
    // folder. On success the list calls FollowFolder itself.
    if (DirList_ && !DirList_->SetDirectory(Roots_[std::size_t(index)]))
        FollowFolder(DirList_->Directory());
}

void TDriveComboBox::SetDirList(TDirectoryListBox* dirList)
{
    // The old list is released only if it still points here; another combo may have taken it over
    // since.
    if (DirList_ && DirList_->DriveCombo_ == this)
        DirList_->DriveCombo_ = nullptr;
    DirList_ = dirList;
    if (DirList_) {
        DirList_->DriveCombo_ = this;
        FollowFolder(DirList_->Directory());
    }
}

// Selects the longest root that is the folder or contains it. If both / and /data hold the folder,
// lengths 1 and 5 make /data win, whatever their order. With no match the index becomes -1.
void TDriveComboBox::FollowFolder(const std::string& folder)
{
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < Roots_.size(); ++i) {
        const std::string& root = Roots_[i];
        const bool holds = folder == root || (folder.rfind(FolderChild(root, ""), 0) == 0);
        if (holds && (best < 0 || root.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    setCurrentIndex(best);
}

// Gives a row's visible part in the open drop-down, empty while that is closed. The drop-down is a
// window of its own, so the position goes through screen coordinates to reach the combo's, and can
// lie outside the combo's bounds.
QRect TDriveComboBox::ItemRect(int index) const
{
    const QAbstractItemView* list = view();
    if (!list || !list->isVisible() || index < 0 || index >= count())
        return {};
    const QRect inView = list->visualRect(model()->index(index, modelColumn()))
                             .intersected(list->viewport()->rect());
    if (inView.isEmpty())
        return {};
    const QPoint topLeft = mapFromGlobal(list->viewport()->mapToGlobal(inView.topLeft()));
    return {topLeft, inView.size()};
}
