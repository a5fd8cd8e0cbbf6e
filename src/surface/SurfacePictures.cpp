/*
 * Draws the small pictures of the surface tree and its tool bar with QPainter. Each drawing
 * function paints one picture in coordinates between 0 and 16 and sets the pen and brush it needs,
 * so it does not depend on what was painted before. The two functions at the end hand lists of
 * these drawing functions to an image list through AddDrawn. A function's place in its list is its
 * picture's number there, so the order of the lists matters more than the function names.
 */
#include "SurfacePictures.h"

#include "ImgList.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

const QColor Ink(32, 32, 48);

void Ball(QPainter& p, QColor mid, QColor dark, QRectF box = {2.5, 2.5, 11, 11})
{
    // The highlight sits up and left of the centre, at 35% of the width and 30% of the height. For
    // the default box that is the point (6.35, 5.8) with a radius of 8.25.
    QRadialGradient g(box.topLeft() + QPointF(box.width() * 0.35, box.height() * 0.3),
                      box.width() * 0.75);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.4, mid);
    g.setColorAt(1, dark);
    p.setPen(QPen(Ink, 1));
    p.setBrush(g);
    p.drawEllipse(box);
}

void Param(QPainter& p)
{
    p.setPen(Ink);
    p.setBrush(QColor(250, 250, 250));
    p.drawRect(QRectF(4.5, 4.5, 7, 7));
    p.fillRect(QRectF(6, 6, 4, 4), QColor(90, 110, 160));
}

void ColorSlot(QPainter& p)
{
    Ball(p, QColor(230, 60, 40), QColor(90, 10, 0));
}

void TransparencySlot(QPainter& p)
{
    // Four by four cells of 3 units, from 2 to 14. They go first, because the disc drawn over them
    // has alpha 140 of 255 and lets them show through.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p.fillRect(2 + 3 * x, 2 + 3 * y, 3, 3,
                       (x + y) % 2 ? QColor(255, 255, 255) : QColor(150, 150, 150));
    QColor glass(80, 170, 230, 140);
    p.setPen(QPen(Ink, 1));
    p.setBrush(glass);
    p.drawEllipse(QRectF(3.5, 3.5, 9, 9));
}

void ReflectanceSlot(QPainter& p)
{
    Ball(p, QColor(200, 200, 210), QColor(40, 40, 60));
    p.setPen(QPen(Qt::white, 1.5));
    p.drawPoint(QPointF(6, 5.5));
}

void DisplacementSlot(QPainter& p)
{
    QPainterPath path;
    path.moveTo(1, 12);
    // y grows downwards: x = 1, 5, 9 and 13 give peaks at 6, and x = 3, 7, 11 and 15 give valleys
    // at 10. The lines after the loop add the base at 14.
    for (int x = 1; x <= 15; x += 2)
        path.lineTo(x, x % 4 == 1 ? 6 : 10);
    path.lineTo(15, 14);
    path.lineTo(1, 14);
    path.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(150, 110, 60));
    p.drawPath(path);
}

// Holds place 5 without drawing, so that the pictures after it keep their numbers.
void Unused(QPainter&) {}

void ColorParam(QPainter& p)
{
    p.fillRect(QRect(2, 3, 4, 10), QColor(230, 40, 40));
    p.fillRect(QRect(6, 3, 4, 10), QColor(40, 180, 40));
    p.fillRect(QRect(10, 3, 4, 10), QColor(40, 70, 220));
    p.setPen(Ink);
    // A brush left in the painter would fill the frame and cover the three bars.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
}

void TextParam(QPainter& p)
{
    // A sheet with lines: a file name.
    QPainterPath sheet;
    sheet.moveTo(3.5, 1.5);
    sheet.lineTo(10.5, 1.5);
    sheet.lineTo(13.5, 4.5);
    sheet.lineTo(13.5, 14.5);
    sheet.lineTo(3.5, 14.5);
    sheet.closeSubpath();
    p.setPen(Ink);
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    for (int y = 6; y <= 12; y += 2)
        p.drawLine(QPointF(5.5, y + 0.5), QPointF(11.5, y + 0.5));
}

void AlphaParam(QPainter& p)
{
    QLinearGradient g(2, 0, 14, 0);
    g.setColorAt(0, Qt::black);
    g.setColorAt(1, Qt::white);
    p.setPen(Ink);
    p.setBrush(g);
    p.drawRect(QRectF(1.5, 4.5, 13, 7));
}

void GetActive(QPainter& p)
{
    // An arrow from the host's sphere down into the tool.
    Ball(p, QColor(70, 150, 230), QColor(10, 30, 80), {1.5, 1.5, 8, 8});
    p.setPen(QPen(QColor(0, 120, 0), 2));
    p.drawLine(QPointF(11.5, 5), QPointF(11.5, 13));
    p.drawLine(QPointF(8.5, 10), QPointF(11.5, 13.5));
    p.drawLine(QPointF(14.5, 10), QPointF(11.5, 13.5));
}

void SetActive(QPainter& p)
{
    // An arrow from the tool up into the host's sphere.
    Ball(p, QColor(70, 150, 230), QColor(10, 30, 80), {6.5, 6.5, 8, 8});
    p.setPen(QPen(QColor(170, 40, 0), 2));
    p.drawLine(QPointF(4.5, 3), QPointF(4.5, 11));
    p.drawLine(QPointF(1.5, 6), QPointF(4.5, 2.5));
    p.drawLine(QPointF(7.5, 6), QPointF(4.5, 2.5));
}

void Brush(QPainter& p)
{
    // The handle goes first, so that the tip painted later covers its lower end.
    p.setPen(QPen(QColor(120, 70, 20), 2.5));
    p.drawLine(QPointF(13, 2), QPointF(7, 8));
    QPainterPath tip;
    tip.moveTo(7, 7);
    tip.cubicTo(3, 7, 4, 12, 1.5, 14.5);
    tip.cubicTo(6, 14, 9, 12, 8.5, 9);
    tip.closeSubpath();
    p.setPen(QPen(Ink, 1));
    p.setBrush(QColor(230, 60, 40));
    p.drawPath(tip);
}

void PaintObject(QPainter& p)
{
    Brush(p);
}

void AutoPaint(QPainter& p)
{
    Brush(p);
    // A small "A" for automatic.
    p.setPen(QPen(QColor(0, 90, 170), 1.5));
    p.drawLine(QPointF(10, 15), QPointF(12.5, 9));
    p.drawLine(QPointF(12.5, 9), QPointF(15, 15));
    p.drawLine(QPointF(11, 13), QPointF(14, 13));
}

} // namespace

void AddSurfaceNodePictures(TImageList& images)
{
    constexpr TImageList::TDrawPicture Pictures[] = {
        Param,  ColorSlot,  TransparencySlot, ReflectanceSlot, DisplacementSlot,
        Unused, ColorParam, TextParam,        AlphaParam,
    };
    images.AddDrawn(Pictures);
}

void AddSurfaceToolPictures(TImageList& images)
{
    // The rows in TSurfaceToolForm::CreateToolBar name these pictures by place, 0 to 3.
    constexpr TImageList::TDrawPicture Pictures[] = {GetActive, SetActive, PaintObject, AutoPaint};
    images.AddDrawn(Pictures);
}
