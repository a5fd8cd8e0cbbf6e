#include "Forms.h"

#include "Controls.h"
#include "Graphics.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <iterator>

namespace {

// The module's windows use the system colours whatever style the host application runs. The
// window colour is left out: TForm sets it from its Color, or leaves it to the parent.
QPalette FormPalette()
{
    QPalette pal;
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

// The window flags of each border style, in TFormBorderStyle order.
const Qt::WindowFlags BorderFlags[] = {
    Qt::Window | Qt::FramelessWindowHint,
    Qt::Window,
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
    Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
};

struct TQueuedAnswer {
    const TModalAnswerScope* Scope;
    QString FormName; // empty: any form
    TModalAnswerScope::TAnswer Answer;
};

// The frame the window manager gave the latest framed window of each border style: the guess
// for a window not framed yet, so that it seldom needs a second size once it is.
QSize LastFrameExtra[std::size(BorderFlags)];

std::deque<TQueuedAnswer> ModalAnswers;
int AnswerScopes = 0;

std::optional<TModalAnswerScope::TAnswer> TakeAnswer(const TForm& form)
{
    const auto it = std::find_if(ModalAnswers.begin(), ModalAnswers.end(), [&](const auto& a) {
        return a.FormName.isEmpty() || a.FormName == form.objectName();
    });
    if (it == ModalAnswers.end())
        return std::nullopt;
    TModalAnswerScope::TAnswer answer = std::move(it->Answer);
    ModalAnswers.erase(it);
    return answer;
}

} // namespace

TForm::TForm(QWidget* parent)
    : QWidget(parent, parent ? Qt::Widget : Qt::Window), Color_(SysColor(TSysColor::BtnFace))
{
    setAutoFillBackground(true);
    ApplyColor();
}

TForm::~TForm()
{
    if (ModalLoop_)
        ModalLoop_->quit();
}

QRect TForm::OuterBounds() const
{
    return PendingBounds_ ? *PendingBounds_ : frameGeometry();
}

// A window's frame is known once the window manager has framed it (or when it has none).
bool TForm::FrameKnown() const
{
    return !isWindow() || windowFlags().testFlag(Qt::FramelessWindowHint) ||
           frameGeometry() != geometry();
}

void TForm::SetClientSize(int width, int height)
{
    PendingBounds_.reset();
    ApplyClientSize({width, height});
}

void TForm::ApplyClientSize(QSize size)
{
    size = size.expandedTo({0, 0});
    if (FixedSize())
        setFixedSize(size);
    else
        resize(size);
}

// Dialogs and tool windows keep the size the code gives them; the user cannot resize them.
bool TForm::FixedSize() const
{
    return isWindow() && (BorderStyle_ == bsDialog || BorderStyle_ == bsToolWindow);
}

void TForm::ApplySizeLimits()
{
    if (FixedSize()) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QRect outer(left, top, width, height);
    if (!isWindow()) {
        PendingBounds_.reset();
        setGeometry(outer);
        return;
    }
    ApplyBounds(outer);
    if (FrameKnown())
        PendingBounds_.reset();
    else
        PendingBounds_ = outer;
}

void TForm::ApplyBounds(const QRect& outer)
{
    // Without a frame yet this places the frame's corner (Qt lets the window manager put the
    // frame there) and guesses the frame; MeetPendingBounds corrects the size if need be.
    const QSize frameExtra =
        FrameKnown() ? frameGeometry().size() - size() : LastFrameExtra[BorderStyle_];
    move(outer.topLeft());
    ApplyClientSize(outer.size() - frameExtra);
}

void TForm::MeetPendingBounds()
{
    if (isWindow() && frameGeometry() != geometry())
        LastFrameExtra[BorderStyle_] = frameGeometry().size() - size();
    if (!PendingBounds_ || !isVisible() || !FrameKnown())
        return;
    const QRect outer = *PendingBounds_;
    PendingBounds_.reset();
    if (WindowState() == TWindowState::Normal) // a maximized window keeps its normal bounds
        ApplyBounds(outer);
}

void TForm::setVisible(bool visible)
{
    // Placed before it is shown, so that the window manager frames it where it belongs.
    if (visible && !isVisible())
        PlaceByPosition();
    QWidget::setVisible(visible);
}

void TForm::PlaceByPosition()
{
    if (Position_ == poDesigned || !isWindow())
        return;
    const QScreen* s = screen();
    if (!s)
        return;
    const QRect area = Position_ == poScreenCenter ? s->geometry() : s->virtualGeometry();
    // Before the window is framed its outer size is the client size and the frame it will get.
    const QSize outer = PendingBounds_ ? PendingBounds_->size()
                        : FrameKnown() ? frameGeometry().size()
                                       : size() + LastFrameExtra[BorderStyle_];
    const QPoint at(area.x() + (area.width() - outer.width()) / 2,
                    area.y() + (area.height() - outer.height()) / 2);
    if (PendingBounds_)
        SetBounds(at.x(), at.y(), outer.width(), outer.height());
    else
        move(at); // the client size stays as the code set it
}

void TForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    MeetPendingBounds();
    if (OnShow)
        Dispatch((objectName() + ".OnShow").toUtf8().constData(), [this] { OnShow(this); });
}

