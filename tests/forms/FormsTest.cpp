#include "Forms.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

QWidget* Child(QWidget* parent, int width, int height)
{
    auto* w = new QWidget(parent);
    w->resize(width, height);
    return w;
}

TEST(AlignLayout, StacksSidesInAlignOrderAndFillsTheRest)
{
    QWidget parent;
    parent.resize(300, 400);
    QWidget* top1 = Child(&parent, 10, 20);
    QWidget* top2 = Child(&parent, 10, 25);
    QWidget* bottom1 = Child(&parent, 10, 30);
    QWidget* bottom2 = Child(&parent, 10, 35);
    QWidget* left = Child(&parent, 40, 10);
    QWidget* right = Child(&parent, 50, 10);
    QWidget* client = Child(&parent, 10, 10);
    QWidget* loose = Child(&parent, 7, 8);
    loose->move(3, 4);
    parent.show(); // a hidden widget gets its resize events only when it is shown
    // Aligned out of side order on purpose: the sides are placed top, bottom, left, right.
    SetAlign(client, TAlign::Client);
    SetAlign(left, TAlign::Left);
    SetAlign(top1, TAlign::Top);
    SetAlign(bottom1, TAlign::Bottom);
    SetAlign(right, TAlign::Right);
    SetAlign(top2, TAlign::Top);
    SetAlign(bottom2, TAlign::Bottom);

    EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 300, 25));
    EXPECT_EQ(bottom1->geometry(), QRect(0, 370, 300, 30));
    EXPECT_EQ(bottom2->geometry(), QRect(0, 335, 300, 35));
    EXPECT_EQ(left->geometry(), QRect(0, 45, 40, 290));
    EXPECT_EQ(right->geometry(), QRect(250, 45, 50, 290));
    EXPECT_EQ(client->geometry(), QRect(40, 45, 210, 290));
    EXPECT_EQ(loose->geometry(), QRect(3, 4, 7, 8));
    EXPECT_EQ(GetAlign(top2), TAlign::Top);
    EXPECT_EQ(GetAlign(loose), TAlign::None);

    // At once, without an event loop pass: parent resize, hiding, showing, child resize.
    parent.resize(200, 300);
    EXPECT_EQ(bottom1->geometry(), QRect(0, 270, 200, 30));
    top1->hide();
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 200, 25));
    EXPECT_EQ(client->geometry(), QRect(40, 25, 110, 210));
    top1->show();
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 200, 25));
    bottom2->resize(200, 5);
    EXPECT_EQ(client->geometry(), QRect(40, 45, 110, 220));
}

TEST(AlignLayout, RealigningMovesAControlToTheEndOfItsSide)
{
    // The main window's surface panel toggle: pages (client) and a bottom panel under a
    // splitter become pages (top, keeping their height), splitter (top), panel (client).
    QWidget form;
    form.resize(300, 500);
    QWidget* bars = Child(&form, 300, 24);
    SetAlign(bars, TAlign::Top);
    QWidget* pages = Child(&form, 300, 100);
    SetAlign(pages, TAlign::Client);
    QWidget* panel = Child(&form, 300, 281);
    SetAlign(panel, TAlign::Bottom);
    QWidget* splitter = Child(&form, 300, 4);
    SetAlign(splitter, TAlign::Bottom);
    EXPECT_EQ(pages->geometry(), QRect(0, 24, 300, 191));
    EXPECT_EQ(splitter->geometry(), QRect(0, 215, 300, 4));

    SetAlign(pages, TAlign::Top);
    SetAlign(panel, TAlign::Client);
    SetAlign(splitter, TAlign::Bottom);
    SetAlign(splitter, TAlign::Top);
    EXPECT_EQ(pages->geometry(), QRect(0, 24, 300, 191));
    EXPECT_EQ(splitter->geometry(), QRect(0, 215, 300, 4));
    EXPECT_EQ(panel->geometry(), QRect(0, 219, 300, 281));
}

struct SplitterCase {
    const char* name;
    TAlign side;
    int delta;
    int expectedExtent;
};

