#include "DragDrop.h"

#include "ControlEvents.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <cstdlib>

namespace {

QPoint ClientPos(const TControl* control, QPoint global)
{
    return control->ClientWidget()->mapFromGlobal(global);
}

// Asks target whether it takes source's drop at the pointer; a failing handler refuses.
bool AskDragOver(TControl* target, TControl* source, QPoint global, TDragState state)
{
    const QPoint p = ClientPos(target, global);
    bool accept = true;
    const bool ran = Dispatch(target->HandlerName("OnDragOver").c_str(), [&] {
        target->OnDragOver(target->Widget(), source->Widget(), p.x(), p.y(), state, accept);
    });
    return ran && accept;
}

} // namespace

// The running drag. Installed as an application event filter from Begin to the end, so every
// mouse event reaches it first, whichever widget holds the mouse.
class TDragSession : public QObject {
    Q_OBJECT
public:
    static TDragSession& Instance();
    // True once the session is destroyed with the module's static objects: controls destroyed
    // after it (the module's unload runs among those objects too) have nothing to forget.
    static bool Gone() { return Gone_; }
    ~TDragSession() override { Gone_ = true; }

    void Begin(TControl* source, bool immediate, int threshold);
    bool IsSource(const TControl* control) const
    {
        return State_ != TState::Idle && Source_ == control;
    }
    void End(bool drop);
    void Forget(const TControl* control);
    void NotePointer(QPoint global, Qt::MouseButtons buttons)
    {
        Pointer_ = global;
        Buttons_ = buttons;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TState { Idle, Pending, Moving };

    void StartMoving();
    void MoveTo(QPoint global);
    bool DragOver(TControl* target, TDragState state)
    {
        return AskDragOver(target, Source_, Pointer_, state);
    }
    void SetTarget(TControl* target);
    void ShowCursor();
    void Reset();

    TState State_ = TState::Idle;
    TControl* Source_ = nullptr;
    TControl* Target_ = nullptr;
    bool Accepted_ = false;
    int Threshold_ = 0;
    QPoint Start_;             // screen position where the drag began
    QPoint Pointer_;           // last known screen position of the pointer
    Qt::MouseButtons Buttons_; // buttons held at the last mouse event
    bool HeldAtBegin_ = false; // a button was held when the drag began
    bool CursorSet_ = false;
    static inline bool Gone_ = false; // a plain flag: still readable once the session is gone
};

namespace {

// The nearest enabled control with a drag-over handler at or above the widget under the
// pointer.
TControl* TargetAt(QPoint global)
{
    for (QWidget* w = QApplication::widgetAt(global); w; w = w->parentWidget()) {
        auto* control = dynamic_cast<TControl*>(w);
        if (control && control->OnDragOver && w->isEnabled())
            return control;
    }
    return nullptr;
}

} // namespace

TDragSession& TDragSession::Instance()
{
    static TDragSession session;
    return session;
}

void TDragSession::Begin(TControl* source, bool immediate, int threshold)
{
    if (State_ != TState::Idle || !source)
        return;
    Source_ = source;
    Target_ = nullptr;
    Accepted_ = false;
    Threshold_ = threshold;
    Start_ = Pointer_;
    HeldAtBegin_ = Buttons_ != Qt::NoButton;
    State_ = TState::Pending;
    qApp->installEventFilter(this);
    if (immediate)
        StartMoving();
}

void TDragSession::StartMoving()
{
    State_ = TState::Moving;
    TControl* source = Source_;
    source->Pressed_ = false; // the release ends the drag, it is no click
    source->DragStarting(ClientPos(source, Start_));
    if (source->OnStartDrag && Source_ == source)
        Dispatch(source->HandlerName("OnStartDrag").c_str(),
                 [&] { source->OnStartDrag(source->Widget()); });
    if (State_ != TState::Moving || Source_ != source)
        return; // ended or forgotten by the handler
    QApplication::setOverrideCursor(Qt::ForbiddenCursor);
    CursorSet_ = true;
    MoveTo(Pointer_);
}

// The target under the pointer is asked on every move: a new one first gets Enter (the one
// left behind Leave), then Move, whose answer counts.
void TDragSession::MoveTo(QPoint global)
{
    Pointer_ = global;
    TControl* target = TargetAt(global);
    if (target != Target_) {
        SetTarget(target);
        if (State_ != TState::Moving || Target_ != target)
            return;
        if (Target_)
            DragOver(Target_, TDragState::Enter);
    }
    if (State_ != TState::Moving || Target_ != target)
        return;
    Accepted_ = Target_ && DragOver(Target_, TDragState::Move);
    if (State_ == TState::Moving)
        ShowCursor();
}

void TDragSession::SetTarget(TControl* target)
{
    TControl* old = Target_;
    Target_ = target;
    Accepted_ = false;
    if (old)
        DragOver(old, TDragState::Leave);
}

void TDragSession::ShowCursor()
{
    if (CursorSet_)
        QApplication::changeOverrideCursor(Accepted_ ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}

void TDragSession::End(bool drop)
{
    if (State_ == TState::Pending) {
        Reset();
        return;
    }
    if (State_ != TState::Moving)
        return;
    TControl* source = Source_;
    TControl* target = drop && Accepted_ ? Target_ : nullptr;
    TControl* left = target ? nullptr : Target_;
    const QPoint global = Pointer_;
    Reset();

    // The handlers may delete controls: each is reached only while its widget lives.
    QPointer<QWidget> sourceWidget(source->Widget());
    QPointer<QWidget> targetWidget(target ? target->Widget() : nullptr);
    if (left)
        AskDragOver(left, source, global, TDragState::Leave);
    if (target && targetWidget && sourceWidget && target->OnDragDrop) {
        const QPoint p = ClientPos(target, global);
        Dispatch(target->HandlerName("OnDragDrop").c_str(),
                 [&] { target->OnDragDrop(target->Widget(), sourceWidget, p.x(), p.y()); });
    }
    if (sourceWidget && source->OnEndDrag) {
        const QPoint p = targetWidget ? ClientPos(target, global) : ClientPos(source, global);
        Dispatch(source->HandlerName("OnEndDrag").c_str(),
                 [&] { source->OnEndDrag(source->Widget(), targetWidget, p.x(), p.y()); });
    }
}

void TDragSession::Forget(const TControl* control)
{
    if (State_ == TState::Idle)
        return;
    if (Source_ == control)
        Reset();
    else if (Target_ == control) {
        Target_ = nullptr;
        Accepted_ = false;
        ShowCursor();
    }
}

void TDragSession::Reset()
{
    State_ = TState::Idle;
    Source_ = nullptr;
    Target_ = nullptr;
    Accepted_ = false;
    if (qApp)
        qApp->removeEventFilter(this);
    if (CursorSet_)
        QApplication::restoreOverrideCursor();
    CursorSet_ = false;
}

bool TDragSession::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets only: the window hands each event on to its widget, and keeps its own
    // bookkeeping (which widget holds the mouse) only when it sees the event.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto* move = static_cast<QMouseEvent*>(event);
        const QPoint global = move->globalPosition().toPoint();
        if (HeldAtBegin_ && move->buttons() == Qt::NoButton) {
            Pointer_ = global;
            End(false);
            return false;
        }
        if (State_ == TState::Moving) {
            MoveTo(global);
            return true;
        }
        Pointer_ = global;
        const QPoint moved = global - Start_;
        if (std::abs(moved.x()) >= Threshold_ || std::abs(moved.y()) >= Threshold_)
            StartMoving();
        return true;
    }
    case QEvent::MouseButtonRelease:
        Pointer_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        if (State_ == TState::Pending) {
            Reset(); // the threshold was not reached: an ordinary click
            return false;
        }
        End(true);
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        return State_ == TState::Moving;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        End(false);
        return true;
    default:
        return false;
    }
}

namespace DragDrop {

void Begin(TControl* source, bool immediate, int threshold)
{
    TDragSession::Instance().Begin(source, immediate, threshold);
}

bool IsSource(const TControl* control)
{
    return TDragSession::Instance().IsSource(control);
}

void End(TControl* source, bool drop)
{
    if (IsSource(source))
        TDragSession::Instance().End(drop);
}

void Forget(const TControl* control)
{
    if (!TDragSession::Gone())
        TDragSession::Instance().Forget(control);
}

void NotePointer(QPoint global, Qt::MouseButtons buttons)
{
    TDragSession::Instance().NotePointer(global, buttons);
}

} // namespace DragDrop

#include "DragDrop.moc"
