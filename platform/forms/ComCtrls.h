// Page and tab controls, tool bars, status bars and report-style list views.
#pragma once

#include "ControlEvents.h"
#include "Events.h"

#include <QAbstractButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class TImageList;
class TPageControl;

// One page of a page control; windows are docked into it.
class TTabSheet : public QWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption)
    Q_PROPERTY(int PageIndex READ PageIndex)
public:
    TTabSheet(TPageControl* pageControl, const QString& caption);

    TPageControl* PageControl() const { return PageControl_; }
    QString Caption() const { return Caption_; }
    int PageIndex() const;

private:
    TPageControl* PageControl_; // the parent
    QString Caption_;
};

// Pages under a row of tabs. Change is emitted when the user picks another page; setting the
// active page from code does not emit it.
class TPageControl : public QTabWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Tabs READ Tabs)
    Q_PROPERTY(int TabIndex READ ActivePageIndex)
    Q_PROPERTY(int ActivePageIndex READ ActivePageIndex)
public:
    explicit TPageControl(QWidget* parent);

    TTabSheet* AddSheet(const QString& caption);
    int PageCount() const { return count(); }
    TTabSheet* Page(int index) const;
    int ActivePageIndex() const { return currentIndex(); }
    TTabSheet* ActivePage() const { return Page(currentIndex()); }
    // An index outside the pages leaves the active page as it is; returns whether it was set.
    bool SetActivePageIndex(int index);
    QStringList Tabs() const;
    // A page's tab in the control's coordinates; empty when it is not shown.
    Q_INVOKABLE QRect TabRect(int index) const;

signals:
    void Change();

private:
    bool SettingFromCode_ = false;
};

enum class TToolButtonStyle { Button, Check, Separator };

// A tool bar button: a picture from the bar's image list, a hint, and for a check button a
// Down state that stays until clicked again. Setting Down from code runs no click.
class TToolButton : public QAbstractButton, public TControl {
    Q_OBJECT
    Q_PROPERTY(bool Down READ Down)
    Q_PROPERTY(QString Hint READ Hint)
    Q_PROPERTY(int ImageIndex READ ImageIndex)
public:
    TToolButton(QWidget* parent, TToolButtonStyle style, int imageIndex = -1,
                const QString& hint = {});

    TToolButtonStyle Style() const { return Style_; }
    int ImageIndex() const { return ImageIndex_; }
    QString Hint() const { return Hint_; }
    // The bar shows the hint as the button's tool tip when its ShowHint is on.
    void ShowHint(bool show) { setToolTip(show ? Hint_ : QString()); }
    bool Down() const { return Style_ == TToolButtonStyle::Check ? isChecked() : isDown(); }
    void SetDown(bool down);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    TToolButtonStyle Style_;
    int ImageIndex_;
    QString Hint_;
    bool Hot_ = false;
};

// A tool bar: flat buttons in one row (no wrapping), sized to its buttons, with an edge along
// its bottom.
class TToolBar : public QWidget, public TControl {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 23;
    static constexpr int ButtonHeight = 22;
    static constexpr int SeparatorWidth = 8;
    static constexpr int EdgeHeight = 2;

    explicit TToolBar(QWidget* parent);

    // Lent: the image list belongs to the window.
    void SetImages(const TImageList* images);
    const TImageList* Images() const { return Images_; }
    void SetShowHint(bool show);

    // Adds a button at the end of the row; the bar owns it.
    TToolButton* AddButton(TToolButtonStyle style, int imageIndex = -1, const QString& hint = {});
    TToolButton* AddSeparator() { return AddButton(TToolButtonStyle::Separator); }
    const std::vector<TToolButton*>& Buttons() const { return Buttons_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PlaceButtons();

    const TImageList* Images_ = nullptr;
    bool ShowHint_ = true;
    std::vector<TToolButton*> Buttons_; // children
};

// One row of a window's tool bar table: the member that gets the button (none for a separator),
// the button's form name, style, picture, hint and handler (none: a click does nothing of the
// window's).
template <class TWindow> struct TToolButtonRow {
    TToolButton* TWindow::*Member;
    const char* Name;
    TToolButtonStyle Style;
    int Picture;
    const char* Hint;
    void (TWindow::*Handler)(QObject* Sender);
};

// Adds the rows' buttons to the bar in order, names them, keeps each in its member and runs its
// handler as the button's OnClick.
template <class TWindow, std::size_t N>
void AddToolButtons(TToolBar& bar, TWindow& window, const TToolButtonRow<TWindow> (&rows)[N])
{
    for (const TToolButtonRow<TWindow>& row : rows) {
        TToolButton* button = bar.AddButton(row.Style, row.Picture, row.Hint);
        if (!row.Member)
            continue;
        button->setObjectName(row.Name);
        window.*row.Member = button;
        if (row.Handler)
            button->OnClick = [&window, handler = row.Handler](QObject* Sender) {
                (window.*handler)(Sender);
            };
    }
}

enum class TStatusPanelStyle { Text, OwnerDraw };

// Draws a program-drawn panel: Canvas is clipped to Rect, the inside of the panel's bevel.
using TDrawPanelEvent =
    std::function<void(QObject* StatusBar, int Panel, QRect Rect, QPainter& Canvas)>;

// A status bar: panels side by side from the left, each with its width and a sunken bevel, the
// last one reaching to the right edge. Text panels show their text; program-drawn panels are
// drawn by OnDrawPanel, and keep a text the handler may show. There is no size grip.
class TStatusBar : public QWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList PanelTexts READ PanelTexts)
public:
    static constexpr int DefaultHeight = 19;

    explicit TStatusBar(QWidget* parent);

    // Returns the new panel's index.
    int AddPanel(int width, TStatusPanelStyle style = TStatusPanelStyle::Text);
    int PanelCount() const { return static_cast<int>(Panels_.size()); }
    // Indexes outside the panels read an empty text and set nothing.
    QString PanelText(int index) const;
    // Repaints the panel when the text changed.
    void SetPanelText(int index, const QString& text);
    QStringList PanelTexts() const;
    // The inside of a panel's bevel in the bar's coordinates; empty for no such panel.
    Q_INVOKABLE QRect PanelRect(int index) const;

    TDrawPanelEvent OnDrawPanel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct TPanel {
        int Width;
        TStatusPanelStyle Style;
        QString Text;
    };
    std::vector<TPanel> Panels_;
};

