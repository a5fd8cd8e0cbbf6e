/*
 * Draws and operates a rotary knob whose state is an integer position between Min_ and Max_, and
 * ties an edit box to it. Mouse, wheel, keys and SetValue end in SetPosition, which clamps,
 * repaints and notifies. AngleOf turns a position into an angle for drawing and PositionAt does
 * the reverse for the mouse, both over the same 270 degree sweep. Multiplier_ and Divider_ scale
 * the position to the value shown. TKnobEdit refreshes its text on PositionChanged and sends typed
 * numbers back through SetValue.
 */
#include "Knob.h"

#include "Graphics.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr double HalfSweep = 135.0; // degrees either side of the top
constexpr double Pi = 3.14159265358979323846;
constexpr int TickCount = 11;
constexpr int WheelNotch = 120; // Qt's angle delta of one notch

int ClampToRange(double position, int min, int max)
{
    // Clamping comes before the cast, while the number is still a double, so a huge input cannot
    // overflow int. NaN would pass through the clamp, so callers must keep it out.
    return static_cast<int>(std::nearbyint(std::clamp(position, double(min), double(max))));
}

// Unit vector for an angle in degrees clockwise from the top, y pointing down.
QPointF Direction(double degrees)
{
    const double rad = degrees * Pi / 180.0;
    return {std::sin(rad), -std::cos(rad)};
}

} // namespace

TKnob::TKnob(QWidget* parent) : QWidget(parent), TControl(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    resize(sizeHint());
}

void TKnob::SetPosition(int position)
{
    const int clamped = std::clamp(position, Min_, Max_);
    // Stopping when nothing changes keeps handlers from running needlessly and ends the loop when
    // one of them sets the same position again.
    if (clamped == Position_)
        return;
    Position_ = clamped;
    update();
    emit PositionChanged(Position_);
    RunNotify(*this, OnChange, "OnChange");
}

void TKnob::SetMin(int min)
{
    // A minimum above the maximum takes the maximum along: with 0 to 100, SetMin(120) gives 120 to
    // 120. SetMax pushes the minimum down in the same way.
    SetRange(min, std::max(min, Max_));
}

void TKnob::SetMax(int max)
{
    SetRange(std::min(Min_, max), max);
}

void TKnob::SetRange(int min, int max)
{
    Min_ = min;
    // Min_ <= Max_ must hold everywhere, because std::clamp is undefined otherwise.
    Max_ = std::max(min, max);
    update();
    // Brings the old position into the new range, and notifies only if it had to move.
    SetPosition(Position_);
}

void TKnob::SetMultiplier(int multiplier)
{
    // Both scale factors stay at 1 or more, so neither Value nor SetValue can divide by zero.
    if (multiplier < 1)
        return;
    Multiplier_ = multiplier;
    emit PositionChanged(Position_); // the value changed
}

void TKnob::SetDivider(int divider)
{
    if (divider < 1)
        return;
    Divider_ = divider;
    emit PositionChanged(Position_);
}

double TKnob::Value() const
{
    // With multiplier 5 and divider 2, position 3 gives 7.5. Starting from a double avoids integer
    // overflow and keeps the fraction.
    return double(Position_) * Multiplier_ / Divider_;
}

void TKnob::SetValue(double value)
{
    if (!std::isfinite(value))
        return;
    // The inverse of Value, rounded to a whole position: with 5 and 2, a value of 8 gives 3.2, so
    // position 3, which reads back as 7.5.
    SetPosition(ClampToRange(value * Divider_ / Multiplier_, Min_, Max_));
}

QString TKnob::ValueText() const
{
    // Without a divider the value is a whole number, printed exactly from 64 bits; otherwise 15
    // significant digits hide binary rounding noise.
    if (Divider_ == 1)
        return QString::number(std::int64_t(Position_) * Multiplier_);
    return QString::number(Value(), 'g', 15);
}

QPointF TKnob::Centre() const
{
    // QRect's own centre is rounded to whole pixels, 19 for a width of 40, where this gives 20.
    return QRectF(rect()).center();
}

double TKnob::Radius() const
{
    return std::max(1.0, std::min(width(), height()) / 2.0 - 1.0);
}

double TKnob::AngleOf(int position) const
{
    const double range = double(Max_) - Min_;
    // For 0 to 100, position 0 lies at -135 degrees, 50 at the top and 100 at 135. An empty range
    // stays at the left end instead of dividing by zero.
    const double t = range > 0 ? (double(position) - Min_) / range : 0.0;
    return -HalfSweep + 2 * HalfSweep * t;
}

int TKnob::PositionAt(QPoint point) const
{
    const QPointF v = QPointF(point) - Centre();
    // This close to the centre the direction is mostly noise, so the position stays.
    if (std::hypot(v.x(), v.y()) < 2.0)
        return Position_;
    const double angle = std::atan2(v.x(), -v.y()) * 180.0 / Pi;
    const double range = double(Max_) - Min_;
    // The nearer end is judged by the current position and not by the mouse, so dragging past the
    // maximum does not jump to the minimum.
    if (std::abs(angle) > HalfSweep) // the gap below the dial: keep to the nearer end
        return (double(Position_) - Min_) * 2 >= range ? Max_ : Min_;
    // For 0 to 100, a point straight to the right is at 90 degrees: 225 / 270 of the range, so
    // position 83.
    return ClampToRange(Min_ + (angle + HalfSweep) / (2 * HalfSweep) * range, Min_, Max_);
}

