#include "StdCtrls.h"

#include "Forms.h"
#include "Graphics.h"
#include "ImgList.h"

#include <QKeyEvent>
#include <QPainter>

namespace {

// Room between a glyph and its caption, and around a button's content.
constexpr int GlyphSpacing = 4;
constexpr int ButtonPadding = 6;

// The glyphs of the standard kinds, our own pictures.
QImage KindGlyph(TBitBtnKind kind)
{
    if (kind == TBitBtnKind::Custom)
        return {};
    QImage glyph(18, 18, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == TBitBtnKind::Ok) {
        p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(7, 14), QPointF(15, 4)}));
    } else {
        p.setPen(QPen(QColor(192, 0, 0), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4, 4), QPointF(14, 14));
        p.drawLine(QPointF(14, 4), QPointF(4, 14));
    }
    return glyph;
}

// A glyph as a one-picture image list, which draws it greyed for a disabled button.
TImageList GlyphList(const QImage& glyph)
{
    TImageList list(glyph.width(), glyph.height());
    if (!glyph.isNull())
        list.Add(glyph);
    return list;
}

QSize ContentSize(const QFontMetrics& metrics, const QString& caption, const QImage& glyph)
{
    const QSize text = caption.isEmpty() ? QSize() : metrics.size(Qt::TextShowMnemonic, caption);
    const int spacing = caption.isEmpty() || glyph.isNull() ? 0 : GlyphSpacing;
    return {glyph.width() + spacing + text.width(), std::max(glyph.height(), text.height())};
}

// Glyph and caption side by side, centred in area; a disabled caption is embossed as the
// toolkit draws it.
void DrawContent(QPainter& p, const QWidget& w, const QRect& area, const QString& caption,
                 const QImage& glyph)
{
    const QSize size = ContentSize(w.fontMetrics(), caption, glyph);
    int x = area.left() + (area.width() - size.width()) / 2;
    if (!glyph.isNull()) {
        GlyphList(glyph).Draw(p, x, area.top() + (area.height() - glyph.height()) / 2, 0,
                              w.isEnabled());
        x += glyph.width() + (caption.isEmpty() ? 0 : GlyphSpacing);
    }
    if (caption.isEmpty())
        return;
    const QRect text(x, area.top(), area.right() + 1 - x, area.height());
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic;
    p.setFont(w.font());
    if (!w.isEnabled()) {
        p.setPen(SysColor(TSysColor::BtnHighlight));
        p.drawText(text.translated(1, 1), flags, caption);
        p.setPen(SysColor(TSysColor::BtnShadow));
    } else {
        p.setPen(w.palette().color(QPalette::ButtonText));
    }
    p.drawText(text, flags, caption);
}

void FillFace(QPainter& p, const QWidget& w)
{
    p.fillRect(w.rect(), w.palette().color(QPalette::Button));
}

// The Qt key of a role: Enter (both keys) for the default button, Escape for the cancel one.
bool IsEnterKey(int qtKey)
{
    return qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter;
}

} // namespace

QFont PixelFont(const QString& family, int pixelSize, bool bold)
{
    QFont font(family);
    font.setPixelSize(std::max(1, pixelSize));
    font.setBold(bold);
    return font;
}

void RunNotify(const TControl& control, const TNotifyEvent& handler, const char* event)
{
    if (!handler)
        return;
    const TNotifyEvent call = handler; // the handler may replace itself while it runs
    Dispatch(control.HandlerName(event).c_str(), [&] { call(control.Widget()); });
}

TButton::TButton(QWidget* parent, const QString& caption) : QAbstractButton(parent), TControl(this)
{
    ReportsOwnClicks();
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QAbstractButton::clicked, this, &TButton::ButtonClicked);
    resize(75, 25);
}

void TButton::SetDefault(bool on)
{
    Default_ = on;
    WatchWindow();
    update();
}

void TButton::SetCancel(bool on)
{
    Cancel_ = on;
    WatchWindow();
}