bool TForm::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager's framing arrives as a move of the client area.
        MeetPendingBounds();
        break;
    case QEvent::ParentChange:
        ApplyColor();
        ApplySizeLimits(); // a docked form is sized by its parent's layout
        break;
    default:
        break;
    }
    return handled;
}

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    BorderStyle_ = style;
    if (!isWindow())
        return;
    const bool shown = isVisible();
    setWindowFlags(BorderFlags[style]); // hides the window
    ApplySizeLimits();
    if (shown)
        show();
}

void TForm::SetColor(const QColor& color)
{
    Color_ = color;
    ParentColor_ = false;
    ApplyColor();
}

void TForm::SetParentColor(bool parentColor)
{
    ParentColor_ = parentColor;
    ApplyColor();
}

void TForm::ApplyColor()
{
    // A role left out of the palette follows the parent widget's, also when that changes.
    QPalette pal = FormPalette();
    if (!ParentColor_ || !parentWidget())
        pal.setColor(QPalette::Window, Color_);
    setPalette(pal);
}

void TForm::BeginUpdate()
{
    if (UpdateCount_++ == 0)
        setUpdatesEnabled(false);
}

void TForm::EndUpdate()
{
    if (UpdateCount_ == 0 || --UpdateCount_ > 0)
        return;
    setUpdatesEnabled(true); // also schedules the one paint
    // Parents come before their children, so each layout runs on its final size.
    for (TAlignLayout* layout : findChildren<TAlignLayout*>())
        layout->Realign();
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

namespace {

// Ends a modal showing however it ends, a failing answer included: the form is hidden and no
// longer modal, so the rest of the application takes input again.
struct TModalShowing {
    QPointer<TForm> Form;
    ~TModalShowing()
    {
        if (Form) {
            Form->hide();
            Form->setWindowModality(Qt::NonModal);
        }
    }
};

} // namespace

int ShowModal(TForm& form)
{
    const TModalShowing showing{&form};
    form.ModalResult_ = mrNone;
    form.setWindowModality(Qt::ApplicationModal);
    form.show();
    if (AnswerScopes > 0) {
        std::optional<TModalAnswerScope::TAnswer> answer = TakeAnswer(form);
        if (!answer)
            std::fprintf(stderr, "Swatchery4: no answer for the modal form \"%s\"\n",
                         qPrintable(form.objectName()));
        const int result = answer ? (*answer)(form) : mrCancel;
        if (showing.Form && form.ModalResult_ == mrNone)
            form.ModalResult_ = result;
    } else {
        QEventLoop loop;
        form.ModalLoop_ = &loop;
        if (form.isVisible())
            loop.exec();
        if (showing.Form)
            form.ModalLoop_ = nullptr;
    }
    if (!showing.Form)
        return mrCancel;
    if (form.ModalResult_ == mrNone)
        form.ModalResult_ = mrCancel;
    return form.ModalResult_;
}

TModalAnswerScope::TModalAnswerScope()
{
    ++AnswerScopes;
}

TModalAnswerScope::TModalAnswerScope(TAnswer answer) : TModalAnswerScope()
{
    Then({}, std::move(answer));
}

TModalAnswerScope::TModalAnswerScope(const QString& formName, TAnswer answer) : TModalAnswerScope()
{
    Then(formName, std::move(answer));
}

TModalAnswerScope::~TModalAnswerScope()
{
    std::erase_if(ModalAnswers, [this](const TQueuedAnswer& a) { return a.Scope == this; });
    --AnswerScopes;
}

TModalAnswerScope& TModalAnswerScope::Then(const QString& formName, TAnswer answer)
{
    ModalAnswers.push_back({this, formName, std::move(answer)});
    return *this;
}

int TModalAnswerScope::Remaining() const
{
    return static_cast<int>(
        std::count_if(ModalAnswers.begin(), ModalAnswers.end(),
                      [this](const TQueuedAnswer& a) { return a.Scope == this; }));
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
