// The event side of every control: the toolkit's handler members, fed from the Qt events of the
// control's widget.
//
// A control derives from its Qt base and from TControl:
//   class TDrawGrid : public QAbstractScrollArea, public TControl {
//       TDrawGrid(QWidget* p) : QAbstractScrollArea(p), TControl(this) {}
//   };
// TControl watches the widget (and a scroll area's viewport, where its mouse events arrive) with
// an event filter and calls the handlers through Dispatch, named "Window.Control.OnEvent" after
// the object names. Mouse coordinates are client coordinates: the viewport's for a scroll area,
// the widget's otherwise.
//
// Mouse: OnMouseDown on a press; on the second press of a double click first OnDblClick, then
// OnMouseDown with Shift.Double. On a release: OnClick when the left button was pressed and
// released inside the client area (not for the release of a double click), then OnMouseUp.
// Keys: OnKeyDown/OnKeyUp with the Windows virtual key; a handler that sets the key to 0
// swallows it, one that sets another key passes that key on instead. Wheel: one call per notch
// with the pointer in screen coordinates; Handled stops the control's own scrolling.
//
// Dragging (in process, no system drag): BeginDrag starts a drag at once or, for a threshold,
// once the pointer has moved that many pixels from where it was. From BeginDrag to its end the
// mouse belongs to the drag (the control sees no moves meanwhile): the control under the pointer
// that has an OnDragOver is the target (the source control is passed to it), a release drops there
// when the target accepted, Escape cancels, and the source gets OnEndDrag with the target, or null
// when nothing took the drop (its X, Y are then in the source's client coordinates, else in
// the target's). A drag-over handler that fails refuses. OnStartDrag runs when the drag begins
// moving (at once for an immediate drag, after the threshold otherwise); a release before the
// threshold is reached is an ordinary click.
#pragma once

#include "Events.h"

#include <QObject>
#include <QPoint>

#include <memory>
#include <string>

class QEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

enum class TDragMode { Manual, Automatic };

class TControl {
public:
    explicit TControl(QWidget* self);
    virtual ~TControl();
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    QWidget* Widget() const { return Self_; }
    // Where mouse events arrive and client coordinates are measured: a scroll area's viewport.
    QWidget* ClientWidget() const;

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TDragOverEvent OnDragOver;
    TDragDropEvent OnDragDrop;
    TStartDragEvent OnStartDrag;
    TEndDragEvent OnEndDrag;

    // Automatic: a left press begins a drag that starts moving after the default threshold.
    TDragMode DragMode = TDragMode::Manual;
    // The default threshold in pixels, used when BeginDrag gets a negative one.
    static constexpr int DefaultDragThreshold = 5;

    // Begins dragging this control; nothing when a drag is already under way.
    void BeginDrag(bool immediate, int threshold = -1);
    // Whether this control is the source of a drag (also while the threshold is not reached).
    bool Dragging() const;
    // Ends this control's drag: drops on the current target (when it accepted) or cancels.
    void EndDrag(bool drop);

    // "Window.Control.Event" for a handler of this control.
    std::string HandlerName(const char* event) const;

protected:
    // Item views call this from the constructor: OnClick and OnKeyUp then fire from
    // AfterOwnHandling, which the control calls from its mouseReleaseEvent and keyReleaseEvent
    // after Qt's own handling, so the handler sees the result (a toggled box, a new selection).
    void FireClickAfterOwnHandling() { AfterOwnHandling_ = true; }
    void AfterOwnHandling(QEvent* event);
    // Controls whose Qt base reports clicks itself (buttons) call this from the constructor and
    // Click() from that report; a mouse release then fires no OnClick of its own.
    void ReportsOwnClicks() { OwnClicks_ = true; }
    void Click();

    // Called when a drag of this control starts moving, before OnStartDrag; pressPos is where
    // the pointer was when the drag began, in client coordinates.
    virtual void DragStarting(QPoint pressPos) { (void)pressPos; }

private:
    friend class TDragSession;

    bool Filter(QObject* watched, QEvent* event);
    void MouseEvent(QMouseEvent* event);
    bool WheelEvent(QWheelEvent* event);
    bool KeyEvent(QKeyEvent* event, const TKeyEvent& handler, const char* name);
    void FireNotify(const TNotifyEvent& handler, const char* name);

    QWidget* Self_;
    std::unique_ptr<QObject> Filter_; // watches Self_ and the client widget
    bool AfterOwnHandling_ = false;
    bool OwnClicks_ = false;
    bool Pressed_ = false;      // a left press inside, not yet released
    bool PendingClick_ = false; // a click waiting for AfterOwnHandling
    bool Redelivering_ = false; // a substituted key is on its way to the widget
    int WheelRemainder_ = 0;    // wheel delta short of a whole notch
};

// "Window.Object.Event" for a handler of any object: the object's name, and the name of the
// window of the nearest widget among it and its parents.
std::string HandlerNameOf(const QObject* object, const char* event);

// Virtual key of a Qt key (0 when it has none) and back (0 when none).
int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers);
int QtKeyFromVirtualKey(int virtualKey);
