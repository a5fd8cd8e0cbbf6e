// The image pack's pictures in windows: a QImage view of a picture without copying, and the
// image view control that shows a picture scaled into its client area.
#pragma once

#include "PGraphic.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <string>

// A QImage over the picture's own pixels (Format_BGR888 with the picture's row size), sharing
// its memory: valid while the picture lives and keeps its size. The image of a const picture is
// read-only; drawing it never writes into the picture. An empty picture gives a null image.
QImage PictureImage(TPGPicture& picture);
QImage PictureImage(const TPGPicture& picture);

// The size a picture takes in a view, as the image view scales it:
//   neither         its own size;
//   Stretch         the view's size;
//   Proportional    shrunk to fit the view keeping its aspect ratio, never enlarged;
//   both            fitted to the view keeping its aspect ratio, enlarged or shrunk.
// A fitted side is rounded to the nearest pixel, halves to even, and is at least one pixel.
QSize ScaledPictureSize(QSize picture, QSize view, bool stretch, bool proportional);

// The image view: shows its picture at the size ScaledPictureSize gives, at the top left or
// centred, over its background colour. A scaled copy made with the picture's stretch mode
// (precise as loaded) is kept between paints and made again only when the picture or the size
// it is drawn at changes.
class TPGImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString FileName READ FileName)
    Q_PROPERTY(int ImageWidth READ ImageWidth)
    Q_PROPERTY(int ImageHeight READ ImageHeight)
    Q_PROPERTY(bool Center READ Center WRITE SetCenter)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)
    Q_PROPERTY(QColor BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)

public:
    explicit TPGImage(QWidget* parent);

    // Loads the file through the image pack with its read warnings ignored: a file that ends
    // early keeps what was read. A file the pack cannot read leaves the view empty (image size
    // 0 x 0); FileName names it either way.
    void LoadFromFile(const std::string& path);
    QString FileName() const { return FileName_; }

    // The picture shown. After changing it through Picture(), call PictureChanged.
    const TPGPicture& Picture() const { return Picture_; }
    TPGPicture& Picture() { return Picture_; }
    void PictureChanged();

    int ImageWidth() const { return Picture_.Width(); }
    int ImageHeight() const { return Picture_.Height(); }

    bool Center() const { return Center_; }
    void SetCenter(bool center);
    bool Stretch() const { return Stretch_; }
    void SetStretch(bool stretch);
    bool Proportional() const { return Proportional_; }
    void SetProportional(bool proportional);
    QColor BackgroundColor() const { return BackgroundColor_; }
    void SetBackgroundColor(const QColor& color);

    // Where the picture is drawn, in client coordinates (it may reach outside the view).
    QRect PictureRect() const;
    // How many times the scaled copy has been made.
    int ScaleCount() const { return ScaleCount_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const TPGPicture& ScaledPicture(QSize size);

    TPGPicture Picture_;
    TPGPicture Scaled_;        // Picture_ at the size last drawn, when that differs from its own
    bool ScaledValid_ = false; // Scaled_ shows the current Picture_
    int ScaleCount_ = 0;
    QString FileName_;
    bool Center_ = false;
    bool Stretch_ = false;
    bool Proportional_ = false;
    QColor BackgroundColor_;
};
