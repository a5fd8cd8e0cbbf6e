/*
 * Resolves script addresses to live objects and turns the same object trees into JSON. Both paths
 * start from the sorted parentless windows and walk QObject children, so dialogs with a parent are
 * reached through that parent. The address search matches raw object names in every descendant,
 * while the JSON walk passes through unnamed objects, layouts and Qt helpers and lists only what
 * is named beneath them. Nothing is cached: each call reads the widgets as they are at that
 * moment.
 */
#include "UiTree.h"

#include <QApplication>
#include <QColor>
#include <QLayout>
#include <QMetaProperty>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// A capital must follow the Q, so "QWidget" counts as Qt's and "Query" does not.
// PublishedProperties ends its walk up the class chain on this test.
bool IsQtClass(const char* className)
{
    return className[0] == 'Q' && className[1] >= 'A' && className[1] <= 'Z';
}

// Names Qt gives the helper objects inside its own widgets.
bool IsQtHelperName(const QString& name)
{
    return name.startsWith("qt_") || name.startsWith("qtooltip") || name == "ScrollLeftButton" ||
           name == "ScrollRightButton";
}

// Layouts are the widgets' machinery, not controls.
bool Named(const QObject* o)
{
    return !o->objectName().isEmpty() && !IsQtHelperName(o->objectName()) &&
           !qobject_cast<const QLayout*>(o);
}

// Position of the window's native window in creation order; windows not yet created last.
qsizetype CreationIndex(const QWidget* w)
{
    // With three native windows the oldest gets 0 and the newest 2. A widget without a handle gets
    // 3, which sorts it behind them.
    const QWindowList all = QGuiApplication::allWindows(); // newest first
    const qsizetype i = w->windowHandle() ? all.indexOf(w->windowHandle()) : -1;
    return i < 0 ? all.size() : all.size() - 1 - i;
}

// The object and every object below it, in tree order.
std::vector<QObject*> SelfAndDescendants(QObject* root)
{
    // The root must stay first, because FindObject drops the first element to search strictly
    // below an object.
    std::vector<QObject*> all{root};
    for (QObject* o : root->findChildren<QObject*>())
        all.push_back(o);
    return all;
}

bool Matches(const QObject* o, const TAddressSegment& s)
{
    if (o->objectName() != s.Name)
        return false;
    if (s.Property.isEmpty())
        return true;
    // The value is compared as text, so a boolean property matches "true" or "false". An object
    // that lacks the property has an invalid variant and never matches.
    const QVariant v = o->property(s.Property.toUtf8().constData());
    return v.isValid() && v.toString() == s.Value;
}

// Keeps the order in which FindObject applies the parts: the property filters first, then [n]
// picks among what is left.
QString SegmentText(const TAddressSegment& s)
{
    QString text = s.Name;
    if (!s.Property.isEmpty())
        text += '{' + s.Property + '=' + s.Value + '}';
    if (s.Nth > 0)
        text += QString("[%1]").arg(s.Nth);
    return text;
}

nlohmann::json RectJson(const QRect& r)
{
    return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}};
}

std::string Utf8(const QString& s)
{
    return s.toStdString();
}

// The named objects whose nearest named ancestor is root (root itself not counted).
void NamedBelow(const QObject* root, std::vector<QObject*>& out)
{
    // The descent stops at a named child. AddNamed later continues from that child, with the
    // child's key as the prefix, so no object is listed twice.
    for (QObject* child : root->children()) {
        if (Named(child))
            out.push_back(child);
        else
            NamedBelow(child, out);
    }
}

nlohmann::json Entry(const QObject* o)
{
    nlohmann::json entry{{"class", o->metaObject()->className()}};
    if (const auto* w = qobject_cast<const QWidget*>(o)) {
        entry["visible"] = w->isVisible();
        entry["enabled"] = w->isEnabled();
        // A control's own geometry is relative to its direct parent, so its origin is mapped to
        // the window instead. A dialog with a parent is itself a window and keeps its screen
        // geometry, though its key lies under the parent's.
        const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        entry["geometry"] = RectJson(w->isWindow() ? w->geometry() : inWindow);
    }
    // Merged last, so a published property named like one of the fields above replaces it.
    entry.update(PublishedProperties(o));
    return entry;
}

// Adds the objects with their keys (under prefix), then what is below each of them.
void AddNamed(const std::vector<QObject*>& objects, const std::string& prefix, TWindowsState& state)
{
    // Names are counted before any key is built, so that the first of several already gets its
    // number: A, B, A become A[1], B, A[2].
    std::map<QString, int> count, seen;
    for (const QObject* o : objects)
        ++count[o->objectName()];
    for (QObject* o : objects) {
        const QString name = o->objectName();
        std::string key = prefix + Utf8(name);
        if (count[name] > 1)
            key += "[" + std::to_string(++seen[name]) + "]";
        state.Json[key] = Entry(o);
        // The map holds plain pointers, so an entry is of use only while its object lives.
        state.Keys[o] = key;
        std::vector<QObject*> below;
        NamedBelow(o, below);
        AddNamed(below, key + "/", state);
    }
}

} // namespace

