// The image viewer: one image file scaled to fit its window, keeping its proportions, with the
// file name underneath. Every request opens a new window; the windows stay until the user closes
// them and belong to the module (unloading destroys those still open).
#pragma once

#include "TsxPlug.h"

#include <QSize>

#include <string>

class TPanel;
class TPGImage;

class TMatteForm : public TTsxFormBase {
    Q_OBJECT
    Q_PROPERTY(QString ImageFile READ ImageFileText)
public:
    static constexpr int DesignedClientWidth = 233;
    static constexpr int DesignedClientHeight = 218;
    static constexpr int InfoHeight = 16;

    TMatteForm();

    TPanel* Panel;     // fills the window, takes no mouse input
    TPGImage* PGImage; // the image, centred and scaled both ways
    TPanel* Info;      // the file name

    // Full path of the image shown.
    std::string ImageFile;

    // Sizes the window so that the image view shows the loaded image one to one, within the
    // work area. A file that could not be read (no image) gets the designed size.
    void SizeToImage();
    // Names path in the window (file name below the image, full path as caption) and shows the
    // window; an empty path hides it. A path other than the one loaded is loaded first, so that
    // picture and names always agree.
    void SetImageFile(const std::string& path);

protected:
    void FormClose(TCloseAction& action) override;
    bool event(QEvent* event) override;

private:
    QString ImageFileText() const;
    // The window manager frames a window only once it shows: sizing before that is repeated
    // with the real frame.
    bool SizeWhenFramed_ = false;
};

// The outer window size for an image of imageSize in a window that takes `around` pixels
// beside its image view (frame, caption, file name strip), on a work area of workArea: the image
// one to one, or when that is too wide or too tall, 32 pixels less than the work area in that
// direction with the window's proportions kept (rounded to nearest, halves to even).
QSize ViewerWindowSize(QSize imageSize, QSize around, QSize workArea);

// Opens a new viewer window on the image file at path. The module owns the window.
TMatteForm* ShowImageViewer(const std::string& path);
