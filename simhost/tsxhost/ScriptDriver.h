// Plays a script of user actions against the application's windows, through the window
// system's input events, and reports the state of the host and of the windows as JSON.
//
// The steps run one after another from the event loop. A step that opens a modal window waits
// in that window's event loop; the following steps then run inside it, so that they can act in
// the modal window and close it.
#pragma once

#include "Script.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <nlohmann/json.hpp>

#include <functional>
#include <vector>

class QWidget;
class QWindow;

// How a run ends.
enum TScriptExit : int {
    ScriptDone = 0,
    ScriptFileFailed = 1,   // a report or snapshot could not be written
    ScriptExpectFailed = 3, // an expectation or a wait for a timer failed
    ScriptTargetFailed = 4, // a target is missing, hidden, disabled or blocked
    ScriptSyntaxFailed = 5, // the script cannot be read or parsed
};

// Mouse buttons held and event times, as a pointing device has them.
class TPointerDevice {
public:
    void Move(QWindow* window, QPoint local, Qt::KeyboardModifiers modifiers);
    void Press(QWindow* window, QPoint local, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers);
    void Release(QWindow* window, QPoint local, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers);
    // One click, or two within the double-click time (the second press is the double click).
    void Click(QWindow* window, QPoint local, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers, int clicks);
    Qt::MouseButtons Held() const { return Held_; }

private:
    void Send(QWindow* window, QPoint local, Qt::MouseButton button, int type,
              Qt::KeyboardModifiers modifiers);
    Qt::MouseButtons Held_;
    // Event time stamps, going on from one device to the next: Qt pairs a press with the one
    // before it into a double click by them.
    static inline int Time_ = 1000;
};

// Writes a report as indented JSON; false when the file cannot be written.
bool WriteReportFile(const QString& path, const nlohmann::json& report);

class TScriptDriver : public QObject {
    Q_OBJECT
public:
    // Where the report's host and settings parts come from.
    struct TSources {
        std::function<nlohmann::json()> HostState;    // the simulated host's state; none: no "host"
        std::function<nlohmann::json()> HostCounters; // for "after_unload"
        QString SettingsFile;                         // the module's settings file
    };

    TScriptDriver(QString scriptName, std::vector<TStep> steps, TSources sources);

    // Runs the steps in the application's event loop and returns how the run ended.
    int Run();
    // The report as things are now: host, windows, settings.
    nlohmann::json Report() const;
    // The report at the end of the run (host and windows as the last step left them), with the
    // settings file as it is now and the host's counters now as "after_unload" (call it after
    // the module has unloaded).
    nlohmann::json FinalReport() const;
    // Checks the expect-final steps against the final report; false after writing each
    // failure to standard error.
    bool CheckFinal(const nlohmann::json& finalReport) const;

private:
    // What the runner does after a step: go on after a delay, or once a condition holds.
    struct TAfter {
        int DelayMs = 0;
        std::function<bool()> Until;
        int TimeoutMs = 0;
        QString Waiting; // what Until waits for, for the message on a time-out
    };
    // A step that is running; later steps may run while it waits in a modal window.
    struct TFrame {
        std::size_t Index;
        std::vector<QPointer<QWidget>> Modals; // the modal windows when it started
        QElapsedTimer Started;
    };
    using TAction = TAfter (TScriptDriver::*)(const TStep&);

    void Advance();
    bool WaitingForStep();
    void Finish(int code);
    void Fail(int line, int code, const QString& message);

    TAfter Open(const TStep& s);
    TAfter Click(const TStep& s);
    TAfter Check(const TStep& s);
    TAfter Drag(const TStep& s);
    TAfter Key(const TStep& s);
    TAfter Type(const TStep& s);
    TAfter Wheel(const TStep& s);
    TAfter Wait(const TStep& s);
    TAfter WaitTimer(const TStep& s);
    TAfter Expect(const TStep& s);
    TAfter Later(const TStep& s);
    TAfter WriteReport(const TStep& s);
    TAfter Snapshot(const TStep& s);
    TAfter Close(const TStep& s);
    TAfter HostSelect(const TStep& s);
    TAfter HostActivate(const TStep& s);
    static TAction ActionOf(TStepKind kind);

    // Clicks the part of an actionable control.
    void ClickPart(const TAddress& target, const TPart& part, Qt::MouseButton button,
                   Qt::KeyboardModifiers modifiers, int clicks);
    nlohmann::json SettingsJson() const;
    nlohmann::json ReportWith(const nlohmann::json& windows) const;

    QString ScriptName_;
    std::vector<TStep> Steps_;
    TSources Sources_;
    std::size_t Next_ = 0; // the next step to start
    std::vector<TFrame> Frames_;
    TAfter Pending_; // the wait of the last step that finished
    int PendingLine_ = 0;
    QElapsedTimer PendingSince_;
    QTimer Timer_;
    TPointerDevice Pointer_;
    bool Done_ = false;
    int Code_ = ScriptDone;
    nlohmann::json Final_;
};
