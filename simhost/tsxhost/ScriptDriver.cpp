/*
 * Runs a parsed script against the live widgets of a Qt application, sending the mouse and key
 * events a user would cause. Run enters the event loop, where a one-shot timer calls Advance; it
 * starts the next step once the one before has ended or waits in a new modal window. A step finds
 * its target by address, checks that it can be acted on, then sends events; a failed check throws
 * TStepFailure, which Advance turns into the end of the script. Modal windows run nested event
 * loops, so Advance is re-entered and Frames_ stacks the unfinished steps. Finish keeps the last
 * report for FinalReport.
 */
#include "ScriptDriver.h"

#include "UiTree.h"

#include <QApplication>
#include <QFile>
#include <QMetaMethod>
#include <QPixmap>
#include <QStyleHints>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace {

constexpr int PollMs = 10;
// A step that neither ends nor waits in a modal window for this long is stuck.
constexpr int StepTimeoutMs = 60000;
// Also the limit for a window to become active; Focus goes on after it, ExposedWindow refuses.
constexpr int ExposeTimeoutMs = 2000;
constexpr int DragMoves = 8;

// Not derived from std::exception, so Advance needs its own catch for it, which keeps the code;
// other exceptions end as ScriptTargetFailed.
struct TStepFailure {
    int Code;
    QString Message;
};

// Callers rely on this not returning: they use the pointer or index they have just tested without
// another branch.
[[noreturn]] void Refuse(const QString& message)
{
    throw TStepFailure{ScriptTargetFailed, message};
}

QString Quoted(const TAddress& a)
{
    return "'" + a.Text + "'";
}

// A control of the host's main view.
TAddress HostAddress(const QString& name)
{
    // For example "SceneTree" gives the address "HostWindow/SceneTree". The parse result is
    // dropped, so name must be a well-formed segment.
    TAddress address;
    QString error;
    ParseAddress("HostWindow/" + name, address, &error);
    return address;
}

QObject* Existing(const TAddress& address)
{
    QString problem;
    QObject* o = FindObject(address, &problem);
    if (!o)
        Refuse(problem);
    return o;
}

QWidget* ExistingWidget(const TAddress& address)
{
    auto* w = qobject_cast<QWidget*>(Existing(address));
    if (!w)
        Refuse(Quoted(address) + " is not a control");
    return w;
}

// The modal window that keeps input from w's window, or null. An application-modal window
// blocks every window but itself and the windows it owns.
QWidget* BlockingModal(const QWidget* w)
{
    // Climbs from w's window through the windows that own it. With a modal dialog D, a control in
    // D or in a window whose parent chain leads to D gives null; one in the main window gives D.
    QWidget* modal = QApplication::activeModalWidget();
    for (const QWidget* win = w->window(); modal && win;
         win = win->parentWidget() ? win->parentWidget()->window() : nullptr)
        if (win == modal)
            return nullptr;
    return modal;
}

QWindow* ExposedWindow(const QWidget* w, const TAddress& address)
{
    // The native window is null until the widget's window has been created. The wait runs the
    // event loop, so other events may be handled before this returns.
    QWindow* window = w->window()->windowHandle();
    if (!window || !(window->isExposed() || QTest::qWaitForWindowExposed(window, ExposeTimeoutMs)))
        Refuse(Quoted(address) + " is in a window that is not on the screen");
    return window;
}

// A control that a user could reach now.
QWidget* Actionable(const TAddress& address)
{
    // The first check that fails gives the message. Visibility and enabling take the ancestors
    // into account, so a control on a hidden page counts as hidden.
    QWidget* w = ExistingWidget(address);
    if (!w->isVisible())
        Refuse(Quoted(address) + " is hidden");
    if (!w->isEnabled())
        Refuse(Quoted(address) + " is disabled");
    if (QWidget* modal = BlockingModal(w))
        Refuse(Quoted(address) + " is blocked by the modal window '" + modal->objectName() + "'");
    if (w->rect().isEmpty())
        Refuse(Quoted(address) + " has no size");
    ExposedWindow(w, address);
    return w;
}

QStringList TextsOf(const QWidget* w, const char* property, const TAddress& address)
{
    const QVariant v = w->property(property);
    if (!v.isValid())
        Refuse(Quoted(address) + " has no " + property);
    return v.toStringList();
}

