/*
 * Turns the Qt events of a control's widget into calls of the toolkit's handlers. One filter per
 * control watches the widget and its client widget; Filter sorts the events by type and source,
 * and MouseEvent, WheelEvent and KeyEvent translate them before a handler runs through Dispatch.
 * Clicks and key releases take a later path when the control asked for it: they wait until it
 * calls AfterOwnHandling. Because a handler may delete the control, code that goes on using the
 * widget after one checks a QPointer first.
 */
#include "ControlEvents.h"

#include "DragDrop.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <cstdlib>
#include <optional>
#include <utility>

namespace {

// Forwards the watched widgets' events to the control that owns the filter.
class TEventFilter : public QObject {
    Q_OBJECT
public:
    using THandler = std::function<bool(QObject*, QEvent*)>;
    explicit TEventFilter(THandler handler) : Handler_(std::move(handler)) {}

protected:
    // Answering true keeps the event from the watched widget; false lets the widget handle it
    // next.
    bool eventFilter(QObject* watched, QEvent* event) override { return Handler_(watched, event); }

private:
    THandler Handler_;
};

struct TKeyPair {
    int Qt;
    int Virtual;
};

// Keys whose virtual code differs from the Qt code. Letters and digits share their codes.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, 0x12},         {Qt::Key_Pause, 0x13},
    {Qt::Key_CapsLock, 0x14},      {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},     {Qt::Key_Print, 0x2C},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, 0x5D},
    {Qt::Key_Plus, 0xBB},          {Qt::Key_Comma, 0xBC},       {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},        {Qt::Key_Slash, 0xBF},       {Qt::Key_NumLock, 0x90},
    {Qt::Key_ScrollLock, 0x91},
};

// The keypad's own codes, told apart by the keypad modifier.
constexpr TKeyPair KeypadTable[] = {
    {Qt::Key_Asterisk, 0x6A}, {Qt::Key_Plus, VK_ADD}, {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, 0x6E},   {Qt::Key_Slash, 0x6F},
};

// Keypad digits and function keys run consecutively from these bases, so they are computed by
// offset instead of being listed in the tables.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_F1 = 0x70;
constexpr int FunctionKeys = 24;

// The first matching row wins, so row order matters where rows share a code: VK_RETURN leads back
// to Key_Return, not Key_Enter. Without a match the result is 0.
template <std::size_t N>
int Lookup(const TKeyPair (&table)[N], int key, int TKeyPair::*from, int TKeyPair::*to)
{
    for (const TKeyPair& pair : table)
        if (pair.*from == key)
            return pair.*to;
    return 0;
}

// Other buttons, and moves, which carry no button, give nullopt; MouseEvent then runs neither
// OnMouseDown nor OnMouseUp.
std::optional<TMouseButton> ButtonFromQt(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton:
        return TMouseButton::Left;
    case Qt::RightButton:
        return TMouseButton::Right;
    case Qt::MiddleButton:
        return TMouseButton::Middle;
    default:
        return std::nullopt;
    }
}

constexpr int WheelNotch = 120; // angle delta of one notch, in eighths of a degree

} // namespace

// The keypad comes first because its digits share their Qt codes with the top row: Key_5 gives
// 0x60 + 5 = 0x65 with the keypad modifier and 0x35 without. Keypad keys not found there, such as
// Enter, fall through to the ordinary tables.
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return VK_NUMPAD0 + (qtKey - Qt::Key_0);
        if (const int vk = Lookup(KeypadTable, qtKey, &TKeyPair::Qt, &TKeyPair::Virtual))
            return vk;
    }
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeys)
        return VK_F1 + (qtKey - Qt::Key_F1);
    return Lookup(KeyTable, qtKey, &TKeyPair::Qt, &TKeyPair::Virtual);
}

// The way back loses the keypad modifier: 0x65 and 0x35 both give Key_5. KeypadTable is the last
// resort, for codes such as VK_ADD that KeyTable lacks.
int QtKeyFromVirtualKey(int virtualKey)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return virtualKey;
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + FunctionKeys)
        return Qt::Key_F1 + (virtualKey - VK_F1);
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD0 + 9)
        return Qt::Key_0 + (virtualKey - VK_NUMPAD0);
    if (const int key = Lookup(KeyTable, virtualKey, &TKeyPair::Virtual, &TKeyPair::Qt))
        return key;
    return Lookup(KeypadTable, virtualKey, &TKeyPair::Virtual, &TKeyPair::Qt);
}

