// The main window's tool bar pictures, 16 x 16, drawn by our code. Index order is the picture
// index of the tool bar table: 0 explore, 1 material window, 6 zoom in, 7 zoom out, 8 zoom
// 100% / refresh, 12 edit tabs, 13 options; the others are kept for windows to come.
#include "SharedImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

using TDraw = TImageList::TDrawPicture;

// Shared outline colour. Many coordinates below end in .5 because a line one pixel wide centred at
// 1.5 covers exactly the pixel from 1 to 2.
const QColor Ink(32, 32, 48);

// Leaves its pen and brush set in the painter, so a caller that draws on must set its own or wrap
// the call in save and restore.
void Folder(QPainter& p, QColor fill)
{
    p.setPen(Ink);
    p.setBrush(fill);
    QPainterPath path;
    path.moveTo(1.5, 4.5);
    path.lineTo(6.5, 4.5);
    path.lineTo(7.5, 5.5);
    path.lineTo(14.5, 5.5);
    path.lineTo(14.5, 13.5);
    path.lineTo(1.5, 13.5);
    path.closeSubpath();
    p.drawPath(path);
}

void Explore(QPainter& p)
{
    // A folder beside a tree's branch lines.
    p.setPen(Ink);
    p.drawLine(QPointF(2.5, 1.5), QPointF(2.5, 9.5));
    p.drawLine(QPointF(2.5, 9.5), QPointF(5.5, 9.5));
    p.drawLine(QPointF(2.5, 4.5), QPointF(5.5, 4.5));
    // The shift comes before the scale, so it counts in whole picture pixels. The folder's corner
    // (1.5, 4.5) lands at 4 + 1.125 = 5.125 and 2 + 3.375 = 5.375, to the right of the trunk line.
    p.save();
    p.translate(4, 2);
    p.scale(0.75, 0.75);
    Folder(p, QColor(240, 200, 80));
    p.restore();
    // Drawn last, so that it covers the top end of the trunk; fillRect uses neither pen nor brush
    // and leaves no outline.
    p.fillRect(QRect(1, 0, 3, 3), QColor(240, 200, 80));
}

void Sphere(QPainter& p)
{
    // The gradient's centre lies up and left of the circle's centre (8, 8), which puts the
    // highlight there and the dark edge at the lower right.
    QRadialGradient g(QPointF(6, 5), 9);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.35, QColor(70, 150, 230));
    g.setColorAt(1, QColor(10, 30, 80));
    p.setPen(QPen(Ink, 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
}

void OpenFolder(QPainter& p)
{
    Folder(p, QColor(250, 220, 120));
}

void Disk(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(60, 80, 160));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.fillRect(QRect(4, 2, 8, 5), Qt::white);
    p.fillRect(QRect(5, 10, 6, 4), QColor(180, 180, 190));
}

void Picture(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(150, 200, 250));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setBrush(QColor(60, 150, 60));
    p.drawPolygon(QPolygonF(
        {QPointF(2, 13), QPointF(7, 7), QPointF(10, 10), QPointF(14, 6), QPointF(14, 13)}));
    p.setBrush(QColor(250, 220, 60));
    // Without the pen the small disc gets no dark outline, which would swallow most of its three
    // pixels.
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(4, 4, 3, 3));
}

void Swatches(QPainter& p)
{
    const QColor colours[] = {{200, 60, 50}, {60, 160, 70}, {50, 90, 200}, {230, 180, 40}};
    for (int i = 0; i < 4; ++i) {
        p.setPen(Ink);
        p.setBrush(colours[i]);
        // The remainder gives the column and the quotient the row: i = 1 starts at (8.5, 1.5), i =
        // 2 at (1.5, 8.5).
        p.drawRect(QRectF(1.5 + 7 * (i % 2), 1.5 + 7 * (i / 2), 6, 6));
    }
}

void Lens(QPainter& p)
{
    // The handle goes first, so that the glass covers its inner end. The pen set after it stays in
    // the painter, and the zoom pictures draw their signs with it.
    p.setPen(QPen(Ink, 2));
    p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(225, 240, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
}

void ZoomIn(QPainter& p)
{
    Lens(p);
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
    p.drawLine(QPointF(6.5, 4), QPointF(6.5, 9));
}

void ZoomOut(QPainter& p)
{
    Lens(p);
    p.drawLine(QPointF(4, 6.5), QPointF(9, 6.5));
}

void Zoom100(QPainter& p)
{
    Lens(p);
    p.drawLine(QPointF(5.5, 4), QPointF(5.5, 9));
    p.drawLine(QPointF(7.5, 4), QPointF(7.5, 9));
}

void Bucket(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(190, 190, 200));
    p.drawPolygon(QPolygonF({QPointF(3, 6), QPointF(8, 1), QPointF(13, 6), QPointF(8, 11)}));
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QRectF(11, 9, 4, 5));
}

void Trash(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(3.5, 4.5, 9, 10));
    p.drawLine(QPointF(2, 3.5), QPointF(14, 3.5));
    for (const double x : {6.5, 8.5, 10.5})
        p.drawLine(QPointF(x, 6), QPointF(x, 13));
}

void Arrows(QPainter& p)
{
    p.setPen(QPen(QColor(30, 120, 40), 2));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock. The arc
    // runs from 30 to 300 degrees and leaves a gap at the right; the head sits at its 30 degree
    // end.
    p.drawArc(QRectF(3, 3, 10, 10), 30 * 16, 270 * 16);
    p.setBrush(QColor(30, 120, 40));
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({QPointF(10, 1), QPointF(14, 5), QPointF(9, 6)}));
}

void EditTabs(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(240, 240, 240));
    p.drawRect(QRectF(1.5, 5.5, 13, 9));
    // Both tabs end at y = 2.5 + 3 = 5.5, the page's top edge, so the outlines meet in one line.
    p.drawRect(QRectF(1.5, 2.5, 5, 3));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(6.5, 2.5, 5, 3));
    p.setPen(QPen(QColor(200, 80, 20), 2));
    p.drawLine(QPointF(6, 13), QPointF(12, 7));
}

void Options(QPainter& p)
{
    // A knob: a dial with its pointer and the scale's ticks.
    p.setPen(Ink);
    p.setBrush(QColor(180, 180, 190));
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
    p.drawLine(QPointF(8, 8), QPointF(5, 5));
    for (const QPointF tick : {QPointF(1, 8), QPointF(8, 1), QPointF(15, 8), QPointF(2.5, 13.5),
                               QPointF(13.5, 13.5), QPointF(2.5, 2.5), QPointF(13.5, 2.5)})
        p.drawPoint(tick);
}

// ButtonRows in TsxMain.cpp names these by position, so a new picture belongs at the end; one
// inserted earlier would shift the later ones without a compile error.
const TDraw Pictures[] = {
    Explore, Sphere,  OpenFolder, Disk,  Picture, Swatches, ZoomIn,
    ZoomOut, Zoom100, Bucket,     Trash, Arrows,  EditTabs, Options,
};

} // namespace

void AddToolBarPictures(TImageList& images)
{
    // The numbers in ButtonRows count from 0, so they fit only when these pictures stand first in
    // the list.
    images.AddDrawn(Pictures);
}