TEST(Splitter, ResizesTheNeighbourOnItsSideWithinLimits)
{
    // Height 200: a 50-pixel neighbour, the 4-pixel splitter, 146 pixels of client.
    const SplitterCase cases[] = {
        {"bottom, up grows", TAlign::Bottom, -20, 70},
        {"bottom, down shrinks", TAlign::Bottom, 15, 35},
        {"bottom, not below MinSize", TAlign::Bottom, 40, 30},
        {"bottom, client keeps MinSize", TAlign::Bottom, -500, 166},
        {"top, down grows", TAlign::Top, 20, 70},
        {"top, up shrinks", TAlign::Top, -15, 35},
        {"top, client keeps MinSize", TAlign::Top, 500, 166},
    };
    for (const SplitterCase& c : cases) {
        QWidget form;
        form.resize(100, 200);
        QWidget* neighbour = Child(&form, 100, 50);
        SetAlign(neighbour, c.side);
        auto* splitter = new TSplitter(&form);
        splitter->resize(100, 4);
        SetAlign(splitter, c.side);
        QWidget* client = Child(&form, 10, 10);
        SetAlign(client, TAlign::Client);
        splitter->MoveBy(c.delta);
        EXPECT_EQ(neighbour->height(), c.expectedExtent) << c.name;
        EXPECT_EQ(client->height(), 200 - 4 - c.expectedExtent) << c.name;
    }
}

TEST(Splitter, FollowsAMouseDrag)
{
    QWidget form;
    form.resize(100, 300);
    QWidget* pages = Child(&form, 100, 10);
    SetAlign(pages, TAlign::Client);
    QWidget* panel = Child(&form, 100, 100);
    SetAlign(panel, TAlign::Bottom);
    auto* splitter = new TSplitter(&form);
    splitter->resize(100, 4);
    SetAlign(splitter, TAlign::Bottom);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(50, 2));
    QMouseEvent move(QEvent::MouseMove, QPointF(50, -38), splitter->mapToGlobal(QPointF(50, -38)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    EXPECT_EQ(panel->height(), 140); // live while dragging
    QTest::mouseRelease(splitter, Qt::LeftButton, {},
                        splitter->mapFromGlobal(move.globalPosition().toPoint()));
    EXPECT_EQ(panel->height(), 140);
    EXPECT_EQ(splitter->y(), 300 - 140 - 4);
}

TEST(PageControl, ChangeFollowsTheUserNotTheCode)
{
    TPageControl pages(nullptr);
    pages.resize(300, 200);
    for (const char* caption : {"Materials", "Images", "Shaders"})
        pages.AddSheet(caption);
    QSignalSpy change(&pages, &TPageControl::Change);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_EQ(pages.Page(1)->Caption(), "Images");
    EXPECT_EQ(pages.Page(2)->PageIndex(), 2);

    EXPECT_TRUE(pages.SetActivePageIndex(2));
    EXPECT_FALSE(pages.SetActivePageIndex(3));
    EXPECT_FALSE(pages.SetActivePageIndex(-1));
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_EQ(change.count(), 0);

    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    QTabBar* bar = pages.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_EQ(change.count(), 1);
}

TEST(ToolBar, LaysOutButtonsAndSeparatorsInARow)
{
    QWidget form;
    form.resize(300, 100);
    auto* bar = new TToolBar(&form);
    SetAlign(bar, TAlign::Top);
    TToolButton* check = bar->AddButton(TToolButtonStyle::Check, 1, "Toggle");
    TToolButton* sep = bar->AddSeparator();
    TToolButton* push = bar->AddButton(TToolButtonStyle::Button, 6, "Zoom In");
    EXPECT_EQ(check->geometry(), QRect(0, 0, 23, 22));
    EXPECT_EQ(sep->geometry(), QRect(23, 0, 8, 22));
    EXPECT_EQ(push->geometry(), QRect(31, 0, 23, 22));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 24));
    EXPECT_EQ(push->Hint(), "Zoom In");
    EXPECT_EQ(push->toolTip(), "Zoom In");
    bar->SetShowHint(false);
    EXPECT_TRUE(push->toolTip().isEmpty());
    EXPECT_EQ(push->ImageIndex(), 6);
    EXPECT_EQ(bar->Buttons().size(), 3u);
}

TEST(ToolBar, CheckButtonsStayDownAndCodeRunsNoClick)
{
    TToolBar bar(nullptr);
    TToolButton* check = bar.AddButton(TToolButtonStyle::Check, 0, "");
    TToolButton* push = bar.AddButton(TToolButtonStyle::Button, 0, "");
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    QSignalSpy checkClicks(check, &QAbstractButton::clicked);
    QSignalSpy pushClicks(push, &QAbstractButton::clicked);

    check->SetDown(true);
    EXPECT_TRUE(check->Down());
    EXPECT_EQ(checkClicks.count(), 0);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->Down()); // the click releases it, and its handler sees the new state
    ASSERT_EQ(checkClicks.count(), 1);
    EXPECT_FALSE(checkClicks[0][0].toBool());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->Down());

    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_FALSE(push->Down()); // a push button springs back
    EXPECT_EQ(pushClicks.count(), 1);
}

