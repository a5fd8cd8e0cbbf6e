// A list box: rows of text, one or several selectable.
#pragma once

#include "ControlEvents.h"

#include <QListWidget>

// An item's rectangle as item views publish it: visualRect (viewport coordinates) clipped to
// the viewport, in the view widget's coordinates; empty when the item is not in view.
QRect ShownItemRect(const QAbstractItemView& view, const QRect& visualRect);

// Rows are ItemHeight pixels high whatever the font. With MultiSelect, Shift and Ctrl select
// several rows. OnClick and OnKeyUp run after the list's own handling, so the selection they
// see is the new one.
class TListBox : public QListWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(int ItemIndex READ ItemIndex)
public:
    explicit TListBox(QWidget* parent);

    QStringList Items() const;
    // Replaces the rows; none is selected afterwards.
    void SetItems(const QStringList& items);
    void AddItem(const QString& text);
    void Clear() { clear(); }
    int Count() const { return count(); }

    int ItemHeight() const { return ItemHeight_; }
    // Heights below 1 count as 1.
    void SetItemHeight(int height);
    bool MultiSelect() const { return selectionMode() == ExtendedSelection; }
    void SetMultiSelect(bool on);

    // The focused row (with MultiSelect), else the selected one; -1 for none.
    int ItemIndex() const;
    // Makes that row the focused and only selected one; -1 clears the selection.
    void SetItemIndex(int index);
    // Indexes outside the rows read unselected and set nothing.
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const { return int(selectedItems().size()); }

    // A row in the list box's coordinates; empty when it is not in view.
    Q_INVOKABLE QRect ItemRect(int index) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    int ItemHeight_ = 16;
};
