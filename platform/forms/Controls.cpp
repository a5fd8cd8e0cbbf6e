/*
 * Docks widgets against the sides of their parent, fits panels to their children and lets
 * splitters resize a docked neighbour. SetAlign gives the parent a TAlignLayout on first use; the
 * layout then watches the parent and its aligned children and places them again as soon as one
 * changes. A child's current height or width is the input for its docked size, so a splitter only
 * resizes its neighbour and has the layout realign. Layout and panel both answer size changes with
 * size changes, and each has a flag that stops it reacting to its own.
 */
#include "Controls.h"

#include "Graphics.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// A parent with another kind of layout counts as having none, so GetAlign answers None for its
// children.
TAlignLayout* AlignLayoutOf(const QWidget* control)
{
    const QWidget* parent = control ? control->parentWidget() : nullptr;
    return parent ? dynamic_cast<TAlignLayout*>(parent->layout()) : nullptr;
}

// Puts widget against one side of free and returns what is left of free.
QRect PlaceAtSide(QWidget* w, TAlign side, QRect free)
{
    // Earlier controls may have used more room than there was, which leaves free with a negative
    // extent; the stretched side then becomes 0.
    const int width = std::max(0, free.width());
    const int height = std::max(0, free.height());
    switch (side) {
    case TAlign::Top:
        w->setGeometry(free.x(), free.y(), width, w->height());
        free.setTop(free.top() + w->height());
        break;
    case TAlign::Bottom:
        // QRect::bottom() is the last row inside, hence the + 1: with rows 0 to 99 free, a control
        // 20 high goes to y 80 and leaves bottom at 79.
        w->setGeometry(free.x(), free.bottom() + 1 - w->height(), width, w->height());
        free.setBottom(free.bottom() - w->height());
        break;
    case TAlign::Left:
        w->setGeometry(free.x(), free.y(), w->width(), height);
        free.setLeft(free.left() + w->width());
        break;
    case TAlign::Right:
        w->setGeometry(free.right() + 1 - w->width(), free.y(), w->width(), height);
        free.setRight(free.right() - w->width());
        break;
    case TAlign::None:
    case TAlign::Client:
        break;
    }
    return free;
}

} // namespace

// The control needs its parent before it is aligned; without one the call does nothing.
void SetAlign(QWidget* control, TAlign align)
{
    QWidget* parent = control ? control->parentWidget() : nullptr;
    if (!parent)
        return;
    auto* layout = dynamic_cast<TAlignLayout*>(parent->layout());
    if (!layout) {
        if (parent->layout()) // a parent laid out otherwise keeps its own layout
            return;
        // Constructing the layout with a parent also installs it there, and the parent owns it.
        layout = new TAlignLayout(parent);
    }
    layout->SetAlign(control, align);
}

TAlign GetAlign(const QWidget* control)
{
    const TAlignLayout* layout = AlignLayoutOf(control);
    return layout ? layout->AlignOf(control) : TAlign::None;
}

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    parent->installEventFilter(this);
}

// Qt leaves deleting the items to the layout subclass. The widgets belong to their parent and
// stay.
TAlignLayout::~TAlignLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

std::vector<TAlignLayout::TEntry>::const_iterator TAlignLayout::Find(const QWidget* control) const
{
    return std::find_if(Entries_.begin(), Entries_.end(),
                        [control](const TEntry& e) { return e.Item->widget() == control; });
}

void TAlignLayout::SetAlign(QWidget* control, TAlign align)
{
    auto it = Find(control);
    if (align == TAlign::None) {
        // Deletes only the layout item; the widget stays where it is.
        if (it != Entries_.end())
            delete takeAt(static_cast<int>(it - Entries_.begin()));
        return;
    }
    if (it == Entries_.end()) {
        // addWidget comes back through addItem, which appends an entry and may move the vector's
        // storage, so the iterator has to be looked up again.
        addWidget(control);
        it = Find(control);
    }
    // Aligning again moves the control to the end of the stacking order.
    TEntry entry = *it;
    entry.Align = align;
    Entries_.erase(it);
    Entries_.push_back(entry);
    Realign();
}

TAlign TAlignLayout::AlignOf(const QWidget* control) const
{
    const auto it = Find(control);
    return it == Entries_.end() ? TAlign::None : it->Align;
}

// Walks back from the splitter to the nearest earlier control on the same side that is not hidden,
// which is the one just outside it. A control must therefore be aligned before its splitter.
QWidget* TAlignLayout::Neighbour(const QWidget* splitter) const
{
    const auto it = Find(splitter);
    if (it == Entries_.end() || it->Align == TAlign::Client)
        return nullptr;
    for (auto before = std::make_reverse_iterator(it); before != Entries_.rend(); ++before)
        if (before->Align == it->Align && !before->Item->isEmpty())
            return before->Item->widget();
    return nullptr;
}

