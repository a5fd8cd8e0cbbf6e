// A rotary knob and the edit box linked to it.
//
// The knob holds an integer Position within Min..Max and shows it as a pointer on a dial that
// sweeps 270 degrees clockwise, from Min at the lower left through the top to Max at the lower
// right. Its Value is Position x Multiplier / Divider. The user turns it by dragging (the
// pointer follows the mouse around the dial's centre; below the dial, in the gap between the
// ends, it stays at the end it is nearer to), by the wheel (one step a notch, up turns up) and
// by the keys: arrows step by one, Page Up/Down by a tenth of the range, Home/End go to the
// ends. OnChange runs whenever Position changes, by the user or by code.
#pragma once

#include "ControlEvents.h"
#include "StdCtrls.h"

#include <QPointer>
#include <QWidget>

class TKnob : public QWidget, public TControl {
    Q_OBJECT
    Q_PROPERTY(int Position READ Position WRITE SetPosition NOTIFY PositionChanged)
    Q_PROPERTY(int Min READ Min WRITE SetMin)
    Q_PROPERTY(int Max READ Max WRITE SetMax)
    Q_PROPERTY(double Value READ Value WRITE SetValue NOTIFY PositionChanged)
public:
    explicit TKnob(QWidget* parent);

    int Position() const { return Position_; }
    // Clamped to Min..Max.
    void SetPosition(int position);
    int Min() const { return Min_; }
    int Max() const { return Max_; }
    // A minimum above the maximum raises the maximum to it, and the other way round; the
    // position is clamped into the new range.
    void SetMin(int min);
    void SetMax(int max);
    void SetRange(int min, int max);
    int Multiplier() const { return Multiplier_; }
    int Divider() const { return Divider_; }
    // Both at least 1: a smaller one is refused and the knob keeps its value.
    void SetMultiplier(int multiplier);
    void SetDivider(int divider);

    double Value() const;
    // Turns to the position whose value is nearest to value (halves to even), clamped;
    // a value that is not a finite number is refused.
    void SetValue(double value);
    // The value as the edit box shows it: "3968", "2.5".
    QString ValueText() const;

    // The position the pointer shows for a point of the widget, as a drag sets it; current
    // position when the point is the dial's centre.
    int PositionAt(QPoint point) const;
    // The point at the pointer's tip for a position, in widget coordinates.
    QPointF PointerTip(int position) const;

    TNotifyEvent OnChange;

    QSize sizeHint() const override { return {41, 41}; }

signals:
    void PositionChanged(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPointF Centre() const;
    double Radius() const;
    // The pointer's angle for a position, in degrees clockwise from the top.
    double AngleOf(int position) const;
    int PageStep() const;

    int Min_ = 0;
    int Max_ = 100;
    int Position_ = 0;
    int Multiplier_ = 1;
    int Divider_ = 1;
    bool Dragging_ = false;
    int WheelRemainder_ = 0;
};

// The knob's edit box: it shows the knob's value and follows the knob. Typing a number turns
// the knob to it (clamped); when editing ends (Enter or leaving the box) the text becomes the
// knob's value, so a number out of range or text that is no number shows the value the knob
// kept.
class TKnobEdit : public TEdit {
    Q_OBJECT
public:
    explicit TKnobEdit(QWidget* parent);

    // Lent: the knob this box shows and turns (null for none).
    void SetKnob(TKnob* knob);
    TKnob* Knob() const { return Knob_; }

private:
    void ShowValue();
    void Typed(const QString& text);

    QPointer<TKnob> Knob_;
    QMetaObject::Connection KnobConnection_;
    bool Typing_ = false;
};