// Objects that are no widgets have no window of their own, hence the climb through the parents.
// Parts that cannot be found stay empty but keep their dots: a null object gives "..OnClick".
std::string HandlerNameOf(const QObject* object, const char* event)
{
    const QObject* o = object;
    while (o && !o->isWidgetType())
        o = o->parent();
    const QString window = o ? static_cast<const QWidget*>(o)->window()->objectName() : QString();
    const QString name = object ? object->objectName() : QString();
    return (window + '.' + name + '.' + QLatin1String(event)).toStdString();
}

TControl::TControl(QWidget* self) : Self_(self)
{
    // The Qt base is complete here, so a scroll area already has its viewport.
    Filter_ = std::make_unique<TEventFilter>(
        [this](QObject* watched, QEvent* event) { return Filter(watched, event); });
    Self_->installEventFilter(Filter_.get());
    if (ClientWidget() != Self_)
        ClientWidget()->installEventFilter(Filter_.get());
}

TControl::~TControl()
{
    DragDrop::Forget(this);
}

QWidget* TControl::ClientWidget() const
{
    if (auto* area = qobject_cast<QAbstractScrollArea*>(Self_))
        return area->viewport();
    return Self_;
}

std::string TControl::HandlerName(const char* event) const
{
    return HandlerNameOf(Self_, event);
}

void TControl::BeginDrag(bool immediate, int threshold)
{
    DragDrop::Begin(this, immediate, threshold < 0 ? DefaultDragThreshold : threshold);
}

bool TControl::Dragging() const
{
    return DragDrop::IsSource(this);
}

void TControl::EndDrag(bool drop)
{
    DragDrop::End(this, drop);
}

void TControl::Click()
{
    FireNotify(OnClick, "OnClick");
}

void TControl::FireNotify(const TNotifyEvent& handler, const char* name)
{
    if (handler)
        Dispatch(HandlerName(name).c_str(), [&] { handler(Self_); });
}

// Resizes and keys count only when they come from the widget itself, mouse and wheel only from the
// client widget, so a scroll area's viewport does not fire OnResize a second time. Mouse events
// and resizes are never held back from the widget.
bool TControl::Filter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == Self_)
            FireNotify(OnResize, "OnResize");
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (watched == ClientWidget())
            MouseEvent(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::Wheel:
        return watched == ClientWidget() && WheelEvent(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
        // A key substituted by KeyEvent passes through this filter again; Redelivering_ lets it
        // reach the widget without running the handler twice.
        return watched == Self_ && !Redelivering_ &&
               KeyEvent(static_cast<QKeyEvent*>(event), OnKeyDown, "OnKeyDown");
    case QEvent::KeyRelease:
        return watched == Self_ && !Redelivering_ && !AfterOwnHandling_ &&
               KeyEvent(static_cast<QKeyEvent*>(event), OnKeyUp, "OnKeyUp");
    default:
        return false;
    }
}

void TControl::MouseEvent(QMouseEvent* event)
{
    DragDrop::NotePointer(event->globalPosition().toPoint(), event->buttons());
    const QPoint pos = event->position().toPoint();
    TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    const std::optional<TMouseButton> button = ButtonFromQt(event->button());
    const bool left = button == TMouseButton::Left;
    QPointer<QWidget> alive(Self_);
    // Captures shift by reference, so the Double flag set further down reaches OnMouseDown.
    const auto fireMouse = [&](const TMouseEvent& handler, const char* name) {
        if (handler && button)
            Dispatch(HandlerName(name).c_str(),
                     [&] { handler(Self_, *button, shift, pos.x(), pos.y()); });
    };

    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (left)
            Pressed_ = true;
        // A click still waiting from an earlier release must not be fired by the release of this
        // press.
        PendingClick_ = false;
        fireMouse(OnMouseDown, "OnMouseDown");
        // DragMode is read after OnMouseDown, so the handler can still change it for this press.
        if (alive && left && DragMode == TDragMode::Automatic)
            BeginDrag(false);
        break;
    case QEvent::MouseButtonDblClick:
        // The release that follows a double click is no click of its own.
        Pressed_ = false;
        if (left)
            FireNotify(OnDblClick, "OnDblClick");
        shift.Double = true;
        if (alive)
            fireMouse(OnMouseDown, "OnMouseDown");
        break;
    case QEvent::MouseButtonRelease: {
        // A release outside the client area also clears Pressed_, so it leaves no half click
        // behind for a later release.
        const bool click = left && Pressed_ && ClientWidget()->rect().contains(pos);
        if (left)
            Pressed_ = false;
        // A control that reports its own clicks would otherwise run OnClick twice. With
        // AfterOwnHandling_ the click is only noted here, so OnMouseUp then runs before OnClick.
        if (click && !OwnClicks_) {
            if (AfterOwnHandling_)
                PendingClick_ = true;
            else
                Click();
        }
        if (alive)
            fireMouse(OnMouseUp, "OnMouseUp");
        break;
    }
    default:
        if (OnMouseMove)
            Dispatch(HandlerName("OnMouseMove").c_str(),
                     [&] { OnMouseMove(Self_, shift, pos.x(), pos.y()); });
        break;
    }
}

