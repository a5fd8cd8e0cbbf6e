// Event handlers with the form toolkit's signatures, and the one dispatcher that calls them.
//
// Every handler a control calls (clicks, changes, mouse, keys, wheel, drag over/drop/start/end,
// timer ticks, draw callbacks) goes through Dispatch, which catches everything: a failure in a
// handler writes one line naming the handler to standard error and the host lives on.
#pragma once

#include <QPoint>
#include <QRect>

#include <functional>

class QObject;
class QWidget;

enum class TMouseButton { Left, Right, Middle };

// The toolkit's shift state: modifier keys, mouse buttons held, and the double-click flag that
// the second press of a double click carries.
struct TShiftState {
    bool Shift = false;
    bool Alt = false;
    bool Ctrl = false;
    bool Left = false;
    bool Right = false;
    bool Middle = false;
    bool Double = false;
};

enum class TDragState { Enter, Leave, Move };

// Windows virtual-key codes the windows use.
enum TVirtualKey : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_ADD = 0x6B,
    VK_SUBTRACT = 0x6D,
    VK_F5 = 0x74
};

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TMouseEvent =
    std::function<void(QObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(QObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is the virtual key code; a handler may change it (0 swallows the key).
using TKeyEvent = std::function<void(QObject* Sender, int& Key, TShiftState Shift)>;
// One call per wheel notch; Handled = true stops the control's own scrolling.
using TMouseWheelUpDownEvent =
    std::function<void(QObject* Sender, TShiftState Shift, QPoint MousePos, bool& Handled)>;
using TDragOverEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TDragDropEvent = std::function<void(QObject* Sender, QObject* Source, int X, int Y)>;
using TStartDragEvent = std::function<void(QObject* Sender)>;
// Target is the control that took the drop, or null when the drag was cancelled or refused.
using TEndDragEvent = std::function<void(QObject* Sender, QObject* Target, int X, int Y)>;

// Runs handler behind the firewall. handlerName names it in the line a failure writes, e.g.
// "SurfaceToolForm.TreeViewDragDrop". Returns false when the handler failed.
bool Dispatch(const char* handlerName, const std::function<void()>& handler);

// Gives a window's control its form name as its object name; returns the control.
template <class TWidget> TWidget* Named(TWidget* widget, const char* name)
{
    widget->setObjectName(name);
    return widget;
}

// Shift state from Qt's modifiers and buttons.
TShiftState ShiftFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
