/*
 * Puts a row-index interface, with -1 for no row, on top of Qt's list widget. Row heights come
 * from the delegate, which asks the box for ItemHeight whenever the view wants a size hint. Mouse
 * and key releases pass through QListWidget first and then through AfterOwnHandling.
 */
#include "ListBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// Rows of the list box's item height.
class TItemHeightDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TItemHeightDelegate(TListBox* list) : QStyledItemDelegate(list), List_(list) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), List_->ItemHeight()};
    }

private:
    const TListBox* List_;
};

} // namespace

QRect ShownItemRect(const QAbstractItemView& view, const QRect& visualRect)
{
    // A row at y -8, 16 high, is clipped to y 0, height 8; with the viewport at (2, 2) the result
    // starts at y 2.
    const QRect r = visualRect & view.viewport()->rect();
    return r.isEmpty() ? QRect() : r.translated(view.viewport()->pos());
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent), TControl(this)
{
    FireClickAfterOwnHandling();
    setItemDelegate(new TItemHeightDelegate(this));
    // The view may measure one row and use its height for all, which holds because the delegate
    // gives every row the same height.
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
}

QStringList TListBox::Items() const
{
    QStringList items;
    for (int i = 0; i < count(); ++i)
        items << item(i)->text();
    return items;
}

void TListBox::SetItems(const QStringList& items)
{
    clear();
    addItems(items);
}

void TListBox::AddItem(const QString& text)
{
    addItem(text);
}

void TListBox::SetItemHeight(int height)
{
    ItemHeight_ = std::max(1, height);
    // The model does not change with the height, so the view has to be told to ask for the size
    // hints again.
    doItemsLayout();
}

void TListBox::SetMultiSelect(bool on)
{
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}

int TListBox::ItemIndex() const
{
    if (MultiSelect())
        return currentRow();
    // In single selection a row can be current without being selected, so the selection decides
    // here, not currentRow.
    const QList<QListWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : row(selected.first());
}

void TListBox::SetItemIndex(int index)
{
    // An index outside the rows leaves the present selection as it is.
    if (index < -1 || index >= count())
        return;
    // For -1 this call does the deselecting; the NoUpdate below then only takes away the current
    // row.
    clearSelection();
    if (index >= 0)
        setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    else
        setCurrentRow(-1, QItemSelectionModel::NoUpdate);
}

bool TListBox::Selected(int index) const
{
    // item gives null for an index outside the rows.
    const QListWidgetItem* it = item(index);
    return it && it->isSelected();
}

void TListBox::SetSelected(int index, bool selected)
{
    if (QListWidgetItem* it = item(index))
        it->setSelected(selected);
}

QRect TListBox::ItemRect(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? ShownItemRect(*this, visualItemRect(it)) : QRect();
}

void TListBox::mouseReleaseEvent(QMouseEvent* event)
{
    QListWidget::mouseReleaseEvent(event);
    AfterOwnHandling(event);
}

void TListBox::keyReleaseEvent(QKeyEvent* event)
{
    QListWidget::keyReleaseEvent(event);
    AfterOwnHandling(event);
}

#include "ListBox.moc"
