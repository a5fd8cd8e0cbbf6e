// The script language of the host application's driver: one user action a line.
//
// A line is a step keyword and its arguments, separated by blanks; an argument with blanks or
// quotes is written in double quotes (\" and \\ inside). '#' outside quotes starts a comment.
// Controls are addressed by object-name paths (TAddress). See README "The script driver".
#pragma once

#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

// One segment of a control address: a name, and optionally the n-th (1-based) of that name or
// the one whose property has a value.
struct TAddressSegment {
    QString Name;
    int Nth = 0; // 0: the name alone (it must be unique)
    QString Property;
    QString Value;
};

// "TsxMainForm/PageControl", "LibViewForm[2]/Grid", "LibViewForm{LibraryPath=/x/y}": each
// segment names an object below the one before it, at any depth; the first one anywhere.
struct TAddress {
    std::vector<TAddressSegment> Segments;
    QString Text; // as written
};

// Parses an address; false with *error set when it is malformed.
bool ParseAddress(const QString& text, TAddress& address, QString* error);

// Where on a control a pointer step acts: the centre, a point of the control, or the centre of
// a part from the control's geometry queries (CellRect, ItemRect, NodeRect, TabRect, PanelRect).
struct TPart {
    enum class TKind { Centre, Point, Cell, Item, Node, Tab, Panel };
    TKind Kind = TKind::Centre;
    int A = 0;        // x, column, item, tab or panel index
    int B = 0;        // y, row
    QString Text;     // item or tab by its text (Items, Tabs), when not by index
    QStringList Path; // node: texts from the root
    QString Describe() const;
};

enum class TStepKind {
    Open,        // open [N]: the host's left click on the N-th module's button
    Click,       // click TARGET [PART] [BUTTON] [MODIFIERS]
    DblClick,    // dblclick TARGET [PART] [BUTTON] [MODIFIERS]
    Check,       // check TARGET "row caption"
    Uncheck,     // uncheck TARGET "row caption"
    Drag,        // drag SOURCE [PART] to TARGET [PART] [hold MS] [BUTTON] [MODIFIERS]
    Key,         // key TARGET KEY   (e.g. Down, Shift+Down, Space, Return, Esc, F5, Ctrl+A)
    Type,        // type TARGET "text"
    Wheel,       // wheel TARGET [PART] up|down [NOTCHES] [MODIFIERS]
    Wait,        // wait MS
    WaitTimer,   // wait-timer TIMER [TIMEOUT_MS]
    Expect,      // expect PATH == JSON, expect PATH != JSON, expect PATH contains JSON
    ExpectFinal, // expect-final PATH == JSON: checked in the final report, after unloading
    Report,      // report FILE.json
    Snapshot,    // snapshot TARGET FILE.png
    Close,       // close TARGET: the window system's close request to TARGET's window
    HostSelect,  // host select "object" ["child" ...]
    HostActivate // host activate-material "material"
};

// How an expectation compares: equal, not equal, or (contains) a text holding the expected
// text or an array holding the expected value.
enum class TCompare { Equal, NotEqual, Contains };

struct TStep {
    int Line = 0;
    TStepKind Kind = TStepKind::Wait;
    TAddress Target;
    TPart Part;
    TAddress Target2; // drag: where to
    TPart Part2;
    Qt::MouseButton Button = Qt::LeftButton;
    Qt::KeyboardModifiers Modifiers;
    int Number = 0;    // open: module; wait, hold, time-out: ms; wheel: notches (signed)
    QString Text;      // key, typed text, file, row caption; expect: the value as JSON
    QStringList Texts; // host select: object path; host activate-material: the name;
                       // expect: the report path
    TCompare Compare = TCompare::Equal; // expect
};

struct TScriptError {
    int Line = 0;
    QString Message;
};

// Parses a whole script. On an error, returns false with the first error's line and message.
bool ParseScript(const QString& text, std::vector<TStep>& steps, TScriptError* error);

// A path into the report: keys and array indexes, e.g. host.active.Name, host.scene[0].Name,
// windows["TsxMainForm/PageControl"].TabIndex. Each element is a key or an index.
struct TReportPathElement {
    QString Key;
    int Index = -1; // >= 0: an array index
};
bool ParseReportPath(const QString& text, std::vector<TReportPathElement>& path, QString* error);