void TButton::SetGlyph(const QImage& glyph)
{
    Glyph_ = glyph;
    update();
}

void TButton::SetKind(TBitBtnKind kind)
{
    SetGlyph(KindGlyph(kind));
    if (kind == TBitBtnKind::Ok) {
        SetCaption("OK");
        SetModalResult(mrOk);
        SetDefault(true);
    } else if (kind == TBitBtnKind::Cancel) {
        SetCaption("Cancel");
        SetModalResult(mrCancel);
        SetCancel(true);
    }
}

void TButton::ButtonClicked()
{
    if (ModalResult_ != mrNone)
        if (auto* form = dynamic_cast<TForm*>(window()))
            form->SetModalResult(ModalResult_);
    Click();
}

void TButton::WatchWindow()
{
    QWidget* win = (Default_ || Cancel_) ? window() : nullptr;
    if (win == this)
        win = nullptr;
    if (win == WatchedWindow_)
        return;
    if (WatchedWindow_)
        WatchedWindow_->removeEventFilter(this);
    WatchedWindow_ = win;
    if (win)
        win->installEventFilter(this);
}

// A form docked into another window gets a new window; it is shown again there.
void TButton::showEvent(QShowEvent* event)
{
    QAbstractButton::showEvent(event);
    WatchWindow();
}

bool TButton::TakesRoleKey(int qtKey) const
{
    const bool role = (Default_ && IsEnterKey(qtKey)) || (Cancel_ && qtKey == Qt::Key_Escape);
    return role && isVisible() && isEnabled();
}

// Key presses that the focused control left unused travel up to the window, where the role
// buttons take theirs.
bool TButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == WatchedWindow_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (TakesRoleKey(key->key())) {
                click();
                return true;
            }
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

// The focused button takes Enter for itself.
void TButton::keyPressEvent(QKeyEvent* event)
{
    if (IsEnterKey(event->key()) && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

QSize TButton::sizeHint() const
{
    const QSize content = ContentSize(fontMetrics(), text(), Glyph_);
    return {std::max(75, content.width() + 2 * ButtonPadding),
            std::max(25, content.height() + 2 * ButtonPadding)};
}

// The toolkit's push button: a raised edge, a black frame around the default or focused
// button, a flat shadow frame while pressed, the content moved down-right by a pixel then, and
// a dotted focus rectangle.
void TButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillFace(p, *this);
    QRect r = rect();
    if (Default_ || hasFocus())
        r = Frame3D(p, r, SysColor(TSysColor::WindowText), SysColor(TSysColor::WindowText));
    const bool pressed = isDown();
    if (pressed)
        r = Frame3D(p, r, SysColor(TSysColor::BtnShadow), SysColor(TSysColor::BtnShadow));
    else
        r = DrawEdge(p, r, TEdge::Raised);
    const int shift = pressed ? 1 : 0;
    DrawContent(p, *this, r.translated(shift, shift), text(), Glyph_);
    if (hasFocus()) {
        p.setPen(QPen(SysColor(TSysColor::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(4, 4, -5, -5));
    }
}

TSpeedButton::TSpeedButton(QWidget* parent, const QString& caption)
    : QAbstractButton(parent), TControl(this)
{
    ReportsOwnClicks();
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, [this] { Click(); });
    resize(23, 22);
}

void TSpeedButton::SetFlat(bool flat)
{
    Flat_ = flat;
    update();
}

void TSpeedButton::SetGlyph(const QImage& glyph)
{
    Glyph_ = glyph;
    update();
}

QSize TSpeedButton::sizeHint() const
{
    const QSize content = ContentSize(fontMetrics(), text(), Glyph_);
    return {std::max(23, content.width() + 8), std::max(22, content.height() + 6)};
}

void TSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    FillFace(p, *this);
    const bool pressed = isDown();
    QRect r = rect();
    if (pressed)
        r = DrawEdge(p, r, Flat_ ? TEdge::SunkenOuter : TEdge::Sunken);
    else if (!Flat_)
        r = DrawEdge(p, r, TEdge::Raised);
    else if (Hot_ && isEnabled())
        r = DrawEdge(p, r, TEdge::RaisedInner);
    const int shift = pressed ? 1 : 0;
    DrawContent(p, *this, r.translated(shift, shift), text(), Glyph_);
}

void TSpeedButton::enterEvent(QEnterEvent* event)
{
    Hot_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TSpeedButton::leaveEvent(QEvent* event)
{
    Hot_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

TLabel::TLabel(QWidget* parent, const QString& caption) : QLabel(parent), TControl(this)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(caption);
}

void TLabel::SetCaption(const QString& caption)
{
    setText(caption);
    FitSize();
}

void TLabel::SetWordWrap(bool on)
{
    setWordWrap(on);
    FitSize();
}

void TLabel::SetAutoSize(bool on)
{
    AutoSize_ = on;
    FitSize();
}

void TLabel::FitSize()
{
    if (!AutoSize_)
        return;
    if (wordWrap())
        resize(width(), std::max(heightForWidth(width()), 0));
    else
        resize(sizeHint());
}

void TLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FitSize();
}

TEdit::TEdit(QWidget* parent) : QLineEdit(parent), TControl(this)
{
    connect(this, &QLineEdit::textChanged, this,
            [this] { RunNotify(*this, OnChange, "OnChange"); });
}

void TEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // A mouse press places the caret right after; every other way in selects the text.
    if (AutoSelect_ && event->reason() != Qt::MouseFocusReason)
        selectAll();
}

