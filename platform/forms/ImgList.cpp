/*
 * Keeps pictures of one size and paints them by index. AddDrawn renders each function's picture
 * and passes it to Add, which brings it to the list's size and ARGB32 before storing it. Greying
 * is done on a copy at draw time, so the stored picture keeps its colours.
 */
#include "ImgList.h"

#include <QPainter>

namespace {

// The disabled look: each pixel's grey level, lightened toward the button face.
QImage Greyed(const QImage& picture)
{
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        // The non-const scanLine detaches an image that still shares its pixels with the source,
        // so the caller's picture is not changed.
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            // Black gives 128 and white 128 + 127 = 255, so g needs no clamping.
            const int g = 128 + qGray(row[x]) / 2;
            row[x] = qRgba(g, g, g, qAlpha(row[x]));
        }
    }
    return grey;
}

} // namespace

int TImageList::Add(const QImage& picture)
{
    QImage p = picture.convertToFormat(QImage::Format_ARGB32);
    if (p.width() != Width_ || p.height() != Height_)
        p = p.scaled(Width_, Height_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    Pictures_.push_back(std::move(p));
    return Count() - 1;
}

QImage TImageList::Picture(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return Pictures_[static_cast<std::size_t>(index)];
}

void TImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const
{
    if (index < 0 || index >= Count())
        return;
    const QImage& p = Pictures_[static_cast<std::size_t>(index)];
    painter.drawImage(x, y, enabled ? p : Greyed(p));
}

void TImageList::AddDrawn(std::span<const TDrawPicture> draws)
{
    for (const TDrawPicture draw : draws) {
        QImage picture(Width_, Height_, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        // The painter lets go of the picture before Add reads it.
        p.end();
        Add(picture);
    }
}