std::vector<QWidget*> TopLevelWindows()
{
    std::vector<QWidget*> windows;
    // A parented dialog is also in Qt's top-level list. Taking it here as well would put it in
    // FindObject's scope twice and make its name ambiguous.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!w->parentWidget())
            windows.push_back(w);
    std::sort(windows.begin(), windows.end(), [](const QWidget* a, const QWidget* b) {
        if (a->objectName() != b->objectName())
            return a->objectName() < b->objectName();
        return CreationIndex(a) < CreationIndex(b);
    });
    return windows;
}

// Each segment may match at any depth below the previous one, so intermediate names can be left
// out as long as the match is unique. problem must not be null, since a failure writes to it
// unchecked.
QObject* FindObject(const TAddress& address, QString* problem)
{
    std::vector<QObject*> scope;
    for (QWidget* w : TopLevelWindows())
        for (QObject* o : SelfAndDescendants(w))
            scope.push_back(o);
    QString where = "any window";
    QObject* found = nullptr;
    for (const TAddressSegment& segment : address.Segments) {
        std::vector<QObject*> matches;
        std::copy_if(scope.begin(), scope.end(), std::back_inserter(matches),
                     [&](const QObject* o) { return Matches(o, segment); });
        if (segment.Nth > 0) {
            const auto nth = static_cast<std::size_t>(segment.Nth);
            // With three matches [3] takes index 2, while [4] leaves the list empty and is
            // reported as not found.
            matches = nth <= matches.size() ? std::vector<QObject*>{matches[nth - 1]}
                                            : std::vector<QObject*>{};
        }
        if (matches.size() != 1) {
            *problem = matches.empty()
                           ? QString("no '%1' in %2").arg(SegmentText(segment), where)
                           : QString("'%1' names %2 objects in %3; pick one with [n] or "
                                     "{Property=Value}")
                                 .arg(SegmentText(segment))
                                 .arg(matches.size())
                                 .arg(where);
            return nullptr;
        }
        found = matches.front();
        where = "'" + SegmentText(segment) + "'";
        scope = SelfAndDescendants(found);
        // Without this the object would match again when the next segment has the same name.
        scope.erase(scope.begin());
    }
    return found;
}

nlohmann::json VariantJson(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return nullptr;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    // Kept apart from the signed types so that values above the signed 64-bit range survive.
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double:
        return value.toDouble();
    case QMetaType::QString:
        return Utf8(value.toString());
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        nlohmann::json list = nlohmann::json::array();
        for (const QVariant& item : value.toList())
            list.push_back(VariantJson(item));
        return list;
    }
    case QMetaType::QVariantMap: {
        nlohmann::json map = nlohmann::json::object();
        const QVariantMap m = value.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            map[Utf8(it.key())] = VariantJson(it.value());
        return map;
    }
    case QMetaType::QRect:
        return RectJson(value.toRect());
    case QMetaType::QSize:
        return {{"width", value.toSize().width()}, {"height", value.toSize().height()}};
    case QMetaType::QPoint:
        return {{"x", value.toPoint().x()}, {"y", value.toPoint().y()}};
    case QMetaType::QColor:
        return Utf8(value.value<QColor>().name());
    default:
        // Other types with a text conversion, such as dates, are shown as that text.
        if (value.canConvert<QString>())
            return Utf8(value.toString());
        return nullptr;
    }
}

nlohmann::json PublishedProperties(const QObject* object)
{
    nlohmann::json properties = nlohmann::json::object();
    for (const QMetaObject* mo = object->metaObject(); mo && !IsQtClass(mo->className());
         mo = mo->superClass()) {
        // Starting at the class's own offset skips inherited properties, so those of the Qt base
        // never appear.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            const QVariant value = p.read(object);
            // A value without a matching key, such as a combination of flags, gives null here and
            // goes through VariantJson.
            const char* key = p.isEnumType() ? p.enumerator().valueToKey(value.toInt()) : nullptr;
            properties[p.name()] = key ? nlohmann::json(key) : VariantJson(value);
        }
    }
    return properties;
}

TWindowsState WindowsState()
{
    TWindowsState state;
    std::vector<QObject*> roots;
    for (QWidget* w : TopLevelWindows()) {
        if (Named(w))
            roots.push_back(w);
        else
            NamedBelow(w, roots);
    }
    // All roots go in one call, so equal names in different windows are numbered together, in the
    // sorted window order.
    AddNamed(roots, "", state);
    return state;
}