QPointF TKnob::PointerTip(int position) const
{
    return Centre() + Direction(AngleOf(position)) * (Radius() * 0.65);
}

int TKnob::PageStep() const
{
    // A tenth of the range, but at least 1 so that small ranges still move; 64 bits hold the
    // difference of any two ints.
    return static_cast<int>(std::max<std::int64_t>(1, (std::int64_t(Max_) - Min_) / 10));
}

void TKnob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    Dragging_ = true;
    SetPosition(PositionAt(event->position().toPoint()));
}

void TKnob::mouseMoveEvent(QMouseEvent* event)
{
    if (Dragging_)
        SetPosition(PositionAt(event->position().toPoint()));
}

void TKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Dragging_ = false;
}

void TKnob::wheelEvent(QWheelEvent* event)
{
    // Fine-grained devices send parts of a notch, which add up here: three deltas of 50 make 150,
    // one step with 30 left over. The remainder keeps its sign for turns the other way.
    WheelRemainder_ += event->angleDelta().y();
    const int notches = WheelRemainder_ / WheelNotch;
    WheelRemainder_ %= WheelNotch;
    SetPosition(ClampToRange(double(Position_) + notches, Min_, Max_));
    event->accept();
}

void TKnob::keyPressEvent(QKeyEvent* event)
{
    struct TKeyStep {
        int Key;
        int Sign; // direction of a step; 0 for the ends
        bool Page;
    };
    static const TKeyStep steps[] = {
        {Qt::Key_Up, 1, false},    {Qt::Key_Right, 1, false}, {Qt::Key_Down, -1, false},
        {Qt::Key_Left, -1, false}, {Qt::Key_PageUp, 1, true}, {Qt::Key_PageDown, -1, true},
        {Qt::Key_Home, 0, false},  {Qt::Key_End, 0, true},
    };
    for (const TKeyStep& s : steps) {
        if (s.Key != event->key())
            continue;
        // For Home and End, Page does not mean a page but picks the end: true is the maximum.
        if (s.Sign == 0)
            SetPosition(s.Page ? Max_ : Min_);
        else
            SetPosition(
                ClampToRange(double(Position_) + s.Sign * (s.Page ? PageStep() : 1), Min_, Max_));
        return;
    }
    QWidget::keyPressEvent(event);
}

// Our knob: tick marks round a raised dial lit from the upper left, and a groove for the
// pointer.
void TKnob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = Centre();
    const double r = Radius();
    p.setPen(QPen(SysColor(TSysColor::BtnShadow), 1));
    for (int i = 0; i < TickCount; ++i) {
        const QPointF d = Direction(-HalfSweep + 2 * HalfSweep * i / (TickCount - 1));
        p.drawLine(c + d * (r * 0.86), c + d * r);
    }
    const double body = r * 0.78;
    // The light's centre is shifted up and left by 0.4 of the body radius each way; the far rim is
    // then about 1.57 radii away, so a gradient of 1.6 covers the whole dial.
    QRadialGradient light(c - QPointF(body, body) * 0.4, body * 1.6);
    light.setColorAt(0, SysColor(TSysColor::BtnHighlight));
    light.setColorAt(0.5, SysColor(TSysColor::BtnFace));
    light.setColorAt(1, SysColor(TSysColor::BtnShadow));
    p.setBrush(light);
    p.setPen(QPen(SysColor(TSysColor::DkShadow3D), 1));
    p.drawEllipse(c, body, body);
    const QPointF d = Direction(AngleOf(Position_));
    const QColor pointer =
        isEnabled() ? SysColor(TSysColor::WindowText) : SysColor(TSysColor::GrayText);
    p.setPen(QPen(pointer, std::max(2.0, r / 10), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + d * (body * 0.25), c + d * (body * 0.85));
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(SysColor(TSysColor::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

TKnobEdit::TKnobEdit(QWidget* parent) : TEdit(parent)
{
    // textEdited fires for the user's edits but not for setText, so ShowValue does not feed back
    // into Typed.
    connect(this, &QLineEdit::textEdited, this, &TKnobEdit::Typed);
    connect(this, &QLineEdit::editingFinished, this, &TKnobEdit::ShowValue);
}

void TKnobEdit::SetKnob(TKnob* knob)
{
    // Drops the link to the previous knob first, or its changes would still rewrite the text.
    disconnect(KnobConnection_);
    Knob_ = knob;
    if (knob)
        KnobConnection_ = connect(knob, &TKnob::PositionChanged, this, [this] {
            if (!Typing_)
                ShowValue();
        });
    ShowValue();
}

void TKnobEdit::ShowValue()
{
    if (Knob_ && text() != Knob_->ValueText())
        setText(Knob_->ValueText());
}

void TKnobEdit::Typed(const QString& text)
{
    if (!Knob_)
        return;
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok)
        return;
    // While set, the PositionChanged handler leaves the text alone, so a half-typed "1." is not
    // rewritten. With a maximum value of 100, a typed 999 stays visible until editing finishes,
    // and then ShowValue puts 100.
    Typing_ = true;
    Knob_->SetValue(value);
    Typing_ = false;
}
