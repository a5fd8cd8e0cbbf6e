/*
 * Implements tabbed pages, a tool bar, a status bar, a tab strip with a client area and a list
 * view as Qt widgets that are also TControl objects. The page control and the list view extend
 * Qt's own widgets; the others paint themselves with system colours and edges. The tab control
 * works out its tab rectangles ahead of use and shares them between painting and mouse hits, so a
 * change of tabs, size or font must lay them out again. In both tabbed controls, a selection made
 * through their index setters does not raise the change notification that a user's choice does.
 */
#include "ComCtrls.h"

#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"
#include "ListBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>

#include <algorithm>

namespace {

// With autoFillBackground Qt fills the widget with the palette's Window colour before paintEvent,
// so the paint code here adds only edges and content.
void FillWithButtonFace(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, SysColor(TSysColor::BtnFace));
    w->setPalette(pal);
}

} // namespace

TTabSheet::TTabSheet(TPageControl* pageControl, const QString& caption)
    : QWidget(pageControl), TControl(this), PageControl_(pageControl), Caption_(caption)
{
}

// Looked up on each call, so it follows pages that move; -1 when the page control does not hold
// the sheet.
int TTabSheet::PageIndex() const
{
    return PageControl_->indexOf(const_cast<TTabSheet*>(this));
}

TPageControl::TPageControl(QWidget* parent) : QTabWidget(parent), TControl(this)
{
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        // Qt's page stack shows the new page with its updates off, and the page's aligned
        // controls are not placed then (as under a form's update lock); they are placed now.
        TTabSheet* page = Page(index);
        if (auto* layout = page ? dynamic_cast<TAlignLayout*>(page->layout()) : nullptr)
            layout->Realign();
        // Qt sends currentChanged for changes from code too; the flag silences those made by
        // AddSheet and SetActivePageIndex, while the realignment above happens for both kinds.
        if (!SettingFromCode_)
            emit Change();
    });
}

TTabSheet* TPageControl::AddSheet(const QString& caption)
{
    auto* sheet = new TTabSheet(this, caption);
    SettingFromCode_ = true; // the first page becomes current without a user's choice
    addTab(sheet, caption);
    // addTab emits currentChanged before it returns, so the flag is needed no longer than this.
    SettingFromCode_ = false;
    return sheet;
}

// Null for an index out of range, and for a page that is not a TTabSheet.
TTabSheet* TPageControl::Page(int index) const
{
    return dynamic_cast<TTabSheet*>(widget(index));
}

// Returns false and changes nothing when there is no such page. Choosing the current page again
// returns true, though Qt then emits no signal.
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
    : QAbstractButton(parent), TControl(this), Style_(style), ImageIndex_(imageIndex), Hint_(hint)
{
    ReportsOwnClicks();
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    setCheckable(style == TToolButtonStyle::Check);
    setToolTip(hint);
    // A click on the bar leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    // A disabled separator takes no clicks; it is a gap in the row, and the bar draws its line.
    setEnabled(style != TToolButtonStyle::Separator);
    resize(sizeHint());
}

// A Check button holds its state as Qt's checked flag, which clicks toggle. For the other styles
// this is only the pressed look, which ends with the next mouse release.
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
    // Down covers both a button being pressed and a Check button that is latched; either one sinks
    // the edge and shifts the image.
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
    // The images belong to the bar, so a button with another parent, or on a bar without images,
    // shows only its face and edge.
    const auto* bar = dynamic_cast<const TToolBar*>(parentWidget());
    if (const TImageList* images = bar ? bar->Images() : nullptr) {
        // The centred image moves one pixel right and down with the button: a 16-pixel image in a
        // 24-pixel width stands at 4, and at 5 when down.
        const int offset = down ? 1 : 0;
        images->Draw(p, (width() - images->Width()) / 2 + offset,
                     (height() - images->Height()) / 2 + offset, ImageIndex_, isEnabled());
    }
}

// paintEvent picks the raised edge by Hot_, so entering and leaving both ask for a repaint.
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

TToolBar::TToolBar(QWidget* parent) : QWidget(parent), TControl(this)
{
    FillWithButtonFace(this);
    resize(ButtonWidth, ButtonHeight + EdgeHeight);
}

// The bar keeps only the pointer, so the list must stay alive as long as the buttons may paint.
void TToolBar::SetImages(const TImageList* images)
{
    Images_ = images;
    update();
}

void TToolBar::SetShowHint(bool show)
{
    // Kept as well as passed on, because AddButton gives it to buttons added later.
    ShowHint_ = show;
    for (TToolButton* b : Buttons_)
        b->ShowHint(show);
}