// Places everything before returning instead of waiting for the event loop; MoveBy relies on that.
void TAlignLayout::Realign()
{
    if (const QWidget* parent = parentWidget())
        setGeometry(parent->contentsRect());
}

void TAlignLayout::addItem(QLayoutItem* item)
{
    // An entry with None is passed over by setGeometry until SetAlign gives it a side.
    Entries_.push_back({item, TAlign::None});
    if (QWidget* w = item->widget())
        w->installEventFilter(this);
}

int TAlignLayout::count() const
{
    return static_cast<int>(Entries_.size());
}

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return Entries_[static_cast<std::size_t>(index)].Item;
}

// Ownership of the item passes to the caller. Null for an index outside the entries is also what
// ends the destructor's loop.
QLayoutItem* TAlignLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem* item = Entries_[static_cast<std::size_t>(index)].Item;
    Entries_.erase(Entries_.begin() + index);
    if (QWidget* w = item->widget())
        w->removeEventFilter(this);
    return item;
}

// Adds up the docked extents and ignores client controls: Top 30, Bottom 20 and Left 60 give 60 x
// 50.
QSize TAlignLayout::sizeHint() const
{
    int height = 0;
    int width = 0;
    for (const TEntry& e : Entries_) {
        if (e.Item->isEmpty() || !e.Item->widget())
            continue;
        const QWidget* w = e.Item->widget();
        if (e.Align == TAlign::Top || e.Align == TAlign::Bottom)
            height += w->height();
        else if (e.Align == TAlign::Left || e.Align == TAlign::Right)
            width += w->width();
    }
    return {width, height};
}

// The aligned controls keep their designed sizes even when the parent becomes smaller, as the
// toolkit does; the layout asks for no minimum of its own.
QSize TAlignLayout::minimumSize() const
{
    return {0, 0};
}

void TAlignLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QWidget* parent = parentWidget();
    // While the parent's updates are off, the children and ClientRect_ stay as they were until a
    // later call places them.
    if (parent && !parent->updatesEnabled())
        return;
    // Placing a child sends it a resize event that arrives in eventFilter; the flag keeps that
    // from starting a nested Realign.
    Placing_ = true;
    QRect free = rect;
    // Top and bottom controls take the full width before left and right ones share the rest; on
    // one side the earlier entry lies further out. In 200 x 100, Top 20 and Left 50 leave 150 x 80
    // for the client controls.
    for (const TAlign side : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right})
        for (const TEntry& e : Entries_)
            if (e.Align == side && !e.Item->isEmpty() && e.Item->widget())
                free = PlaceAtSide(e.Item->widget(), side, free);
    ClientRect_ =
        QRect(free.topLeft(), QSize(std::max(0, free.width()), std::max(0, free.height())));
    for (const TEntry& e : Entries_)
        if (e.Align == TAlign::Client && !e.Item->isEmpty() && e.Item->widget())
            e.Item->widget()->setGeometry(ClientRect_);
    Placing_ = false;
}

bool TAlignLayout::eventFilter(QObject* watched, QEvent* event)
{
    // The toolkit realigns at once when a child is shown, hidden or resized, or the parent
    // is resized; Qt would wait for the next event loop pass.
    const QEvent::Type t = event->type();
    // The ToParent events report a change of the child's own shown state, even while the parent
    // itself is hidden.
    const bool childChange =
        watched != parentWidget() &&
        (t == QEvent::ShowToParent || t == QEvent::HideToParent || t == QEvent::Resize);
    const bool parentResize = watched == parentWidget() && t == QEvent::Resize;
    if (!Placing_ && (childChange || parentResize))
        Realign();
    return QLayout::eventFilter(watched, event);
}

TPanel::TPanel(QWidget* parent) : QWidget(parent), TControl(this)
{
    // Without this Qt would not fill the panel with the Window colour that SetColor sets.
    setAutoFillBackground(true);
    SetColor(SysColor(TSysColor::BtnFace));
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    BevelOuter_ = bevel;
    update();
}

void TPanel::SetCaption(const QString& caption)
{
    Caption_ = caption;
    update();
}

void TPanel::SetAlignment(TAlignment alignment)
{
    Alignment_ = alignment;
    update();
}

void TPanel::SetColor(const QColor& color)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TPanel::SetAutoSize(bool autoSize)
{
    AutoSize_ = autoSize;
    AdjustSize();
}