int IndexOf(const QWidget* w, const char* property, const QString& text, const TAddress& address)
{
    // Exact, case-sensitive match of the whole text; with duplicates the first one wins. For "B"
    // in A, B, B the index is 1.
    const int index = static_cast<int>(TextsOf(w, property, address).indexOf(text));
    if (index < 0)
        Refuse(QString("no \"%1\" in the %2 of %3").arg(text, property, Quoted(address)));
    return index;
}

// Calls a geometry query (it returns a QRect in the control's coordinates). signature is the
// method's with its parameter types, e.g. "CellRect(int,int)".
QRect Query(QWidget* w, const char* signature, const TAddress& address, QGenericArgument a,
            QGenericArgument b = QGenericArgument())
{
    // The lookup needs the whole signature, the call only the bare name: "CellRect(int,int)"
    // becomes "CellRect". The signature must be in Qt's normalized form, without blanks, or
    // indexOfMethod does not find it.
    const QByteArray name = QByteArray(signature).left(QByteArray(signature).indexOf('('));
    QRect rect;
    // Testing for the method first lets a control without it fail with our message. The direct
    // connection runs the query at once, which a return value needs.
    if (w->metaObject()->indexOfMethod(signature) < 0 ||
        !QMetaObject::invokeMethod(w, name.constData(), Qt::DirectConnection,
                                   Q_RETURN_ARG(QRect, rect), a, b))
        Refuse(Quoted(address) + " has no " + name);
    return rect;
}

QRect PartRect(QWidget* w, const TPart& part, const TAddress& address)
{
    using K = TPart::TKind;
    // A text takes precedence over the index; with an empty text, A is used as it stands.
    const auto indexOrText = [&](const char* property) {
        return part.Text.isEmpty() ? part.A : IndexOf(w, property, part.Text, address);
    };
    switch (part.Kind) {
    case K::Centre:
        return w->rect();
    case K::Point:
        // One pixel wide and high, so that the centre PointOf takes is the point itself.
        return QRect(part.A, part.B, 1, 1);
    case K::Cell:
        return Query(w, "CellRect(int,int)", address, Q_ARG(int, part.A), Q_ARG(int, part.B));
    case K::Item:
        return Query(w, "ItemRect(int)", address, Q_ARG(int, indexOrText("Items")));
    case K::Tab:
        return Query(w, "TabRect(int)", address, Q_ARG(int, indexOrText("Tabs")));
    case K::Panel:
        return Query(w, "PanelRect(int)", address, Q_ARG(int, part.A));
    case K::Node:
        return Query(w, "NodeRect(QStringList)", address, Q_ARG(QStringList, part.Path));
    }
    return {};
}

// The point in w (its coordinates) where a pointer step on the part acts: the centre of the
// part's visible rectangle. The control must be what is under that point in its window.
QPoint PointOf(QWidget* w, const TPart& part, const TAddress& address)
{
    // Clipping keeps the pointer inside the control when a part is partly scrolled out. A cell at
    // x 90, 40 wide and 20 high, at the top of a control 100 wide is cut to x 90 to 99, and the
    // point is (94,9).
    const QRect visible = PartRect(w, part, address) & w->rect();
    if (visible.isEmpty())
        Refuse(QString("the %1 of %2 is not visible").arg(part.Describe(), Quoted(address)));
    const QPoint point = visible.center();
    QWidget* window = w->window();
    // childAt returns the deepest child there, or null where only the window itself lies. A child
    // of w is accepted as a hit, since composite controls let inner widgets take the mouse.
    const QWidget* hit = window->childAt(w->mapTo(window, point));
    if (!hit)
        hit = window;
    if (hit != w && !w->isAncestorOf(hit))
        Refuse(QString("the %1 of %2 is covered by a %3 '%4'")
                   .arg(part.Describe(), Quoted(address), hit->metaObject()->className(),
                        hit->objectName()));
    return point;
}