TToolButton* TToolBar::AddButton(TToolButtonStyle style, int imageIndex, const QString& hint)
{
    // The bar is the button's parent and so deletes it.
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
    // The buttons end at ButtonHeight, so this line at the bottom is not covered by them.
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

QStringList TPageControl::Tabs() const
{
    QStringList tabs;
    for (int i = 0; i < count(); ++i)
        tabs << tabText(i);
    return tabs;
}

// The result is in the page control's coordinates. It is empty for an index without a tab, for a
// tab scrolled out of sight, and while the bar is not visible, which includes the time before the
// window is shown.
QRect TPageControl::TabRect(int index) const
{
    const QTabBar* bar = tabBar();
    if (index < 0 || index >= count() || !bar->isVisible())
        return {};
    // Tabs scrolled out of a crowded bar lie outside it.
    const QRect r = bar->tabRect(index) & bar->rect();
    // tabRect counts from the bar's corner, so the bar's own position is added.
    return r.isEmpty() ? QRect() : r.translated(bar->pos());
}

namespace {

// The inside of a control's frame: what DrawEdge leaves of a two-ring edge.
constexpr int FrameWidth = 2;

} // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent), TControl(this)
{
    FillWithButtonFace(this);
    resize(width(), DefaultHeight);
}

// Returns the new panel's index; a negative width counts as 0. The width has no effect while the
// panel is the last one, since PanelRect ignores it there.
int TStatusBar::AddPanel(int width, TStatusPanelStyle style)
{
    Panels_.push_back({std::max(0, width), style, {}});
    // The whole bar is repainted, because the panel that was last until now shrinks to its own
    // width.
    update();
    return PanelCount() - 1;
}

QString TStatusBar::PanelText(int index) const
{
    return index >= 0 && index < PanelCount() ? Panels_[std::size_t(index)].Text : QString();
}

// An unknown index is ignored, and setting the same text again causes no repaint.
void TStatusBar::SetPanelText(int index, const QString& text)
{
    if (index < 0 || index >= PanelCount() || Panels_[std::size_t(index)].Text == text)
        return;
    Panels_[std::size_t(index)].Text = text;
    update(PanelRect(index));
}

QStringList TStatusBar::PanelTexts() const
{
    QStringList texts;
    for (const TPanel& p : Panels_)
        texts << p.Text;
    return texts;
}

QRect TStatusBar::PanelRect(int index) const
{
    if (index < 0 || index >= PanelCount())
        return {};
    // Panels stand two pixels below the top edge and two apart; the last one reaches the
    // right edge.
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += Panels_[std::size_t(i)].Width;
    const int right =
        index == PanelCount() - 1 ? width() : left + Panels_[std::size_t(index)].Width;
    // The corners are inclusive. In a bar 20 high, a first panel of width 100 gets x 0 to 97 and y
    // 2 to 19; the next starts at 100, which leaves columns 98 and 99 free.
    const QRect outer(QPoint(left, 2), QPoint(right - 3, height() - 1));
    // Takes off the one-pixel frame; paintEvent adds the same pixel back to find where to draw it.
    return outer.adjusted(1, 1, -1, -1);
}

void TStatusBar::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect inner = PanelRect(i);
        const QRect outer = inner.adjusted(-1, -1, 1, 1);
        // Panels outside the area to repaint are skipped, so OnDrawPanel is not called for them.
        if (!event->rect().intersects(outer))
            continue;
        Frame3D(p, outer, SysColor(TSysColor::BtnShadow), SysColor(TSysColor::BtnHighlight));
        const TPanel& panel = Panels_[std::size_t(i)];
        // Saving and restoring keeps the clip, and whatever OnDrawPanel sets on the shared
        // painter, from reaching the next panel.
        p.save();
        p.setClipRect(inner);
        p.setFont(font());
        p.setPen(SysColor(TSysColor::BtnText));
        if (panel.Style == TStatusPanelStyle::Text) {
            p.drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, panel.Text);
        } else if (OnDrawPanel) {
            Dispatch(HandlerName("OnDrawPanel").c_str(), [&] { OnDrawPanel(this, i, inner, p); });
        }
        p.restore();
    }
}

TTabControl::TTabControl(QWidget* parent) : QWidget(parent), TControl(this)
{
    FillWithButtonFace(this);
    // The control takes focus from the Tab key but not from a click, so choosing a tab with the
    // mouse does not move the focus.
    setFocusPolicy(Qt::TabFocus);
    LayOutTabs();
}