// Adds up deltas until they make whole notches: three deltas of 50 give 50, 100 and 150, so the
// third fires one notch and leaves 30. Division truncates towards zero, so -150 gives one notch
// down and leaves -30.
bool TControl::WheelEvent(QWheelEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    DragDrop::NotePointer(global, event->buttons());
    WheelRemainder_ += event->angleDelta().y();
    const int notches = WheelRemainder_ / WheelNotch;
    WheelRemainder_ -= notches * WheelNotch;
    const TMouseWheelUpDownEvent& handler = notches > 0 ? OnMouseWheelUp : OnMouseWheelDown;
    const char* name = notches > 0 ? "OnMouseWheelUp" : "OnMouseWheelDown";
    if (notches == 0 || !handler)
        return false;
    const TShiftState shift = ShiftFromQt(event->modifiers(), event->buttons());
    QPointer<QWidget> alive(Self_);
    bool handled = false;
    // Each notch asks the handler afresh; one that was handled is enough to keep the whole event
    // from the widget.
    for (int i = 0; i < std::abs(notches) && alive; ++i) {
        bool h = false;
        Dispatch(HandlerName(name).c_str(), [&] { handler(Self_, shift, global, h); });
        handled = handled || h;
    }
    return handled;
}

// Returns true when the widget must not see the original key. Releases produced by auto-repeat are
// skipped, so holding a key down runs OnKeyDown repeatedly but OnKeyUp once.
bool TControl::KeyEvent(QKeyEvent* event, const TKeyEvent& handler, const char* name)
{
    if (!handler || (event->type() == QEvent::KeyRelease && event->isAutoRepeat()))
        return false;
    const int vk = VirtualKeyFromQt(event->key(), event->modifiers());
    if (vk == 0)
        return false;
    int key = vk;
    const TShiftState shift = ShiftFromQt(event->modifiers(), QGuiApplication::mouseButtons());
    QPointer<QWidget> alive(Self_);
    Dispatch(HandlerName(name).c_str(), [&] { handler(Self_, key, shift); });
    if (key == vk)
        return false;
    // Another key: the widget sees that one instead (a key without Qt code is swallowed).
    const int qtKey = QtKeyFromVirtualKey(key);
    // A key set to 0 has no Qt code either, so nothing is sent and the original is swallowed.
    if (alive && qtKey != 0) {
        QKeyEvent substitute(event->type(), qtKey, event->modifiers());
        // sendEvent returns only after the widget has handled the key, so the flag covers just
        // this delivery. The widget may be gone by then, and the flag with it.
        Redelivering_ = true;
        QCoreApplication::sendEvent(Self_, &substitute);
        if (alive)
            Redelivering_ = false;
    }
    return true;
}

// To be called after the Qt base has handled the event. PendingClick_ is cleared before Click
// because the handler may delete the control.
void TControl::AfterOwnHandling(QEvent* event)
{
    if (!AfterOwnHandling_)
        return;
    if (event->type() == QEvent::MouseButtonRelease && PendingClick_) {
        PendingClick_ = false;
        Click();
    } else if (event->type() == QEvent::KeyRelease && !Redelivering_) {
        // The widget has already seen this release, so the result is ignored and setting the key
        // to 0 no longer swallows it.
        KeyEvent(static_cast<QKeyEvent*>(event), OnKeyUp, "OnKeyUp");
    }
}

#include "ControlEvents.moc"
