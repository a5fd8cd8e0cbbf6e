/*
 * Shows a picture from the image pack in a widget, scaled as the stretch and proportional settings
 * ask. On each paint PictureRect works out size and place, ScaledPicture supplies the pixels at
 * that size, and PictureImage wraps them for the painter without copying. The scaled copy is kept
 * between paints, so code that alters the picture has to call PictureChanged.
 */
#include "PictureView.h"

#include "Graphics.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <exception>

namespace {

// numerator / denominator (both positive) rounded to the nearest integer, halves to even.
std::int64_t RoundedQuotient(std::int64_t numerator, std::int64_t denominator)
{
    // 5 / 2 has a remainder of exactly half and an even q of 2, so it stays 2; 7 / 2 has an odd q
    // of 3 and becomes 4.
    const std::int64_t q = numerator / denominator;
    const std::int64_t twiceRest = 2 * (numerator % denominator);
    return (twiceRest > denominator || (twiceRest == denominator && q % 2 != 0)) ? q + 1 : q;
}

// picture scaled to fit view with its aspect ratio kept.
QSize FitKeepingAspect(QSize picture, QSize view)
{
    // 64 bits, because the product of two int sides can overflow an int.
    const std::int64_t pw = picture.width(), ph = picture.height();
    const std::int64_t vw = view.width(), vh = view.height();
    // Compares the aspect ratios by cross-multiplying, without division. A 400 x 300 picture in a
    // 200 x 200 view gives 60000 <= 80000, so the width is 200 and the height 300 * 200 / 400 =
    // 150.
    if (vw * ph <= vh * pw) // the width decides
        return {view.width(),
                static_cast<int>(std::max<std::int64_t>(1, RoundedQuotient(ph * vw, pw)))};
    return {static_cast<int>(std::max<std::int64_t>(1, RoundedQuotient(pw * vh, ph))),
            view.height()};
}

} // namespace

QImage PictureImage(TPGPicture& picture)
{
    if (picture.Empty())
        return {};
    return QImage(picture.Row(0), picture.Width(), picture.Height(),
                  static_cast<qsizetype>(picture.RowSize()), QImage::Format_BGR888);
}

QImage PictureImage(const TPGPicture& picture)
{
    if (picture.Empty())
        return {};
    return QImage(picture.Row(0), picture.Width(), picture.Height(),
                  static_cast<qsizetype>(picture.RowSize()), QImage::Format_BGR888);
}

QSize ScaledPictureSize(QSize picture, QSize view, bool stretch, bool proportional)
{
    if (picture.isEmpty() || view.isEmpty())
        return stretch || proportional ? QSize(0, 0) : picture;
    if (!proportional)
        return stretch ? view : picture;
    // Proportional alone leaves 100 x 50 as it is in a 200 x 200 view; with stretch it grows to
    // 200 x 100.
    const bool larger = picture.width() > view.width() || picture.height() > view.height();
    return stretch || larger ? FitKeepingAspect(picture, view) : picture;
}

TPGImage::TPGImage(QWidget* parent)
    : QWidget(parent), BackgroundColor_(SysColor(TSysColor::BtnFace))
{
    setAttribute(Qt::WA_OpaquePaintEvent); // every paint covers the whole view
}

void TPGImage::LoadFromFile(const std::string& path)
{
    FileName_ = QString::fromStdString(path);
    Picture_.LoadOptions.ReadWarnings = pgwaIgnore;
    try {
        Picture_.LoadFromFile(path);
    } catch (const std::exception&) {
        // The pack leaves the picture empty; the view shows its background.
    }
    // Runs after a failed load too, so a scaled copy of the previous picture is not shown again.
    PictureChanged();
}

void TPGImage::PictureChanged()
{
    // The size check in ScaledPicture cannot notice new pixels in a picture of the same size; this
    // flag does.
    ScaledValid_ = false;
    update();
}

void TPGImage::SetCenter(bool center)
{
    Center_ = center;
    update();
}

void TPGImage::SetStretch(bool stretch)
{
    // The scaled copy needs no reset here: the next paint compares its size with the one then
    // wanted.
    Stretch_ = stretch;
    update();
}

void TPGImage::SetProportional(bool proportional)
{
    Proportional_ = proportional;
    update();
}

void TPGImage::SetBackgroundColor(const QColor& color)
{
    BackgroundColor_ = color;
    update();
}

QRect TPGImage::PictureRect() const
{
    const QSize size = ScaledPictureSize({Picture_.Width(), Picture_.Height()}, this->size(),
                                         Stretch_, Proportional_);
    if (!Center_)
        return {QPoint(0, 0), size};
    // The offset turns negative for a picture larger than the view: 160 wide in 100 starts at -30,
    // cutting both sides alike.
    return {QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size};
}

const TPGPicture& TPGImage::ScaledPicture(QSize size)
{
    // At its own size the picture is drawn directly, and an earlier scaled copy stays for later
    // use.
    if (size == QSize(Picture_.Width(), Picture_.Height()))
        return Picture_;
    if (!ScaledValid_ || size != QSize(Scaled_.Width(), Scaled_.Height())) {
        Scaled_.SetSize(size.width(), size.height());
        Scaled_.StretchMode = Picture_.StretchMode;
        Scaled_.StretchDraw(Bounds(0, 0, size.width(), size.height()), Picture_);
        ScaledValid_ = true;
        ++ScaleCount_;
    }
    return Scaled_;
}

void TPGImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Qt erases nothing beforehand under WA_OpaquePaintEvent, so this fill must come before the
    // early return.
    p.fillRect(rect(), BackgroundColor_);
    const QRect target = PictureRect();
    // Keeps empty sizes and empty pictures away from the scaling in ScaledPicture.
    if (target.isEmpty() || Picture_.Empty())
        return;
    p.drawImage(target.topLeft(), PictureImage(ScaledPicture(target.size())));
}