TBevel::TBevel(QWidget* parent, TBevelShape shape, TBevelStyle style)
    : QWidget(parent), TControl(this), Shape_(shape), Style_(style)
{
    resize(50, 50);
}

void TBevel::SetShape(TBevelShape shape)
{
    Shape_ = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style)
{
    Style_ = style;
    update();
}

namespace {

// A rule of a line bevel: two lines of one pixel, the first in the style's first colour.
struct TBevelRule {
    TBevelShape Shape;
    bool Vertical;
    bool AtFarSide; // along the bottom or right edge instead of the top or left one
};

const TBevelRule BevelRules[] = {
    {TBevelShape::TopLine, false, false},
    {TBevelShape::BottomLine, false, true},
    {TBevelShape::LeftLine, true, false},
    {TBevelShape::RightLine, true, true},
};

void DrawRule(QPainter& p, const QRect& r, const TBevelRule& rule, const QColor& first,
              const QColor& second)
{
    const int extent = rule.Vertical ? r.width() : r.height();
    const int at = rule.AtFarSide ? extent - 2 : 0;
    for (int i = 0; i < 2; ++i) {
        const QColor& c = i == 0 ? first : second;
        if (rule.Vertical)
            p.fillRect(at + i, 0, 1, r.height(), c);
        else
            p.fillRect(0, at + i, r.width(), 1, c);
    }
}

} // namespace

// Lowered: shadow then highlight; raised: the other way round. A box is one ring, shadow at
// the top and left; a frame is an etched groove: a highlight ring offset by a pixel under a
// shadow ring.
void TBevel::paintEvent(QPaintEvent*)
{
    if (Shape_ == TBevelShape::Spacer)
        return;
    QPainter p(this);
    QColor first = SysColor(TSysColor::BtnShadow);
    QColor second = SysColor(TSysColor::BtnHighlight);
    if (Style_ == TBevelStyle::Raised)
        std::swap(first, second);
    const QRect r = rect();
    for (const TBevelRule& rule : BevelRules)
        if (rule.Shape == Shape_)
            return DrawRule(p, r, rule, first, second);
    if (Shape_ == TBevelShape::Box) {
        Frame3D(p, r, first, second);
    } else {
        Frame3D(p, r.adjusted(1, 1, 0, 0), second, second);
        Frame3D(p, r.adjusted(0, 0, -1, -1), first, first);
    }
}