// Selects the first tab, or none (-1) for an empty list, without calling OnChanging or OnChange.
void TTabControl::SetTabs(const QStringList& tabs)
{
    Tabs_ = tabs;
    TabIndex_ = tabs.isEmpty() ? -1 : 0;
    FirstShown_ = 0;
    LayOutTabs();
}

// -1 is valid and selects no tab. The handlers are not called here but in UserSelect.
bool TTabControl::SetTabIndex(int index)
{
    if (index < -1 || index >= Tabs_.size())
        return false;
    TabIndex_ = index;
    LayOutTabs();
    return true;
}

void TTabControl::SetMultiLine(bool multiLine)
{
    MultiLine_ = multiLine;
    // Only the single row scrolls, so it starts again from the first tab; LayOutTabs moves it on
    // if the selected tab would not fit.
    FirstShown_ = 0;
    LayOutTabs();
}

// Empty for an index without a tab and for a tab that the layout left out of view.
QRect TTabControl::TabRect(int index) const
{
    return index >= 0 && index < int(TabRects_.size()) ? TabRects_[std::size_t(index)] : QRect();
}

namespace {

// Rows of tab widths that fit in width, each as long as it can be (at least one tab a row).
std::vector<std::vector<int>> WrapTabs(const std::vector<int>& widths, int width)
{
    // The rows hold tab indexes, not widths, and there is one row even without tabs. Widths 60, 50
    // and 40 in 100 give {0} and {1, 2}: 60 + 50 passes 100, while 50 + 40 fits.
    std::vector<std::vector<int>> rows(1);
    int used = 0;
    for (int i = 0; i < int(widths.size()); ++i) {
        // A tab wider than the whole strip still goes into an empty row; without that test it
        // would leave an empty row above itself.
        if (!rows.back().empty() && used + widths[std::size_t(i)] > width) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(i);
        used += widths[std::size_t(i)];
    }
    return rows;
}

} // namespace

// Tabs are as wide as their text and padding and as high as a line of the font with padding.
// The selected tab stands out by two pixels to the sides and the top, so the strip keeps that
// room above its rows; the client area starts under the rows, inside a frame.
void TTabControl::LayOutTabs()
{
    const QFontMetrics fm(font());
    const int tabHeight = fm.height() + 6;
    // At least 1, for a control narrower than its frame.
    const int stripWidth = std::max(1, width() - 2 * FrameWidth);
    std::vector<int> widths;
    for (const QString& t : Tabs_)
        widths.push_back(fm.horizontalAdvance(t) + 12);
    // Every rectangle starts empty. Tabs before FirstShown_ or past the right edge stay so, and
    // are then neither painted nor hit.
    TabRects_.assign(widths.size(), QRect());

    std::vector<std::vector<int>> rows;
    if (MultiLine_) {
        rows = WrapTabs(widths, stripWidth);
    } else {
        // One row from FirstShown_, moved so that the selected tab fits when it can.
        FirstShown_ = std::clamp(FirstShown_, 0, std::max(0, int(widths.size()) - 1));
        if (TabIndex_ >= 0 && TabIndex_ < FirstShown_)
            FirstShown_ = TabIndex_;
        auto span = [&](int from, int to) {
            int w = 0;
            for (int i = from; i <= to; ++i)
                w += widths[std::size_t(i)];
            return w;
        };
        // Scrolls on until the selected tab fits, stopping at that tab even if it is too wide by
        // itself. With tabs of 60, a strip of 150 and tab 3 selected, the spans from 0, 1 and 2
        // are 240, 180 and 120, so the row starts at tab 2.
        while (TabIndex_ > FirstShown_ && span(FirstShown_, TabIndex_) > stripWidth)
            ++FirstShown_;
        rows.emplace_back();
        for (int i = FirstShown_; i < int(widths.size()); ++i)
            rows.back().push_back(i);
    }
    const int rowCount = int(rows.size());
    // Row 0 stays the lowest when no tab is selected.
    int selectedRow = 0;
    for (int r = 0; r < rowCount; ++r)
        if (std::find(rows[std::size_t(r)].begin(), rows[std::size_t(r)].end(), TabIndex_) !=
            rows[std::size_t(r)].end())
            selectedRow = r;
    for (int r = 0; r < rowCount; ++r) {
        const std::vector<int>& row = rows[std::size_t(r)];
        // The selected tab's row is the lowest; the others follow it upwards in turn.
        const int fromBottom = (r - selectedRow + rowCount) % rowCount;
        // With three rows, row 1 selected and a tabHeight of 20, rows 0, 1 and 2 have fromBottom
        // 2, 0 and 1, and so y 2, 42 and 22.
        const int y = 2 + (rowCount - 1 - fromBottom) * tabHeight;
        int used = 0;
        for (int i : row)
            used += widths[std::size_t(i)];
        // A single row keeps its natural widths, and a row already wider than the strip has
        // nothing to share.
        const int extra = rowCount > 1 ? std::max(0, stripWidth - used) : 0;
        int x = FrameWidth;
        for (int k = 0; k < int(row.size()); ++k) {
            // Subtracting running quotients loses no pixel to rounding: an extra of 10 over three
            // tabs gives 3, 3 and 4.
            const int i = row[std::size_t(k)];
            // Several rows are filled out to the full width, the extra shared among the tabs.
            const int w = widths[std::size_t(i)] + extra * (k + 1) / int(row.size()) -
                          extra * k / int(row.size());
            const QRect tab(x, y, w, tabHeight);
            // A single row may run past the right edge; a tab that begins beyond it keeps its
            // empty rectangle, and one that crosses it is cut.
            if (tab.left() < width())
                TabRects_[std::size_t(i)] = tab & QRect(0, 0, width(), height());
            x += w;
        }
    }
    // rows holds one row even without tabs, so the empty case needs its own test; the frame then
    // starts at the top.
    StripHeight_ = Tabs_.isEmpty() ? 0 : 2 + rowCount * tabHeight;
    // The margins keep children inside the frame, with two more pixels clear of it.
    setContentsMargins(FrameWidth + 2, StripHeight_ + FrameWidth + 2, FrameWidth + 2,
                       FrameWidth + 2);
    // Aligned children follow the client area at once.
    if (auto* l = dynamic_cast<TAlignLayout*>(layout()))
        l->Realign();
    update();
}

