// The application's windows as the driver sees them: named objects found by address, and the
// published state of every named window and control as JSON.
#pragma once

#include "Script.h"

#include <QVariant>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

class QObject;
class QWidget;

// The parentless windows in a stable order: by name, then in the order they were created.
std::vector<QWidget*> TopLevelWindows();

// The one object the address names, or null with *problem saying why (none, or several: the
// address then needs [n] or {Property=Value}).
QObject* FindObject(const TAddress& address, QString* problem);

// A property value as JSON: numbers, booleans and texts as such, lists and maps recursively,
// rectangles, sizes and points as objects, colours as "#rrggbb"; null for a value it cannot
// show.
nlohmann::json VariantJson(const QVariant& value);

// The properties our own classes declare: those of every class in the object's meta-object
// chain below the first Qt class. Enumerations by their key.
nlohmann::json PublishedProperties(const QObject* object);

// Every named window and control (and other named objects, such as timers), keyed by the path
// of names from its window ("TsxMainForm/PanelSurfaceTool/SurfaceToolForm/TreeView"; a name
// that occurs more than once under the same object gets [n], counting from 1). Widgets give
// class, visible, enabled and geometry (windows on the screen, controls in their window), then
// their published properties. Qt's own helper objects (names starting "qt_") are left out.
struct TWindowsState {
    nlohmann::json Json = nlohmann::json::object();
    std::map<const QObject*, std::string> Keys;
};
TWindowsState WindowsState();
