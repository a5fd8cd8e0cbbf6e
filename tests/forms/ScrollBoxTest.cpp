/*
 * Checks a scroll box whose controls live in its Content() widget: the content grows to hold them,
 * and the bars and the viewport follow. Panel() adds a top-aligned panel, and the tests compare
 * the geometry that results. Adding or hiding a panel has to settle the layout within the call
 * itself, so those checks run without an event loop pass in between.
 */
#include "ScrollBox.h"

#include "Controls.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The content widget is the parent and owns the panel, so callers don't delete it unless they want
// it gone. Aligning to the top keeps the height and replaces the width of 10 with that of the
// view.
QWidget* Panel(TScrollBox& box, int height)
{
    auto* panel = new QWidget(box.Content());
    panel->resize(10, height);
    panel->show(); // in a box already shown, a new control shows only when told
    SetAlign(panel, TAlign::Top);
    return panel;
}

// The bar's width depends on the style in use, so the expected widths are worked out from it.
int BarExtent(const QWidget& w)
{
    return w.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &w);
}

TEST(ScrollBox, TheViewNarrowsAtOnceWhenTheBarAppears)
{
    TScrollBox box(nullptr);
    box.SetBorderStyle(TBorderStyle::None);
    box.resize(200, 150);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    QWidget* first = Panel(box, 60);
    QWidget* second = Panel(box, 60);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 200, 60));
    EXPECT_EQ(second->geometry(), QRect(0, 60, 200, 60));
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());

    // No event loop pass between the third panel and the checks.
    QWidget* third = Panel(box, 60);
    // Three panels need 180 pixels and the view has 150, so the bar appears with a range of 30.
    const int narrowed = 200 - BarExtent(box);
    EXPECT_TRUE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(box.viewport()->width(), narrowed);
    EXPECT_EQ(box.Content()->size(), QSize(narrowed, 180));
    EXPECT_EQ(first->width(), narrowed);
    EXPECT_EQ(third->geometry(), QRect(0, 120, narrowed, 60));
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 30);
    EXPECT_TRUE(box.verticalScrollBar()->hasTracking());

    box.SetVertPosition(30);
    EXPECT_EQ(box.Content()->y(), -30);
    EXPECT_EQ(third->mapTo(box.viewport(), QPoint(0, 0)), QPoint(0, 90));

    // Hiding a panel makes room again: the bar goes and the view widens, also at once.
    second->hide();
    // The two panels left need 120 of the 150 pixels, so the scroll offset of 30 has to go as
    // well.
    EXPECT_FALSE(box.verticalScrollBar()->isVisible());
    EXPECT_EQ(box.viewport()->width(), 200);
    EXPECT_EQ(first->width(), 200);
    EXPECT_EQ(box.Content()->geometry(), QRect(0, 0, 200, 150));
    EXPECT_EQ(third->y(), 60);
}

TEST(ScrollBox, MeasuresWhileHiddenAndCountsUnalignedControls)
{
    TScrollBox box(nullptr);
    box.SetBorderStyle(TBorderStyle::None);
    box.resize(200, 100);
    QWidget* top = Panel(box, 150); // the box is not shown yet
    EXPECT_EQ(top->width(), 200 - BarExtent(box));
    EXPECT_EQ(box.verticalScrollBar()->maximum(), 50);

    auto* loose = new QWidget(box.Content());
    // The right edge, 250 + 30 = 280, lies beyond the view, so it sets the content's width.
    loose->setGeometry(250, 10, 30, 30);
    loose->show();
    EXPECT_EQ(box.Content()->width(), 280);
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 280 - (200 - BarExtent(box)));
    delete loose;
    QApplication::processEvents();
    EXPECT_EQ(box.horizontalScrollBar()->maximum(), 0);
}

TEST(ScrollBox, ShowsItsColour)
{
    TScrollBox box(nullptr);
    box.SetBorderStyle(TBorderStyle::None);
    box.SetColor(QColor(128, 128, 128));
    box.resize(100, 100);
    QWidget* red = Panel(box, 20);
    // Without this a child widget leaves its background to the parent, and no red would be
    // painted.
    red->setAutoFillBackground(true);
    QPalette pal = red->palette();
    pal.setColor(red->backgroundRole(), Qt::red);
    red->setPalette(pal);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QImage shot = box.grab().toImage();
    EXPECT_EQ(shot.pixelColor(50, 10), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(50, 60), QColor(128, 128, 128));
}

} // namespace
