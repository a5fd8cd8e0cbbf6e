#include "Forms.h"

#include "Graphics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>

namespace {

std::function<int(TForm&)> ModalAnswer;

// The module's windows use the system colours whatever style the host application runs.
QPalette FormPalette(QPalette pal)
{
    pal.setColor(QPalette::Window, SysColor(TSysColor::BtnFace));
    pal.setColor(QPalette::Button, SysColor(TSysColor::BtnFace));
    pal.setColor(QPalette::WindowText, SysColor(TSysColor::WindowText));
    pal.setColor(QPalette::ButtonText, SysColor(TSysColor::BtnText));
    pal.setColor(QPalette::Base, SysColor(TSysColor::Window));
    pal.setColor(QPalette::Text, SysColor(TSysColor::WindowText));
    pal.setColor(QPalette::Highlight, SysColor(TSysColor::Highlight));
    pal.setColor(QPalette::HighlightedText, SysColor(TSysColor::HighlightText));
    pal.setColor(QPalette::ToolTipBase, SysColor(TSysColor::InfoBk));
    pal.setColor(QPalette::ToolTipText, SysColor(TSysColor::InfoText));
    pal.setColor(QPalette::Light, SysColor(TSysColor::BtnHighlight));
    pal.setColor(QPalette::Mid, SysColor(TSysColor::BtnShadow));
    pal.setColor(QPalette::Dark, SysColor(TSysColor::BtnShadow));
    pal.setColor(QPalette::Shadow, SysColor(TSysColor::DkShadow3D));
    return pal;
}

} // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, parent ? Qt::Widget : Qt::Window)
{
    setPalette(FormPalette(palette()));
    setAutoFillBackground(true);
}

TForm::~TForm()
{
    if (ModalLoop_)
        ModalLoop_->quit();
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QRect outer(left, top, width, height);
    ApplyBounds(outer);
    // A window not shown yet has no frame to measure; its outer size is met when it is shown.
    if (isWindow() && !isVisible())
        PendingBounds_ = outer;
}

void TForm::ApplyBounds(const QRect& outer)
{
    const QSize frameExtra = frameGeometry().size() - size();
    move(outer.topLeft());
    resize(std::max(0, outer.width() - frameExtra.width()),
           std::max(0, outer.height() - frameExtra.height()));
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (PendingBounds_) {
        const QRect outer = *PendingBounds_;
        PendingBounds_.reset();
        if (WindowState() == TWindowState::Normal) // a maximized window keeps its normal bounds
            ApplyBounds(outer);
    }
}

TWindowState TForm::WindowState() const
{
    const Qt::WindowStates s = windowState();
    if (s & Qt::WindowMinimized)
        return TWindowState::Minimized;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

void TForm::SetModalResult(int result)
{
    ModalResult_ = result;
    if (result != mrNone && ModalLoop_)
        ModalLoop_->quit();
}

void TForm::closeEvent(QCloseEvent* event)
{
    TCloseAction action = TCloseAction::Hide;
    FormClose(action);
    switch (action) {
    case TCloseAction::None:
        event->ignore();
        return;
    case TCloseAction::Minimize:
        event->ignore();
        showMinimized();
        return;
    case TCloseAction::Hide:
        event->accept();
        break;
    case TCloseAction::Free:
        event->accept();
        deleteLater();
        break;
    }
    if (ModalLoop_) {
        if (ModalResult_ == mrNone)
            ModalResult_ = mrCancel;
        ModalLoop_->quit();
    }
}

// A modal form hidden by any means ends its modal showing.
void TForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (ModalLoop_)
        ModalLoop_->quit();
}

int ShowModal(TForm& form)
{
    QPointer<TForm> guard(&form);
    form.ModalResult_ = mrNone;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    if (ModalAnswer) {
        const int answer = ModalAnswer(form);
        if (guard && form.ModalResult_ == mrNone)
            form.ModalResult_ = answer;
    } else {
        QEventLoop loop;
        form.ModalLoop_ = &loop;
        if (form.isVisible())
            loop.exec();
        if (guard)
            form.ModalLoop_ = nullptr;
    }
    if (!guard)
        return mrCancel;
    form.hide();
    form.setWindowModality(Qt::NonModal);
    if (form.ModalResult_ == mrNone)
        form.ModalResult_ = mrCancel;
    return form.ModalResult_;
}

TModalAnswerScope::TModalAnswerScope(std::function<int(TForm&)> answer)
    : Previous_(std::move(ModalAnswer))
{
    ModalAnswer = std::move(answer);
}

TModalAnswerScope::~TModalAnswerScope()
{
    ModalAnswer = std::move(Previous_);
}

TBusyCursor::TBusyCursor() : Active_(qApp != nullptr)
{
    if (Active_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

TBusyCursor::~TBusyCursor()
{
    if (Active_ && qApp)
        QApplication::restoreOverrideCursor();
}
