// Page controls and tool bars.
#pragma once

#include <QAbstractButton>
#include <QTabWidget>
#include <QWidget>

#include <vector>

class TImageList;
class TPageControl;

// One page of a page control; windows are docked into it.
class TTabSheet : public QWidget {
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
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent);

    TTabSheet* AddSheet(const QString& caption);
    int PageCount() const { return count(); }
    TTabSheet* Page(int index) const;
    int ActivePageIndex() const { return currentIndex(); }
    TTabSheet* ActivePage() const { return Page(currentIndex()); }
    // An index outside the pages leaves the active page as it is; returns whether it was set.
    bool SetActivePageIndex(int index);

signals:
    void Change();

private:
    bool SettingFromCode_ = false;
};

enum class TToolButtonStyle { Button, Check, Separator };

// A tool bar button: a picture from the bar's image list, a hint, and for a check button a
// Down state that stays until clicked again. Setting Down from code runs no click.
class TToolButton : public QAbstractButton {
    Q_OBJECT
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
class TToolBar : public QWidget {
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