// Gives the control the keyboard focus, as clicking or tabbing to it would.
void Focus(QWidget* w, const TAddress& address)
{
    if (w->focusPolicy() == Qt::NoFocus && !w->focusProxy())
        Refuse(Quoted(address) + " takes no keyboard focus");
    QWindow* window = ExposedWindow(w, address);
    if (!window->isActive()) {
        w->activateWindow();
        // Keys reach the window's focus widget even where the window system keeps another
        // window active.
        [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(window, ExposeTimeoutMs);
    }
    // Set even when the window did not become active: the window remembers its focus widget, and
    // that is what the check below reads.
    w->setFocus(Qt::OtherFocusReason);
    const QWidget* focus = w->window()->focusWidget();
    // The focus may rightly land on w, on a widget inside it, or on the proxy it hands its focus
    // to; anything else would receive the keys in its place.
    if (!focus || (focus != w && !w->isAncestorOf(focus) && w->focusProxy() != focus))
        Refuse(Quoted(address) + " did not take the keyboard focus");
}

// The path of texts to the first node (in tree order) with that text.
bool FindNode(const QVariantList& nodes, const QString& text, QStringList& path)
{
    // Depth first, parent before children. path grows on the way down and shrinks on the way back,
    // so a failed search leaves it as it was; the caller passes it empty to get a path from the
    // root. In A(B), C the search for C tries A, then A/B, and ends with just C.
    for (const QVariant& n : nodes) {
        const QVariantMap node = n.toMap();
        path << node.value("Text").toString();
        if (path.back() == text || FindNode(node.value("Children").toList(), text, path))
            return true;
        path.removeLast();
    }
    return false;
}

bool CheckedAt(const QWidget* w, int index, const TAddress& address)
{
    // A control without the property gives an empty list, so it is refused here like a list that
    // is too short. index must not be negative, which IndexOf ensures.
    const QVariantList checked = w->property("Checked").toList();
    if (index >= checked.size())
        Refuse(Quoted(address) + " has no Checked state for row " + QString::number(index));
    return checked[index].toBool();
}

// The value at the path, or nullptr when there is none. Below "windows", a key that is not a
// window's path is looked up as a control address.
const nlohmann::json* At(const nlohmann::json& report, const std::vector<TReportPathElement>& path,
                         const TWindowsState& windows)
{
    // Walks the report without copying; the result points into report and is valid only as long as
    // that lives. An empty path gives the whole report.
    const nlohmann::json* node = &report;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const TReportPathElement& e = path[i];
        if (e.Index >= 0) {
            if (!node->is_array() || static_cast<std::size_t>(e.Index) >= node->size())
                return nullptr;
            node = &(*node)[static_cast<std::size_t>(e.Index)];
            continue;
        }
        std::string key = e.Key.toStdString();
        TAddress address;
        QString ignored;
        // Only the element straight after "windows" is treated so, and a key found literally wins.
        // Otherwise the address is resolved to a live object, whose key in the report is then
        // taken from windows.Keys; with an empty windows state only literal keys work.
        if (i == 1 && path[0].Key == "windows" && !node->contains(key) &&
            ParseAddress(e.Key, address, &ignored)) {
            const QObject* o = FindObject(address, &ignored);
            const auto it = windows.Keys.find(o);
            if (it != windows.Keys.end())
                key = it->second;
        }
        // The test must come before the access: operator[] on a const json object is undefined for
        // an absent key.
        if (!node->is_object() || !node->contains(key))
            return nullptr;
        node = &(*node)[key];
    }
    return node;
}

bool Holds(const nlohmann::json& actual, TCompare compare, const nlohmann::json& expected)
{
    switch (compare) {
    case TCompare::Equal:
        return actual == expected;
    case TCompare::NotEqual:
        return actual != expected;
    case TCompare::Contains:
        // Two texts compare by substring, "abc" contains "b". An array needs an element equal to
        // the whole expected value: [1,2] contains 2. Any other pairing does not hold.
        if (actual.is_string() && expected.is_string())
            return actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
        return actual.is_array() &&
               std::find(actual.begin(), actual.end(), expected) != actual.end();
    }
    return false;
}

const char* ComparisonText(TCompare compare)
{
    return compare == TCompare::Equal ? "==" : compare == TCompare::NotEqual ? "!=" : "contains";
}

