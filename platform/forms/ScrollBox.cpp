#include "ScrollBox.h"

#include "Controls.h"
#include "Graphics.h"

#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The content's align layout, which tells the box after every placement of the controls.
class TContentLayout : public TAlignLayout {
    Q_OBJECT
public:
    TContentLayout(QWidget* content, TScrollBox* box) : TAlignLayout(content), Box_(box) {}

    void setGeometry(const QRect& rect) override
    {
        TAlignLayout::setGeometry(rect);
        Box_->UpdateExtent();
    }

private:
    TScrollBox* Box_;
};

// The viewport paints with the Base role, and the widgets in it inherit that role.
void SetBackground(QWidget* w, const QColor& color)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    w->setPalette(pal);
}

} // namespace

TScrollBox::TScrollBox(QWidget* parent)
    : QAbstractScrollArea(parent), TControl(this), Content_(new QWidget(viewport())),
      Color_(SysColor(TSysColor::BtnFace))
{
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    new TContentLayout(Content_, this);
    Content_->installEventFilter(this);
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        bar->setTracking(true);
        bar->setSingleStep(Increment);
    }
    SetColor(Color_);
    UpdateExtent();
}

void TScrollBox::SetColor(const QColor& color)
{
    Color_ = color;
    SetBackground(viewport(), color);
    SetBackground(Content_, color);
}

void TScrollBox::SetBorderStyle(TBorderStyle style)
{
    setFrameStyle(style == TBorderStyle::Single ? QFrame::WinPanel | QFrame::Sunken
                                                : QFrame::NoFrame);
    UpdateExtent();
}

int TScrollBox::VertPosition() const
{
    return verticalScrollBar()->value();
}

void TScrollBox::SetVertPosition(int position)
{
    verticalScrollBar()->setValue(position);
}

int TScrollBox::HorzPosition() const
{
    return horizontalScrollBar()->value();
}

void TScrollBox::SetHorzPosition(int position)
{
    horizontalScrollBar()->setValue(position);
}

// What the controls take: the aligned ones side by side as the layout stacks them, the others
// to their right and bottom edges.
QSize TScrollBox::NeededSize() const
{
    QSize needed = Content_->layout()->sizeHint();
    for (const QObject* child : Content_->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isHidden() || GetAlign(w) != TAlign::None)
            continue;
        needed = needed.expandedTo(QSize(w->geometry().right() + 1, w->geometry().bottom() + 1));
    }
    return needed;
}

void TScrollBox::UpdateExtent()
{
    // Applying the extent resizes the content, which places the controls again and calls
    // back here: such calls only ask for one more round.
    if (Updating_) {
        Again_ = true;
        return;
    }
    Updating_ = true;
    for (int round = 0; round < 3; ++round) {
        Again_ = false;
        ApplyExtent();
        if (!Again_)
            break;
    }
    Updating_ = false;
}

void TScrollBox::ApplyExtent()
{
    const QSize needed = NeededSize();
    const int width = std::max(0, this->width() - 2 * frameWidth());
    const int height = std::max(0, this->height() - 2 * frameWidth());
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    bool horz = false;
    bool vert = false;
    QSize view(width, height);
    // A bar takes room from the other direction; showing bars only shrinks the view.
    for (int round = 0; round < 3; ++round) {
        view = QSize(std::max(0, width - (vert ? extent : 0)),
                     std::max(0, height - (horz ? extent : 0)));
        const bool h = needed.width() > view.width();
        const bool v = needed.height() > view.height();
        if (h == horz && v == vert)
            break;
        horz = h;
        vert = v;
    }
    view =
        QSize(std::max(0, width - (vert ? extent : 0)), std::max(0, height - (horz ? extent : 0)));
    // Set here, not left to the scroll area, which shows or hides a bar only on a later pass
    // of the event loop.
    setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, std::max(0, needed.width() - view.width()));
    horizontalScrollBar()->setPageStep(std::max(1, view.width()));
    verticalScrollBar()->setRange(0, std::max(0, needed.height() - view.height()));
    verticalScrollBar()->setPageStep(std::max(1, view.height()));
    const QRect content(-HorzPosition(), -VertPosition(), std::max(view.width(), needed.width()),
                        std::max(view.height(), needed.height()));
    if (Content_->geometry() == content)
        return;
    Content_->setGeometry(content);
    // A hidden box gets no resize events; its controls follow at once all the same.
    static_cast<TAlignLayout*>(Content_->layout())->Realign();
}

void TScrollBox::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateExtent();
}

void TScrollBox::scrollContentsBy(int, int)
{
    Content_->move(-HorzPosition(), -VertPosition());
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* event)
{
    // Unaligned controls are outside the layout: their changes are watched here.
    const QEvent::Type t = event->type();
    if (watched == Content_ && t == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    } else if (watched == Content_ && t == QEvent::ChildRemoved) {
        // A child being destroyed is still in the layout now; measure once it has left.
        QMetaObject::invokeMethod(this, &TScrollBox::UpdateExtent, Qt::QueuedConnection);
    } else if (watched != Content_ && watched->parent() == Content_ &&
               (t == QEvent::Move || t == QEvent::Resize || t == QEvent::ShowToParent ||
                t == QEvent::HideToParent) &&
               GetAlign(static_cast<QWidget*>(watched)) == TAlign::None) {
        UpdateExtent();
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

#include "ScrollBox.moc"
