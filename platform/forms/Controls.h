// Alignment as the form toolkit does it, panels and splitters.
//
// A control's Align puts it against one side of its parent's client area (top, bottom, left,
// right), makes it fill what is left (client) or leaves its geometry alone (none). The parent
// places its aligned children side by side: first every top one, then bottom, left, right, in
// the order they were aligned (the first top control is topmost, the first bottom control is
// bottommost), then the client ones in the rest. Top and bottom controls keep their height,
// left and right ones their width. Setting a control's Align again moves it to the end of that
// order, so a control aligned top after another lands directly below it. Hidden controls take
// no room. While the parent does not paint (a form's update lock) the layout waits; the form
// lays it out once when the lock ends.
#pragma once

#include "ControlEvents.h"

#include <QLayout>
#include <QWidget>

#include <vector>

enum class TAlign { None, Top, Bottom, Left, Right, Client };

// Aligns control within its parent widget (which gets a TAlignLayout when it has no layout).
void SetAlign(QWidget* control, TAlign align);
TAlign GetAlign(const QWidget* control);

// The layout behind SetAlign. Widgets join it through SetAlign.
class TAlignLayout : public QLayout {
    Q_OBJECT
public:
    explicit TAlignLayout(QWidget* parent);
    ~TAlignLayout() override;

    void SetAlign(QWidget* control, TAlign align);
    TAlign AlignOf(const QWidget* control) const;
    // The visible control that a splitter with this alignment resizes: the one stacked just
    // before it on the same side. Null when there is none.
    QWidget* Neighbour(const QWidget* splitter) const;
    // What the last layout pass left for client-aligned controls.
    QRect ClientRect() const { return ClientRect_; }
    // Lays the children out now.
    void Realign();

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TEntry {
        QLayoutItem* Item; // owned
        TAlign Align;
    };
    std::vector<TEntry>::const_iterator Find(const QWidget* control) const;

    std::vector<TEntry> Entries_; // in alignment order
    QRect ClientRect_;
    bool Placing_ = false;
};

enum class TBevelCut { None, Lowered, Raised };
// Where a panel's caption sits across it; it is always centred from top to bottom.
enum class TAlignment { LeftJustify, RightJustify, Center };

// A panel: a surface in its colour (the button face unless set), with an optional bevel and a
// caption inside it (in its middle unless aligned otherwise). With AutoSize it takes the size its
// visible children need: top and bottom aligned children decide its height (their heights added),
// left and right aligned ones its width, unaligned ones both (their far edges); client aligned
// children decide nothing. It has the controls' events (OnResize, the mouse).
class TPanel : public QWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)

public:
    explicit TPanel(QWidget* parent);

    TBevelCut BevelOuter() const { return BevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);
    QString Caption() const { return Caption_; }
    void SetCaption(const QString& caption);
    TAlignment Alignment() const { return Alignment_; }
    void SetAlignment(TAlignment alignment);
    QColor Color() const { return palette().color(QPalette::Window); }
    void SetColor(const QColor& color);
    bool AutoSize() const { return AutoSize_; }
    void SetAutoSize(bool autoSize);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AdjustSize();

    TBevelCut BevelOuter_ = TBevelCut::Raised;
    QString Caption_;
    TAlignment Alignment_ = TAlignment::Center;
    bool AutoSize_ = false;
    bool Adjusting_ = false;
};

// A splitter: dragging it resizes the control beside it on its aligned side (the one stacked
// before it), live while the mouse moves. Align it top/bottom for a horizontal bar, left/right
// for a vertical one.
class TSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MinSize READ MinSize WRITE SetMinSize)

public:
    explicit TSplitter(QWidget* parent);

    // Smallest extent the neighbour and the client area keep.
    int MinSize() const { return MinSize_; }
    void SetMinSize(int size) { MinSize_ = size; }
    // Moves the splitter by delta pixels (down or right positive) as a mouse drag does.
    void MoveBy(int delta);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool Horizontal() const;
    int MinSize_ = 30;
    bool Dragging_ = false;
    int LastPos_ = 0; // global mouse coordinate along the drag direction
};