// Empty when the expectation holds in the report, else what was expected and what was found.
QString Mismatch(const TStep& s, const nlohmann::json& report, const TWindowsState& windows)
{
    // Since a missing value counts as null, "== null" holds for an absent path and so does "!= 5";
    // the message still tells absent from null by "nothing there".
    std::vector<TReportPathElement> path;
    QString error;
    ParseReportPath(s.Texts.front(), path, &error);
    const nlohmann::json expected = nlohmann::json::parse(s.Text.toStdString());
    const nlohmann::json* found = At(report, path, windows);
    const nlohmann::json actual = found ? *found : nullptr; // nothing there compares as null
    if (Holds(actual, s.Compare, expected))
        return {};
    const QString shown = found ? QString::fromStdString(actual.dump()) : "nothing there";
    // All four texts go in with one arg call, so a "%1" inside a value is printed and not
    // replaced.
    return QString("expected %1 %2 %3, actual %4")
        .arg(s.Texts.front(), ComparisonText(s.Compare), s.Text, shown);
}

} // namespace

bool WriteReportFile(const QString& path, const nlohmann::json& report)
{
    // A file that cannot be opened leaves the stream failed, and the writes do nothing. Flushing
    // before the test brings out errors that buffering would hide until the destructor.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << report.dump(2) << "\n";
    return static_cast<bool>(out.flush());
}

// --- TPointerDevice ---

void TPointerDevice::Send(QWindow* window, QPoint local, Qt::MouseButton button, int type,
                          Qt::KeyboardModifiers modifiers)
{
    if (!window) // it went away with an event before
        return;
    // Time_ moves on by one per event, so events sent in a row lie close together, as a double
    // click needs. Held_ must already have its new state here.
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), Held_, button,
                        static_cast<QEvent::Type>(type), modifiers, Time_++);
    // Delivers what the event caused, such as repaints and posted events, before the next one is
    // sent. The window may be destroyed in here, so callers hold it in a QPointer.
    QCoreApplication::processEvents();
}

void TPointerDevice::Move(QWindow* window, QPoint local, Qt::KeyboardModifiers modifiers)
{
    Send(window, local, Qt::NoButton, QEvent::MouseMove, modifiers);
}

void TPointerDevice::Press(QWindow* window, QPoint local, Qt::MouseButton button,
                           Qt::KeyboardModifiers modifiers)
{
    // Set before sending: in Qt the buttons of a press event include the pressed one, those of a
    // release no longer do.
    Held_ |= button;
    Send(window, local, button, QEvent::MouseButtonPress, modifiers);
}

void TPointerDevice::Release(QWindow* window, QPoint local, Qt::MouseButton button,
                             Qt::KeyboardModifiers modifiers)
{
    Held_ &= ~Qt::MouseButtons(button);
    Send(window, local, button, QEvent::MouseButtonRelease, modifiers);
    // The next press is a new click, never the second of a double click.
    Time_ += QGuiApplication::styleHints()->mouseDoubleClickInterval() + 1;
}

void TPointerDevice::Click(QWindow* window, QPoint local, Qt::MouseButton button,
                           Qt::KeyboardModifiers modifiers, int clicks)
{
    // Any of the events can close and destroy the window; the later ones are then dropped by Send,
    // while Held_ is still updated and no button stays down.
    QPointer<QWindow> guard(window);
    Move(guard, local, modifiers);
    for (int i = 1; i < clicks; ++i) { // the first presses of a double click, in its time
        Press(guard, local, button, modifiers);
        // Does what Release does, without its jump in time, so the following press still counts as
        // the second of a double click. With clicks 2 the order is move, press, release, press,
        // release.
        Held_ &= ~Qt::MouseButtons(button);
        Send(guard, local, button, QEvent::MouseButtonRelease, modifiers);
    }
    Press(guard, local, button, modifiers);
    Release(guard, local, button, modifiers);
}

// --- TScriptDriver ---

TScriptDriver::TScriptDriver(QString scriptName, std::vector<TStep> steps, TSources sources)
    : ScriptName_(std::move(scriptName)), Steps_(std::move(steps)), Sources_(std::move(sources))
{
    // One-shot, so no step runs unless Advance, or Run at the start, has armed the timer again.
    Timer_.setSingleShot(true);
    connect(&Timer_, &QTimer::timeout, this, &TScriptDriver::Advance);
}

int TScriptDriver::Run()
{
    // Fires only once the event loop below is running, so even the first step runs inside it.
    Timer_.start(0);
    QApplication::exec();
    if (!Done_) { // the application quit under the script
        Final_ = Report();
        Done_ = true;
        // Next_ counts the steps started, so a quit after the last one has begun is no failure.
        if (Next_ < Steps_.size()) {
            std::fprintf(stderr, "%s: the host application quit before the script ended\n",
                         qPrintable(ScriptName_));
            Code_ = ScriptTargetFailed;
        }
    }
    return Code_;
}