// Docked children add up along their axis, unaligned ones count by their far edge, and client
// children count for nothing because they follow the panel. Two Top children of 20 and 30 with an
// unaligned one ending at 70 give a height of max(50, 70) = 70. An axis without a counting child
// keeps its size.
void TPanel::AdjustSize()
{
    if (!AutoSize_ || Adjusting_)
        return;
    int sumVertical = 0, sumHorizontal = 0, farBottom = 0, farRight = 0;
    bool vertical = false, horizontal = false;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isHidden() || child->isWindow())
            continue;
        switch (GetAlign(child)) {
        case TAlign::Top:
        case TAlign::Bottom:
            sumVertical += child->height();
            vertical = true;
            break;
        case TAlign::Left:
        case TAlign::Right:
            sumHorizontal += child->width();
            horizontal = true;
            break;
        case TAlign::None:
            farBottom = std::max(farBottom, child->geometry().bottom() + 1);
            farRight = std::max(farRight, child->geometry().right() + 1);
            vertical = horizontal = true;
            break;
        case TAlign::Client:
            break;
        }
    }
    const QSize wanted(horizontal ? std::max(sumHorizontal, farRight) : width(),
                       vertical ? std::max(sumVertical, farBottom) : height());
    // The resize makes docked children change too, which leads back here through eventFilter.
    Adjusting_ = true;
    resize(wanted);
    Adjusting_ = false;
}

bool TPanel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        // Watched from now on; it counts once it is shown, moved or resized.
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
    case QEvent::Show: // children placed before the panel was shown sent no events
        AdjustSize();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool TPanel::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // A child moved to another parent still carries this filter, but no longer concerns this
        // panel.
        if (watched->parent() == this)
            AdjustSize();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect inside = rect();
    if (BevelOuter_ != TBevelCut::None)
        inside = DrawEdge(
            p, inside, BevelOuter_ == TBevelCut::Raised ? TEdge::RaisedInner : TEdge::SunkenOuter);
    if (!Caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        // Indexed by the value of TAlignment, so the entries must stay in that enum's order.
        static constexpr Qt::Alignment across[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter};
        p.drawText(inside,
                   across[static_cast<int>(Alignment_)] | Qt::AlignVCenter | Qt::TextSingleLine,
                   Caption_);
    }
}

TSplitter::TSplitter(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SysColor(TSysColor::BtnFace));
    setPalette(pal);
    // The side is not known yet, so both extents are set; docking stretches one and keeps the
    // other as the thickness.
    resize(3, 3);
}

bool TSplitter::Horizontal() const
{
    const TAlign a = GetAlign(this);
    return a == TAlign::Top || a == TAlign::Bottom;
}

void TSplitter::MoveBy(int delta)
{
    TAlignLayout* layout = AlignLayoutOf(this);
    QWidget* neighbour = layout ? layout->Neighbour(this) : nullptr;
    if (!neighbour || delta == 0)
        return;
    const TAlign a = layout->AlignOf(this);
    const bool horizontal = Horizontal();
    // Moving down or right grows a top or left neighbour and shrinks a bottom or right one.
    const int grow = (a == TAlign::Top || a == TAlign::Left) ? delta : -delta;
    const int extent = horizontal ? neighbour->height() : neighbour->width();
    const int free = horizontal ? layout->ClientRect().height() : layout->ClientRect().width();
    // The neighbour may grow only until the client area is down to MinSize_. With extent 100, free
    // 80 and MinSize_ 30 the limit is 150, so a request for 170 ends at 150. This limit is applied
    // last and wins over the lower one.
    const int maxExtent = extent + std::max(0, free - MinSize_);
    const int wanted = std::min(std::max(extent + grow, MinSize_), maxExtent);
    if (wanted == extent)
        return;
    if (horizontal)
        neighbour->resize(neighbour->width(), wanted);
    else
        neighbour->resize(wanted, neighbour->height());
    // Moves the splitter along with its neighbour; mouseMoveEvent reads the new position right
    // afterwards.
    layout->Realign();
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    Dragging_ = true;
    // Global coordinates, because the splitter moves under the mouse and local ones would shift
    // with it.
    const QPoint g = event->globalPosition().toPoint();
    LastPos_ = Horizontal() ? g.y() : g.x();
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!Dragging_)
        return;
    const QPoint g = event->globalPosition().toPoint();
    const int pos = Horizontal() ? g.y() : g.x();
    // If the mouse moves 50 but the limit allows 20, LastPos_ advances by 20, and the mouse must
    // come back 30 before the splitter moves again.
    const int before = Horizontal() ? y() : x();
    MoveBy(pos - LastPos_);
    // Count only the distance the splitter really moved: after the mouse passes a limit, the
    // splitter follows again once the mouse is back at the limit.
    LastPos_ += (Horizontal() ? y() : x()) - before;
}

void TSplitter::mouseReleaseEvent(QMouseEvent*)
{
    Dragging_ = false;
}

// The automatic background fill has already painted the whole bar.
void TSplitter::paintEvent(QPaintEvent*) {}

bool TSplitter::event(QEvent* event)
{
    // The cursor is chosen on entry because the side can be set or changed after construction.
    if (event->type() == QEvent::Enter)
        setCursor(Horizontal() ? Qt::SizeVerCursor : Qt::SizeHorCursor);
    return QWidget::event(event);
}
