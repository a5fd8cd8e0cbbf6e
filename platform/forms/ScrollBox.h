// A scrolling box: controls stacked in a content area larger than the view.
#pragma once

#include "ControlEvents.h"
#include "Grids.h"

#include <QAbstractScrollArea>
#include <QColor>

// The box's controls are children of Content() and stack there by their Align (SetAlign);
// controls left unaligned stay where they are put. The content is as large as its controls
// need and at least as large as the view. Scroll bars show when the content outgrows the view
// and follow the thumb while it is dragged; a bar that appears narrows the view, and the
// stacked controls with it, at once.
class TScrollBox : public QAbstractScrollArea, public TControl {
    Q_OBJECT
public:
    // Pixels one arrow click scrolls.
    static constexpr int Increment = 8;

    explicit TScrollBox(QWidget* parent);

    QWidget* Content() const { return Content_; }
    QColor Color() const { return Color_; }
    void SetColor(const QColor& color);
    void SetBorderStyle(TBorderStyle style);

    int VertPosition() const;
    void SetVertPosition(int position);
    int HorzPosition() const;
    void SetHorzPosition(int position);

    // Sizes the content and sets the scroll bars for the controls as they are now.
    void UpdateExtent();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize NeededSize() const;
    void ApplyExtent();

    QWidget* Content_; // child of the viewport
    QColor Color_;
    bool Updating_ = false;
    bool Again_ = false; // a change arrived while the extent was being applied
};
