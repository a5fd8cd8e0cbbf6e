/*
 * Paints three-dimensional frames as nested one-pixel rings and looks up the colours for them.
 * DrawEdge takes the colour pairs from a table, Frame3D repeats one pair given by the caller, and
 * both pass the rectangle each ring leaves to the next, so the result is the room left for
 * content. The colour and ring tables are indexed by enum value, so their order must follow the
 * enums in the header.
 */
#include "Graphics.h"

#include <QPainter>

#include <utility>
#include <vector>

namespace {

// The classic desktop scheme: what the windows were designed against.
const QColor SysColors[] = {
    {212, 208, 200}, // BtnFace
    {128, 128, 128}, // BtnShadow
    {255, 255, 255}, // BtnHighlight
    {0, 0, 0},       // BtnText
    {64, 64, 64},    // DkShadow3D
    {212, 208, 200}, // Light3D
    {10, 36, 106},   // Highlight
    {255, 255, 255}, // HighlightText
    {255, 255, 255}, // Window
    {0, 0, 0},       // WindowText
    {128, 128, 128}, // GrayText
    {255, 255, 225}, // InfoBk
    {0, 0, 0},       // InfoText
    {128, 128, 128}, // AppWorkSpace
};

using TRing = std::pair<TSysColor, TSysColor>; // top-left, bottom-right

// Rings of each edge from the outside in.
const std::vector<TRing>& EdgeRings(TEdge edge)
{
    static const std::vector<TRing> rings[] = {
        {{TSysColor::BtnHighlight, TSysColor::BtnShadow}},
        {{TSysColor::BtnShadow, TSysColor::BtnHighlight}},
        {{TSysColor::Light3D, TSysColor::DkShadow3D},
         {TSysColor::BtnHighlight, TSysColor::BtnShadow}},
        {{TSysColor::BtnShadow, TSysColor::BtnHighlight},
         {TSysColor::DkShadow3D, TSysColor::Light3D}},
        {{TSysColor::BtnShadow, TSysColor::BtnHighlight},
         {TSysColor::BtnHighlight, TSysColor::BtnShadow}},
    };
    return rings[static_cast<int>(edge)];
}

QRect DrawRing(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight,
               unsigned sides)
{
    // A one-pixel-wide rectangle comes out of a ring with width -1; this test makes the following
    // rings leave it alone.
    if (r.width() <= 0 || r.height() <= 0)
        return r;
    if (sides & esTop)
        p.fillRect(r.left(), r.top(), r.width(), 1, topLeft);
    if (sides & esLeft)
        p.fillRect(r.left(), r.top(), 1, r.height(), topLeft);
    // Bottom and right come after top and left, so the top-right and bottom-left corners take the
    // bottomRight colour when those sides are drawn.
    if (sides & esBottom)
        p.fillRect(r.left(), r.bottom(), r.width(), 1, bottomRight);
    if (sides & esRight)
        p.fillRect(r.right(), r.top(), 1, r.height(), bottomRight);
    // Only the drawn sides shrink: 10 x 10 with esTop | esBottom leaves 10 x 8.
    return r.adjusted((sides & esLeft) ? 1 : 0, (sides & esTop) ? 1 : 0, (sides & esRight) ? -1 : 0,
                      (sides & esBottom) ? -1 : 0);
}

} // namespace

QColor SysColor(TSysColor color)
{
    return SysColors[static_cast<int>(color)];
}

QRect DrawEdge(QPainter& painter, const QRect& rect, TEdge edge, unsigned sides)
{
    QRect r = rect;
    for (const TRing& ring : EdgeRings(edge))
        r = DrawRing(painter, r, SysColor(ring.first), SysColor(ring.second), sides);
    return r;
}

QRect Frame3D(QPainter& painter, const QRect& rect, const QColor& topLeft,
              const QColor& bottomRight, int width)
{
    QRect r = rect;
    for (int i = 0; i < width; ++i)
        r = DrawRing(painter, r, topLeft, bottomRight, esAll);
    return r;
}