// Several kinds share an action, which tells them apart by the step's Kind. Advance calls the
// result untested, so a new kind needs an entry here.
TScriptDriver::TAction TScriptDriver::ActionOf(TStepKind kind)
{
    using K = TStepKind;
    using D = TScriptDriver;
    static const std::pair<TStepKind, TAction> Actions[] = {
        {K::Open, &D::Open},
        {K::Click, &D::Click},
        {K::DblClick, &D::Click},
        {K::Check, &D::Check},
        {K::Uncheck, &D::Check},
        {K::Drag, &D::Drag},
        {K::Key, &D::Key},
        {K::Type, &D::Type},
        {K::Wheel, &D::Wheel},
        {K::Wait, &D::Wait},
        {K::WaitTimer, &D::WaitTimer},
        {K::Expect, &D::Expect},
        {K::ExpectFinal, &D::Later},
        {K::Report, &D::WriteReport},
        {K::Snapshot, &D::Snapshot},
        {K::Close, &D::Close},
        {K::HostSelect, &D::HostSelect},
        {K::HostActivate, &D::HostActivate},
    };
    for (const auto& [k, action] : Actions)
        if (k == kind)
            return action;
    return nullptr;
}

// True while the running step is still busy (it has not opened a modal window that the next
// steps are meant for) or the last finished step's wait has not ended.
bool TScriptDriver::WaitingForStep()
{
    // First the wait left by the last finished step. The condition is asked before the time, so
    // one that comes true late still passes if no poll found it overdue.
    if (Pending_.Until) {
        if (!Pending_.Until()) {
            if (PendingSince_.elapsed() <= Pending_.TimeoutMs)
                return true;
            // Uses PendingLine_, as the step that set up the wait has already left Frames_.
            Fail(PendingLine_, ScriptExpectFailed,
                 QString("expected %1 within %2 ms").arg(Pending_.Waiting).arg(Pending_.TimeoutMs));
            return true;
        }
        Pending_ = {};
    }
    if (Frames_.empty())
        return false;
    // Only the innermost running step counts. If it opened a modal window, the next steps may act
    // there; a modal window that was there before it started does not release them. Once the new
    // window has closed, the script waits until the step returns.
    const TFrame& running = Frames_.back();
    QWidget* modal = QApplication::activeModalWidget();
    if (modal &&
        std::find(running.Modals.begin(), running.Modals.end(), modal) == running.Modals.end())
        return false;
    if (running.Started.elapsed() > StepTimeoutMs)
        Fail(Steps_[running.Index].Line, ScriptTargetFailed,
             QString("the step did not end within %1 ms").arg(StepTimeoutMs));
    return true;
}

void TScriptDriver::Advance()
{
    if (Done_)
        return;
    if (WaitingForStep()) {
        // WaitingForStep may have failed the script, and then the timer must stay stopped.
        if (!Done_)
            Timer_.start(PollMs);
        return;
    }
    if (Next_ == Steps_.size()) {
        Finish(ScriptDone);
        return;
    }
    // Counted before the step runs, so that a nested Advance takes the step after it and not the
    // same one again.
    const std::size_t index = Next_++;
    const TStep& step = Steps_[index];
    TFrame frame{index, {}, {}};
    // Remembers the modal windows already open, so that WaitingForStep can recognise one this step
    // opens.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isModal() && w->isVisible())
            frame.Modals.emplace_back(w);
    frame.Started.start();
    Frames_.push_back(std::move(frame));
    // Comes back while the step runs: if it waits in a modal window, the next steps go on.
    Timer_.start(PollMs);
    TAfter after;
    try {
        after = (this->*ActionOf(step.Kind))(step);
    } catch (const TStepFailure& failure) {
        Frames_.pop_back();
        Fail(step.Line, failure.Code, failure.Message);
        return;
    } catch (const std::exception& e) { // nothing may escape into the event loop
        Frames_.pop_back();
        Fail(step.Line, ScriptTargetFailed, QString("the step failed: ") + e.what());
        return;
    }
    Frames_.pop_back();
    // Example: step 3 opens a dialog and blocks, and steps 4 and 5 run and close it. When step 3
    // returns, Next_ is past 4, so its own wait is dropped; setting it would overwrite the wait of
    // step 5 and restart the timer.
    if (Done_ || index + 1 != Next_) // later steps ran meanwhile and go on by themselves
        return;
    Pending_ = after;
    PendingLine_ = step.Line;
    PendingSince_.start();
    // Replaces the poll started before the step, so the next Advance comes after the step's delay.
    Timer_.start(after.DelayMs);
}

