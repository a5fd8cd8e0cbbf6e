#include "Matte.h"

#include "Controls.h"
#include "FileUtils.h"
#include "Graphics.h"
#include "PictureView.h"
#include "StdCtrls.h"
#include "WorkArea.h"

#include <QEvent>
#include <QFile>

#include <cmath>

namespace {

constexpr int WorkAreaMargin = 32;

int RoundHalfEven(float value)
{
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

QSize ViewerWindowSize(QSize imageSize, QSize around, QSize workArea)
{
    int width = imageSize.width() + around.width();
    int height = imageSize.height() + around.height();
    if (width > workArea.width()) {
        const float ratio = static_cast<float>(height) / static_cast<float>(width);
        width = workArea.width() - WorkAreaMargin;
        height = RoundHalfEven(static_cast<float>(width) * ratio);
    }
    if (height > workArea.height()) {
        const float ratio = static_cast<float>(width) / static_cast<float>(height);
        height = workArea.height() - WorkAreaMargin;
        width = RoundHalfEven(static_cast<float>(height) * ratio);
    }
    return {width, height};
}

TMatteForm::TMatteForm()
{
    setObjectName("MatteForm");
    setFont(PixelFont("MS Sans Serif", 11));
    SetPosition(poDesktopCenter);
    SetClientSize(DesignedClientWidth, DesignedClientHeight);

    Panel = new TPanel(this);
    Panel->setObjectName("Panel");
    Panel->SetBevelOuter(TBevelCut::None);
    SetAlign(Panel, TAlign::Client);

    Info = new TPanel(Panel);
    Info->setObjectName("Info");
    Info->SetBevelOuter(TBevelCut::None);
    Info->resize(Info->width(), InfoHeight);
    SetAlign(Info, TAlign::Bottom);

    PGImage = new TPGImage(Panel);
    PGImage->setObjectName("PGImage");
    PGImage->SetCenter(true);
    PGImage->SetStretch(true);
    PGImage->SetProportional(true);
    PGImage->SetBackgroundColor(SysColor(TSysColor::BtnShadow));
    SetAlign(PGImage, TAlign::Client);

    // The panel takes no input; the file name still reads as enabled text, as in the toolkit,
    // where only the disabled panel itself would grey.
    QPalette infoPalette = Info->palette();
    infoPalette.setColor(QPalette::Disabled, QPalette::WindowText,
                         infoPalette.color(QPalette::Active, QPalette::WindowText));
    Info->setPalette(infoPalette);
    Panel->setEnabled(false);
}

QString TMatteForm::ImageFileText() const
{
    return QFile::decodeName(QByteArray::fromStdString(ImageFile));
}

void TMatteForm::SizeToImage()
{
    // A file that could not be read is shown as an empty view of the designed size.
    QSize image(PGImage->ImageWidth(), PGImage->ImageHeight());
    if (image.isEmpty())
        image = {DesignedClientWidth, DesignedClientHeight - InfoHeight};
    layout()->activate();
    Panel->layout()->activate();
    const QSize around = QSize(Width(), Height()) - PGImage->size();
    const TWorkAreaRect area = GetDesktopWorkArea();
    const QSize size = ViewerWindowSize(image, around, {area.Width(), area.Height()});
    // Kept centred where it stands (the desktop centre once shown).
    SetBounds(Left() + (Width() - size.width()) / 2, Top() + (Height() - size.height()) / 2,
              size.width(), size.height());
    SizeWhenFramed_ = !Placed();
}

void TMatteForm::SetImageFile(const std::string& path)
{
    if (!path.empty() && PGImage->FileName() != QString::fromStdString(path))
        PGImage->LoadFromFile(path);
    ImageFile = path;
    const QString name = QFile::decodeName(QByteArray::fromStdString(path));
    Info->SetCaption(QFile::decodeName(QByteArray::fromStdString(ExtractFileName(path))));
    SetCaption(name);
    if (path.empty())
        hide();
    else
        show();
}

void TMatteForm::FormClose(TCloseAction& action)
{
    action = TCloseAction::Free;
}

bool TMatteForm::event(QEvent* event)
{
    // Other events may delete the window (a deferred delete after closing).
    const QEvent::Type type = event->type();
    if (type != QEvent::Move && type != QEvent::Resize)
        return TTsxFormBase::event(event);
    const bool handled = TTsxFormBase::event(event);
    if (SizeWhenFramed_ && Placed()) {
        SizeWhenFramed_ = false;
        // After this event, so that the layout follows the new size.
        QMetaObject::invokeMethod(this, &TMatteForm::SizeToImage, Qt::QueuedConnection);
    }
    return handled;
}

TMatteForm* ShowImageViewer(const std::string& path)
{
    auto* viewer = new TMatteForm; // owned by the module's list of floating windows
    viewer->PGImage->Picture().StretchMode = smPrecise;
    viewer->PGImage->LoadFromFile(path);
    viewer->SizeToImage();
    viewer->SetImageFile(path);
    return viewer;
}