// Mouse and keys both come through here. OnChanging is asked first and can refuse while the old
// tab is still selected; OnChange follows once the new one is laid out. Choosing the selected tab
// again calls neither.
void TTabControl::UserSelect(int index)
{
    if (index == TabIndex_ || index < 0 || index >= Tabs_.size())
        return;
    // Stays true when there is no handler, so the change goes ahead.
    bool allow = true;
    if (OnChanging)
        Dispatch(HandlerName("OnChanging").c_str(), [&] { OnChanging(this, allow); });
    if (!allow)
        return;
    SetTabIndex(index);
    if (OnChange)
        Dispatch(HandlerName("OnChange").c_str(), [&] { OnChange(this); });
}

// Hits use the stored rectangles, without the two pixels by which the selected tab is painted
// larger. Empty rectangles contain no point, so hidden tabs cannot be hit.
void TTabControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    for (int i = 0; i < int(TabRects_.size()); ++i)
        if (TabRects_[std::size_t(i)].contains(event->position().toPoint())) {
            UserSelect(i);
            return;
        }
}

void TTabControl::keyPressEvent(QKeyEvent* event)
{
    const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
    // Other keys go to QWidget, which ignores them so that they pass on to the parent.
    if (step == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    UserSelect(std::clamp(TabIndex_ + step, 0, int(Tabs_.size()) - 1));
}

void TTabControl::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Wrapping, scrolling and clipping all depend on the width.
    LayOutTabs();
}

// Tab widths and heights come from the font's metrics, so a new font needs a new layout.
void TTabControl::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        LayOutTabs();
}

void TTabControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame comes before the tabs, so that the selected tab can paint over its top edge.
    DrawEdge(p, QRect(0, StripHeight_, width(), height() - StripHeight_), TEdge::Raised);
    p.setFont(font());
    p.setPen(SysColor(TSysColor::BtnText));
    for (int i = 0; i < int(TabRects_.size()); ++i) {
        QRect tab = TabRects_[std::size_t(i)];
        if (tab.isEmpty())
            continue;
        const bool selected = i == TabIndex_;
        if (selected) // stands out and opens into the client area
            tab.adjust(-2, -2, 2, FrameWidth);
        p.fillRect(tab, SysColor(TSysColor::BtnFace));
        DrawEdge(p, tab, TEdge::Raised, esLeft | esTop | esRight);
        p.drawText(tab, Qt::AlignCenter, Tabs_[i]);
        // drawRect's outline reaches one pixel past the rectangle on the right and bottom, so -4
        // there matches the 3 at the left and top. FrameWidth takes back the stretch into the
        // client area.
        if (selected && hasFocus())
            p.drawRect(tab.adjusted(3, 3, -4, -4 - FrameWidth));
    }
}