void TScriptDriver::Fail(int line, int code, const QString& message)
{
    std::fprintf(stderr, "%s:%d: %s\n", qPrintable(ScriptName_), line, qPrintable(message));
    Finish(code);
}

void TScriptDriver::Finish(int code)
{
    // The first outcome stands: a step still unwinding from a nested loop cannot change the code.
    if (Done_)
        return;
    Done_ = true;
    Code_ = code;
    Timer_.stop();
    // Taken before the loops end, while the windows are still there to be described.
    Final_ = Report();
    // Ends every event loop, also those of modal windows the script left open.
    QCoreApplication::exit(code);
}

nlohmann::json TScriptDriver::SettingsJson() const
{
    QFile file(Sources_.SettingsFile);
    if (Sources_.SettingsFile.isEmpty() || !file.open(QIODevice::ReadOnly))
        return nullptr;
    // The file's whole text as one JSON string, not parsed. Latin-1 maps each byte to one
    // character, so any content becomes valid UTF-8, which dumping the report requires: byte E9
    // turns into é.
    return QString::fromLatin1(file.readAll()).toStdString();
}

// Takes the windows part from the caller, so that Expect can use one and the same state for the
// report and for looking up addresses.
nlohmann::json TScriptDriver::ReportWith(const nlohmann::json& windows) const
{
    nlohmann::json report = nlohmann::json::object();
    if (Sources_.HostState)
        report["host"] = Sources_.HostState();
    report["windows"] = windows;
    report["settings"] = SettingsJson();
    return report;
}

nlohmann::json TScriptDriver::Report() const
{
    return ReportWith(WindowsState().Json);
}

nlohmann::json TScriptDriver::FinalReport() const
{
    // Uses the report kept at the end of the script when there is one. The settings are read
    // again, so that what was written to the file since then is included.
    nlohmann::json report = Final_.is_object() ? Final_ : Report();
    report["settings"] = SettingsJson();
    if (Sources_.HostCounters)
        report["after_unload"] = Sources_.HostCounters();
    return report;
}

// --- Steps ---

void TScriptDriver::ClickPart(const TAddress& target, const TPart& part, Qt::MouseButton button,
                              Qt::KeyboardModifiers modifiers, int clicks)
{
    QWidget* w = Actionable(target);
    const QPoint point = PointOf(w, part, target);
    // Events go to the native window, so the point is converted from the control's coordinates to
    // the window's.
    Pointer_.Click(ExposedWindow(w, target), w->mapTo(w->window(), point), button, modifiers,
                   clicks);
}

TScriptDriver::TAfter TScriptDriver::Open(const TStep& s)
{
    // "open 3" clicks the control at HostWindow/Extension3.
    ClickPart(HostAddress(QString("Extension%1").arg(s.Number)), {}, Qt::LeftButton, {}, 1);
    return {};
}

TScriptDriver::TAfter TScriptDriver::Click(const TStep& s)
{
    ClickPart(s.Target, s.Part, s.Button, s.Modifiers, s.Kind == TStepKind::DblClick ? 2 : 1);
    return {};
}

// Clicks the row, and presses Space when the click did not already set its box as wanted.
TScriptDriver::TAfter TScriptDriver::Check(const TStep& s)
{
    QWidget* w = Actionable(s.Target);
    const int row = IndexOf(w, "Items", s.Text, s.Target);
    const bool wanted = s.Kind == TStepKind::Check;
    // A box that is already as wanted is left alone; a click could toggle it.
    if (CheckedAt(w, row, s.Target) == wanted)
        return {};
    TPart part;
    part.Kind = TPart::TKind::Item;
    part.A = row;
    ClickPart(s.Target, part, Qt::LeftButton, {}, 1);
    if (CheckedAt(w, row, s.Target) != wanted) {
        Focus(w, s.Target);
        QTest::keyClick(ExposedWindow(w, s.Target), Qt::Key_Space);
    }
    if (CheckedAt(w, row, s.Target) != wanted)
        Refuse(QString("the box of \"%1\" in %2 did not change").arg(s.Text, Quoted(s.Target)));
    return {};
}

