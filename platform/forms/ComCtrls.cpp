#include "ComCtrls.h"

#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"

#include <QPainter>
#include <QTabBar>

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& caption)
    : QWidget(pageControl), PageControl_(pageControl), Caption_(caption)
{
}

int TTabSheet::PageIndex() const
{
    return PageControl_->indexOf(const_cast<TTabSheet*>(this));
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int) {
        if (!SettingFromCode_)
            emit Change();
    });
}

TTabSheet* TPageControl::AddSheet(const QString& caption)
{
    auto* sheet = new TTabSheet(this, caption);
    SettingFromCode_ = true; // the first page becomes current without a user's choice
    addTab(sheet, caption);
    SettingFromCode_ = false;
    return sheet;
}

TTabSheet* TPageControl::Page(int index) const
{
    return dynamic_cast<TTabSheet*>(widget(index));
}

bool TPageControl::SetActivePageIndex(int index)
{
    if (index < 0 || index >= count())
        return false;
    SettingFromCode_ = true;
    setCurrentIndex(index);
    SettingFromCode_ = false;
    return true;
}

TToolButton::TToolButton(QWidget* parent, TToolButtonStyle style, int imageIndex,
                         const QString& hint)
    : QAbstractButton(parent), Style_(style), ImageIndex_(imageIndex), Hint_(hint)
{
    setCheckable(style == TToolButtonStyle::Check);
    setToolTip(hint);
    setFocusPolicy(Qt::NoFocus);
    setEnabled(style != TToolButtonStyle::Separator);
    resize(sizeHint());
}

void TToolButton::SetDown(bool down)
{
    if (Style_ == TToolButtonStyle::Check)
        setChecked(down);
    else
        setDown(down);
    update();
}

QSize TToolButton::sizeHint() const
{
    return {Style_ == TToolButtonStyle::Separator ? TToolBar::SeparatorWidth
                                                  : TToolBar::ButtonWidth,
            TToolBar::ButtonHeight};
}

void TToolButton::paintEvent(QPaintEvent*)
{
    if (Style_ == TToolButtonStyle::Separator)
        return;
    QPainter p(this);
    const bool down = isDown() || isChecked();
    // A check button held down shows the toolkit's dithered face.
    if (isChecked() && !isDown())
        p.fillRect(rect().adjusted(1, 1, -1, -1),
                   QBrush(SysColor(TSysColor::BtnHighlight), Qt::Dense4Pattern));
    // Flat: no frame until the mouse is over the button or it is down.
    if (down)
        DrawEdge(p, rect(), TEdge::SunkenOuter);
    else if (Hot_ && isEnabled())
        DrawEdge(p, rect(), TEdge::RaisedInner);
    const auto* bar = dynamic_cast<const TToolBar*>(parentWidget());
    if (const TImageList* images = bar ? bar->Images() : nullptr) {
        const int offset = down ? 1 : 0;
        images->Draw(p, (width() - images->Width()) / 2 + offset,
                     (height() - images->Height()) / 2 + offset, ImageIndex_, isEnabled());
    }
}

void TToolButton::enterEvent(QEnterEvent*)
{
    Hot_ = true;
    update();
}

void TToolButton::leaveEvent(QEvent*)
{
    Hot_ = false;
    update();
}

TToolBar::TToolBar(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SysColor(TSysColor::BtnFace));
    setPalette(pal);
    resize(ButtonWidth, ButtonHeight + EdgeHeight);
}

void TToolBar::SetImages(const TImageList* images)
{
    Images_ = images;
    update();
}

void TToolBar::SetShowHint(bool show)
{
    ShowHint_ = show;
    for (TToolButton* b : Buttons_)
        b->ShowHint(show);
}

TToolButton* TToolBar::AddButton(TToolButtonStyle style, int imageIndex, const QString& hint)
{
    auto* button = new TToolButton(this, style, imageIndex, hint);
    button->ShowHint(ShowHint_);
    Buttons_.push_back(button);
    PlaceButtons();
    return button;
}

// The row of buttons from the left; the bar is as high as a button plus its bottom edge and,
// when nothing aligns it, as wide as its buttons.
void TToolBar::PlaceButtons()
{
    int x = 0;
    for (TToolButton* b : Buttons_) {
        b->setGeometry(x, 0, b->sizeHint().width(), ButtonHeight);
        x += b->sizeHint().width();
    }
    const int h = ButtonHeight + EdgeHeight;
    const TAlign a = GetAlign(this);
    resize((a == TAlign::Top || a == TAlign::Bottom) ? width() : x, h);
}

void TToolBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawEdge(p, rect(), TEdge::Etched, esBottom);
    for (const TToolButton* b : Buttons_) {
        if (b->Style() != TToolButtonStyle::Separator)
            continue;
        // A separator of a flat bar is an etched line in its middle.
        const QRect g = b->geometry();
        DrawEdge(p, QRect(g.center().x() - 1, g.top() + 1, 2, g.height() - 2), TEdge::Etched,
                 esLeft);
    }
}