QImage Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

TEST(ImageList, DrawsItsPicturesAtTheirSize)
{
    TImageList images(16, 16);
    EXPECT_EQ(images.Add(Solid(16, 16, Qt::red)), 0);
    EXPECT_EQ(images.Add(Solid(32, 8, Qt::blue)), 1); // scaled to the list's size
    EXPECT_EQ(images.Picture(1).size(), QSize(16, 16));
    EXPECT_TRUE(images.Picture(2).isNull());

    QImage canvas = Solid(40, 20, Qt::white);
    {
        QPainter p(&canvas);
        images.Draw(p, 0, 0, 0);
        images.Draw(p, 20, 0, 1, false);
        images.Draw(p, 0, 0, 5); // outside the list: nothing
        images.Draw(p, 0, 0, -1);
    }
    EXPECT_EQ(canvas.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(16, 0), QColor(Qt::white));
    const QColor greyed = canvas.pixelColor(25, 5);
    EXPECT_EQ(greyed.red(), greyed.blue()); // greyed, not blue
    EXPECT_GT(greyed.red(), 127);
}

TEST(Graphics, EdgesUseTheSystemColours)
{
    QImage canvas = Solid(6, 6, Qt::green);
    {
        QPainter p(&canvas);
        const QRect inner = DrawEdge(p, canvas.rect(), TEdge::Raised);
        EXPECT_EQ(inner, QRect(2, 2, 2, 2));
        DrawEdge(p, QRect(0, 0, 6, 1), TEdge::Etched, esBottom); // one line: the outer ring
    }
    EXPECT_EQ(canvas.pixelColor(1, 5), SysColor(TSysColor::DkShadow3D));
    EXPECT_EQ(canvas.pixelColor(5, 1), SysColor(TSysColor::DkShadow3D));
    EXPECT_EQ(canvas.pixelColor(1, 1), SysColor(TSysColor::BtnHighlight));
    EXPECT_EQ(canvas.pixelColor(4, 4), SysColor(TSysColor::BtnShadow));
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(3, 0), SysColor(TSysColor::BtnHighlight));
}

class ShownCounter : public TForm {
public:
    int Shows = 0;

protected:
    void showEvent(QShowEvent* e) override
    {
        ++Shows;
        TForm::showEvent(e);
    }
};

TEST(Modal, AnAnswererStandsInForTheUser)
{
    ShownCounter form;
    {
        TModalAnswerScope answer([](TForm& f) {
            EXPECT_TRUE(f.isVisible());
            EXPECT_TRUE(f.isModal());
            f.SetModalResult(mrOk); // what an OK button does
            return mrCancel;
        });
        EXPECT_EQ(ShowModal(form), mrOk);
    }
    EXPECT_EQ(form.Shows, 1);
    EXPECT_FALSE(form.isVisible());
    {
        TModalAnswerScope answer([](TForm&) { return int(mrNo); });
        EXPECT_EQ(ShowModal(form), mrNo);
    }
    EXPECT_FALSE(form.isModal());
}

TEST(Modal, WithoutAnswererRunsUntilAResultOrClose)
{
    TForm form;
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(mrYes); });
    EXPECT_EQ(ShowModal(form), mrYes);
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(ShowModal(form), mrCancel);
}

TEST(Forms, BoundsRoundTripAndCloseActions)
{
    class FreeOnClose : public TForm {
    protected:
        void FormClose(TCloseAction& action) override { action = TCloseAction::Free; }
    };
    QPointer<TForm> freed = new FreeOnClose;
    // Set before the window has a frame, the outer size is met once it is shown; then the
    // bounds read back as they were set, so that saving and loading them keeps them.
    freed->SetBounds(30, 40, 200, 150);
    freed->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(freed));
    EXPECT_EQ(freed->Left(), 30);
    EXPECT_EQ(freed->Top(), 40);
    EXPECT_EQ(freed->Width(), 200);
    EXPECT_EQ(freed->Height(), 150);
    freed->SetBounds(freed->Left(), freed->Top(), freed->Width(), freed->Height());
    EXPECT_EQ(freed->Width(), 200);
    EXPECT_EQ(freed->Height(), 150);
    EXPECT_EQ(freed->WindowState(), TWindowState::Normal);
    freed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(freed.isNull());

    TForm hidden; // the default closes by hiding
    hidden.show();
    hidden.close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(hidden.isVisible());
}

TEST(Forms, BusyCursorNestsAndRestores)
{
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        TBusyCursor outer;
        {
            TBusyCursor inner;
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