// A tree widget used as a flat list: the rows are its top-level items, with branch marks and
// expanding turned off.
TListView::TListView(QWidget* parent) : QTreeWidget(parent), TControl(this)
{
    FireClickAfterOwnHandling();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A QTreeWidget begins with one column; AddColumn needs to count from none.
    setColumnCount(0);
    // Qt's tree stretches its last column by default, which would override the width given to
    // AddColumn.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
}

// Qt draws a box only for an item that has a check state, so the flag alone is not enough. Turning
// boxes on keeps a state already there and starts the rest unchecked; turning them off clears the
// states, so the ticks are lost.
void TListView::SetCheckBoxes(bool on)
{
    CheckBoxes_ = on;
    for (int i = 0; i < Count(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        item->setFlags(item->flags().setFlag(Qt::ItemIsUserCheckable, on));
        if (on && item->data(0, Qt::CheckStateRole).isNull())
            item->setCheckState(0, Qt::Unchecked);
        else if (!on)
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
}

void TListView::SetMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                        : QAbstractItemView::SingleSelection);
}

void TListView::SetRowSelect(bool on)
{
    setAllColumnsShowFocus(on);
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

// A negative width makes a column that fills the room the others leave and that the user cannot
// drag. Otherwise the width is in pixels and the user can change it.
int TListView::AddColumn(const QString& caption, int width)
{
    const int index = columnCount();
    // The column is made first, because a header section must exist before its mode and size can
    // be set.
    setColumnCount(index + 1);
    headerItem()->setText(index, caption);
    if (width < 0) {
        header()->setSectionResizeMode(index, QHeaderView::Stretch);
    } else {
        header()->setSectionResizeMode(index, QHeaderView::Interactive);
        header()->resizeSection(index, width);
    }
    return index;
}

int TListView::AddItem(const QString& caption)
{
    // Giving the list as parent appends the item as the last row, hence the index returned below.
    auto* item = new QTreeWidgetItem(this, QStringList{caption});
    // SetCheckBoxes reaches only the rows present when it is called, so a later row gets its box
    // here.
    if (CheckBoxes_) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
    return Count() - 1;
}

QString TListView::Caption(int index) const
{
    // topLevelItem gives null for an index out of range; the other row methods rely on this too.
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? item->text(0) : QString();
}

bool TListView::Checked(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item && CheckBoxes_ && item->checkState(0) == Qt::Checked;
}

// Does nothing while boxes are off, since setting a state would make Qt draw a box.
void TListView::SetChecked(int index, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(index); item && CheckBoxes_)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

bool TListView::Selected(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item && item->isSelected();
}

// The first selected row, not Qt's current one; with multiple selection the further rows are not
// reported. -1 when none is selected.
int TListView::ItemIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (topLevelItem(i)->isSelected())
            return i;
    return -1;
}

// -1 only clears the selection; other indexes without a row leave it as it is.
void TListView::SetItemIndex(int index)
{
    if (index < -1 || index >= Count())
        return;
    clearSelection();
    if (index >= 0)
        setCurrentItem(topLevelItem(index));
}

QStringList TListView::Items() const
{
    QStringList items;
    for (int i = 0; i < Count(); ++i)
        items << Caption(i);
    return items;
}

// One bool for each row, in row order; all are false while boxes are off.
QVariantList TListView::CheckedList() const
{
    QVariantList checked;
    for (int i = 0; i < Count(); ++i)
        checked << Checked(i);
    return checked;
}

QRect TListView::ItemRect(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    return item ? ShownItemRect(*this, visualItemRect(item)) : QRect();
}

QRect TListView::CheckBoxRect(int index) const
{
    const QTreeWidgetItem* item = topLevelItem(index);
    if (!item || !CheckBoxes_)
        return {};
    // The style decides where the box goes, so it is asked with the row's rectangle. Without
    // HasCheckIndicator it would reserve no room for a box.
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(indexFromItem(item));
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    return ShownItemRect(*this, box);
}

// Qt's handler runs first, so a box toggled by this release already has its new state when
// AfterOwnHandling runs.
void TListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeWidget::mouseReleaseEvent(event);
    AfterOwnHandling(event);
}

// Keys keep the same order: Qt's own handling, then AfterOwnHandling.
void TListView::keyReleaseEvent(QKeyEvent* event)
{
    QTreeWidget::keyReleaseEvent(event);
    AfterOwnHandling(event);
}