// Press on the source, hold, move in steps to the target and release there. Every event goes
// to the source's window, which has the pointer while a button is held.
TScriptDriver::TAfter TScriptDriver::Drag(const TStep& s)
{
    QWidget* source = Actionable(s.Target);
    const QPoint from = PointOf(source, s.Part, s.Target);
    // Both ends are resolved and checked before the press, so a bad target fails the step before
    // any button is down.
    QWidget* target = Actionable(s.Target2);
    const QPoint to = PointOf(target, s.Part2, s.Target2);
    QPointer<QWindow> window = ExposedWindow(source, s.Target);
    const QPoint start = source->mapTo(source->window(), from);
    // Goes through screen coordinates, as the target may be in another window; the end may then
    // lie outside the source's window.
    const QPoint end = window->mapFromGlobal(target->mapToGlobal(to));
    Pointer_.Move(window, start, s.Modifiers);
    Pointer_.Press(window, start, s.Button, s.Modifiers);
    if (s.Number > 0)
        QTest::qWait(s.Number);
    // Multiplies before dividing, so the last move lands exactly on the end. From (10,10) to
    // (90,50) the first move goes to (20,15), the eighth to (90,50).
    for (int i = 1; i <= DragMoves && window; ++i)
        Pointer_.Move(window, start + (end - start) * i / DragMoves, s.Modifiers);
    if (!window)
        Refuse("the window of " + Quoted(s.Target) + " went away during the drag");
    Pointer_.Release(window, end, s.Button, s.Modifiers);
    return {};
}

TScriptDriver::TAfter TScriptDriver::Key(const TStep& s)
{
    QWidget* w = Actionable(s.Target);
    Focus(w, s.Target);
    // For this step Number holds the key code.
    QTest::keyClick(ExposedWindow(w, s.Target), static_cast<Qt::Key>(s.Number), s.Modifiers);
    return {};
}

TScriptDriver::TAfter TScriptDriver::Type(const TStep& s)
{
    QWidget* w = Actionable(s.Target);
    Focus(w, s.Target);
    QPointer<QWindow> window = ExposedWindow(w, s.Target);
    for (const QChar c : s.Text) {
        if (!window)
            Refuse("the window of " + Quoted(s.Target) + " went away while typing");
        // Letters' key codes are their capitals' code points.
        QTest::sendKeyEvent(QTest::Click, window, static_cast<Qt::Key>(c.toUpper().unicode()),
                            QString(c), Qt::NoModifier);
    }
    return {};
}

TScriptDriver::TAfter TScriptDriver::Wheel(const TStep& s)
{
    QWidget* w = Actionable(s.Target);
    const QPoint point = w->mapTo(w->window(), PointOf(w, s.Part, s.Target));
    QPointer<QWindow> window = ExposedWindow(w, s.Target);
    Pointer_.Move(window, point, s.Modifiers);
    // 120 is Qt's angle delta for one notch of a usual wheel. Number -3 sends three events of -120
    // and not one of -360, as a real wheel would.
    const int notch = s.Number > 0 ? 120 : -120;
    for (int i = 0; i < std::abs(s.Number) && window; ++i) {
        QWheelEvent wheel(point, window->mapToGlobal(point), QPoint(), QPoint(0, notch),
                          Pointer_.Held(), s.Modifiers, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window, &wheel);
        QCoreApplication::processEvents();
    }
    return {};
}

TScriptDriver::TAfter TScriptDriver::Wait(const TStep& s)
{
    // Only a delay: Advance starts its timer with it, so the event loop keeps running and the
    // application goes on working meanwhile.
    return {s.Number, {}, 0, {}};
}

