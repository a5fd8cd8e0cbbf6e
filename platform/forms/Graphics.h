// System colours and the toolkit's 3D edges, in one place for every window.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;

enum class TSysColor {
    BtnFace,
    BtnShadow,
    BtnHighlight,
    BtnText,
    DkShadow3D,
    Light3D,
    Highlight,
    HighlightText,
    Window,
    WindowText,
    GrayText,
    InfoBk,
    InfoText,
    AppWorkSpace,
};

QColor SysColor(TSysColor color);

// The edges DrawEdge draws: a ring or two of light and dark lines, as the system draws them.
enum class TEdge {
    RaisedInner, // one ring: highlight over shadow (a flat button under the mouse)
    SunkenOuter, // one ring: shadow over highlight (a flat button pressed)
    Raised,      // two rings (a panel or button standing out)
    Sunken,      // two rings (a field set into the surface)
    Etched,      // a groove (tool bar edges, bevels)
};

enum TEdgeSide : unsigned { esLeft = 1, esTop = 2, esRight = 4, esBottom = 8, esAll = 15 };

// Draws edge inside rect on the given sides; returns the rectangle left inside the edge.
QRect DrawEdge(QPainter& painter, const QRect& rect, TEdge edge, unsigned sides = esAll);

// One ring of width lines: top and left in topLeft, bottom and right in bottomRight. Returns
// the rectangle left inside.
QRect Frame3D(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight, int width = 1);