// Answers whether the tab may change; AllowChange starts true.
using TTabChangingEvent = std::function<void(QObject* Sender, bool& AllowChange)>;

// A strip of tabs over one client area that all tabs share. With MultiLine the tabs wrap into
// as many rows as they need, each row filled out to the full width, and the row of the selected
// tab lies next to the client area; otherwise they stay in one row, scrolled so that the
// selected tab shows (the arrow keys reach the tabs past the right edge). OnChanging and OnChange
// follow the user's choice of a tab; setting the tabs or the index from code runs neither. Child
// controls aligned in the control fill its client area.
class TTabControl : public QWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Tabs READ Tabs)
    Q_PROPERTY(int TabIndex READ TabIndex)
public:
    explicit TTabControl(QWidget* parent);

    QStringList Tabs() const { return Tabs_; }
    // Replaces the tabs; the first one becomes selected (none without tabs).
    void SetTabs(const QStringList& tabs);
    int TabIndex() const { return TabIndex_; }
    // -1 selects no tab; another index outside the tabs changes nothing. Returns whether it was
    // set.
    bool SetTabIndex(int index);
    bool MultiLine() const { return MultiLine_; }
    void SetMultiLine(bool multiLine);
    // A tab in the control's coordinates; empty when it is not shown.
    Q_INVOKABLE QRect TabRect(int index) const;
    // The client area under the tabs, inside its frame.
    QRect DisplayRect() const { return contentsRect(); }

    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void LayOutTabs();
    void UserSelect(int index);

    QStringList Tabs_;
    int TabIndex_ = -1;
    bool MultiLine_ = false;
    std::vector<QRect> TabRects_; // one per tab; empty when not shown
    int FirstShown_ = 0;          // of a single row
    int StripHeight_ = 0;
};

// A list in report style: rows of an item each under column headers, with check boxes when
// asked. Space toggles the check box of the focused row; a click on a box toggles it. OnClick
// and OnKeyUp run after the list's own handling, so the box is already toggled.
class TListView : public QTreeWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(QVariantList Checked READ CheckedList)
    Q_PROPERTY(int ItemIndex READ ItemIndex)
public:
    explicit TListView(QWidget* parent);

    bool CheckBoxes() const { return CheckBoxes_; }
    void SetCheckBoxes(bool on);
    // Several rows selectable, with Shift and Ctrl.
    void SetMultiSelect(bool on);
    // The selection covers the whole row rather than the caption.
    void SetRowSelect(bool on);

    // A column of the given width; a negative width makes it take the room the others leave.
    int AddColumn(const QString& caption, int width = -1);

    // Returns the new item's index.
    int AddItem(const QString& caption);
    void Clear() { clear(); }
    int Count() const { return topLevelItemCount(); }
    // Indexes outside the items read empty and unchecked and set nothing.
    QString Caption(int index) const;
    bool Checked(int index) const;
    // From code: runs no handler.
    void SetChecked(int index, bool checked);
    bool Selected(int index) const;
    // The first selected item, -1 when none is.
    int ItemIndex() const;
    // Selects that item alone and makes it the focused one; -1 clears the selection.
    void SetItemIndex(int index);

    QStringList Items() const;
    QVariantList CheckedList() const;
    // A row in the list view's coordinates; empty when it is not in view.
    Q_INVOKABLE QRect ItemRect(int index) const;
    // The check box of a row, where a click toggles it; empty without boxes or out of view.
    Q_INVOKABLE QRect CheckBoxRect(int index) const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool CheckBoxes_ = false;
};