TScriptDriver::TAfter TScriptDriver::WaitTimer(const TStep& s)
{
    // Held weakly, because the condition is polled after this step has returned and the timer may
    // be destroyed by then.
    QPointer<QObject> timer = Existing(s.Target);
    // An Enabled property decides when there is one; otherwise the object must be a QTimer, and
    // its active state counts. A timer that is already stopped ends the wait at the next Advance.
    const bool hasEnabled = timer->property("Enabled").isValid();
    if (!hasEnabled && !qobject_cast<QTimer*>(timer))
        Refuse(Quoted(s.Target) + " is not a timer");
    const auto stopped = [timer, hasEnabled] {
        if (!timer)
            return true; // a destroyed timer runs no more
        return hasEnabled ? !timer->property("Enabled").toBool()
                          : !qobject_cast<QTimer*>(timer)->isActive();
    };
    return {0, stopped, s.Number, Quoted(s.Target) + " to stop"};
}

TScriptDriver::TAfter TScriptDriver::Expect(const TStep& s)
{
    // Taken once, so the keys used to resolve an address belong to the very report that is
    // compared.
    const TWindowsState windows = WindowsState();
    const QString failure = Mismatch(s, ReportWith(windows.Json), windows);
    if (!failure.isEmpty())
        throw TStepFailure{ScriptExpectFailed, failure};
    return {};
}

// Nothing to do while the script runs; CheckFinal goes through these steps afterwards.
TScriptDriver::TAfter TScriptDriver::Later(const TStep&)
{
    return {};
}

bool TScriptDriver::CheckFinal(const nlohmann::json& finalReport) const
{
    bool ok = true;
    // Goes on after a failure, so each unmet expectation gets its own message. The windows state
    // passed is empty, so window keys must be written as they stand in the report.
    for (const TStep& s : Steps_) {
        if (s.Kind != TStepKind::ExpectFinal)
            continue;
        const QString failure = Mismatch(s, finalReport, {});
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s:%d: %s\n", qPrintable(ScriptName_), s.Line,
                         qPrintable(failure));
            ok = false;
        }
    }
    return ok;
}

TScriptDriver::TAfter TScriptDriver::WriteReport(const TStep& s)
{
    if (!WriteReportFile(s.Text, Report()))
        throw TStepFailure{ScriptFileFailed, s.Text + ": cannot write the report"};
    return {};
}

TScriptDriver::TAfter TScriptDriver::Snapshot(const TStep& s)
{
    // Being visible is enough: a disabled control or one behind a modal window can be captured
    // too.
    QWidget* w = ExistingWidget(s.Target);
    if (!w->isVisible())
        Refuse(Quoted(s.Target) + " is hidden");
    if (!w->grab().save(s.Text, "PNG"))
        throw TStepFailure{ScriptFileFailed, s.Text + ": cannot write the snapshot"};
    return {};
}

// The window system's close request, as the window's close button sends it.
TScriptDriver::TAfter TScriptDriver::Close(const TStep& s)
{
    // Only the window matters here, so the control itself may be disabled or hidden. The step does
    // not check that the window has closed; a window may refuse the request.
    QWidget* w = ExistingWidget(s.Target);
    if (!w->window()->isVisible())
        Refuse(Quoted(s.Target) + " is hidden");
    if (QWidget* modal = BlockingModal(w))
        Refuse(Quoted(s.Target) + " is blocked by the modal window '" + modal->objectName() + "'");
    ExposedWindow(w, s.Target)->close();
    return {};
}

TScriptDriver::TAfter TScriptDriver::HostSelect(const TStep& s)
{
    const TAddress tree = HostAddress("SceneTree");
    TPart part;
    part.Kind = TPart::TKind::Node;
    part.Path = s.Texts;
    // A single text is searched for at any depth, so "Lamp" may become the path Room, Lamp. Two or
    // more texts are taken as the full path from the root.
    if (s.Texts.size() == 1) {
        // FindNode appends to the path, so the text copied above must go first.
        part.Path.clear();
        if (!FindNode(ExistingWidget(tree)->property("Nodes").toList(), s.Texts.front(), part.Path))
            Refuse("no object \"" + s.Texts.front() + "\" in the host's scene");
    }
    ClickPart(tree, part, Qt::LeftButton, {}, 1);
    return {};
}

TScriptDriver::TAfter TScriptDriver::HostActivate(const TStep& s)
{
    TPart part;
    part.Kind = TPart::TKind::Item;
    part.Text = s.Texts.front();
    // Two clicks make the double click that activates the item, found by its text in Items.
    ClickPart(HostAddress("MaterialList"), part, Qt::LeftButton, {}, 2);
    return {};
}
