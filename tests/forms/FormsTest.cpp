/*
 * GoogleTest cases that build real Qt widgets and check a control layer on top of them: edge
 * alignment, splitters, tabbed pages, tool bars, panels, picture drawing and forms. Each test sets
 * up a small window, changes it through the layer's own calls or through simulated mouse events,
 * and then compares geometry, pixels, signal counts or results with values worked out by hand. A
 * QApplication must exist before the tests run, because they create widgets. Where a result
 * depends on the window system, a test first waits for the window to be exposed or placed; most
 * layout checks follow the change directly, with no event loop pass between.
 */
#include "Forms.h"
#include "ComCtrls.h"
#include "Controls.h"
#include "Graphics.h"
#include "ImgList.h"

#include <QApplication>
#include <QMetaEnum>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The parent owns the widget and deletes it along with itself, so the returned pointer is good
// only while the parent lives. As with other Qt children, one added to a parent that is already
// visible stays hidden until it is shown.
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

    // A top or bottom control keeps its height and takes the parent's full width, so the width of
    // 10 it was created with is lost.
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 300, 25));
    EXPECT_EQ(bottom1->geometry(), QRect(0, 370, 300, 30));
    // Bottom controls stack upwards in the order they were aligned: 400 - 30 = 370 for the first,
    // then 370 - 35 = 335.
    EXPECT_EQ(bottom2->geometry(), QRect(0, 335, 300, 35));
    // Left and right get the height between the stacks: from 20 + 25 = 45 down to 335, which is
    // 290.
    EXPECT_EQ(left->geometry(), QRect(0, 45, 40, 290));
    EXPECT_EQ(right->geometry(), QRect(250, 45, 50, 290));
    // The client takes what remains of the width, 300 - 40 - 50 = 210, although it was the first
    // to be aligned.
    EXPECT_EQ(client->geometry(), QRect(40, 45, 210, 290));
    EXPECT_EQ(loose->geometry(), QRect(3, 4, 7, 8));
    EXPECT_EQ(GetAlign(top2), TAlign::Top);
    EXPECT_EQ(GetAlign(loose), TAlign::None);

    // At once, without an event loop pass: parent resize, hiding, showing, child resize.
    parent.resize(200, 300);
    EXPECT_EQ(bottom1->geometry(), QRect(0, 270, 200, 30));
    top1->hide();
    // A hidden control gives up its room: top2 moves up by the 20 pixels of top1, and the client
    // runs from 25 to 300 - 30 - 35 = 235.
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 200, 25));
    EXPECT_EQ(client->geometry(), QRect(40, 25, 110, 210));
    top1->show();
    EXPECT_EQ(top2->geometry(), QRect(0, 20, 200, 25));
    // Only the height counts for a bottom control. At 5 instead of 35 the client ends at 300 - 30
    // - 5 = 265, so it is 265 - 45 = 220 high.
    bottom2->resize(200, 5);
    EXPECT_EQ(client->geometry(), QRect(40, 45, 110, 220));
}

TEST(AlignLayout, RealigningMovesAControlToTheEndOfItsSide)
{
    // The main window's surface panel toggle: pages (client) and a bottom panel under a
    // splitter become pages (top, keeping their height), splitter (top), panel (client).
    QWidget form;
    // This form is never shown, so the layout has to count children that are not visible merely
    // because their parent is not.
    form.resize(300, 500);
    QWidget* bars = Child(&form, 300, 24);
    SetAlign(bars, TAlign::Top);
    QWidget* pages = Child(&form, 300, 100);
    SetAlign(pages, TAlign::Client);
    QWidget* panel = Child(&form, 300, 281);
    SetAlign(panel, TAlign::Bottom);
    QWidget* splitter = Child(&form, 300, 4);
    SetAlign(splitter, TAlign::Bottom);
    // The panel starts at 500 - 281 = 219 and the splitter, aligned after it, sits above at 215.
    // That leaves 215 - 24 = 191 for the pages.
    EXPECT_EQ(pages->geometry(), QRect(0, 24, 300, 191));
    EXPECT_EQ(splitter->geometry(), QRect(0, 215, 300, 4));

    // Each call lays the form out again from the sizes of that moment. The pages carry the 191
    // pixels they had as client into the top side, which is why they have to change first.
    SetAlign(pages, TAlign::Top);
    SetAlign(panel, TAlign::Client);
    SetAlign(splitter, TAlign::Bottom);
    // Joining the top side last puts the splitter below the bars and the pages, at 24 + 191 = 215,
    // and the panel fills the 500 - 219 = 281 below it. Were it placed ahead of the pages, both
    // would end up in the wrong place.
    SetAlign(splitter, TAlign::Top);
    EXPECT_EQ(pages->geometry(), QRect(0, 24, 300, 191));
    EXPECT_EQ(splitter->geometry(), QRect(0, 215, 300, 4));
    EXPECT_EQ(panel->geometry(), QRect(0, 219, 300, 281));
}

// One splitter move. The name only labels a failure, and the expected extent is the neighbour's
// height afterwards.
struct SplitterCase {
    const char* name;
    TAlign side;
    // Positive moves the splitter down, which shrinks a bottom neighbour and grows a top one.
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
    // Every case gets a fresh form, so that no move starts from the sizes an earlier one left.
    for (const SplitterCase& c : cases) {
        QWidget form;
        form.resize(100, 200);
        QWidget* neighbour = Child(&form, 100, 50);
        SetAlign(neighbour, c.side);
        auto* splitter = new TSplitter(&form);
        splitter->resize(100, 4);
        // The splitter acts on the control next to it on its own side, so it is aligned after the
        // neighbour and lands on that control's inner edge.
        SetAlign(splitter, c.side);
        QWidget* client = Child(&form, 10, 10);
        SetAlign(client, TAlign::Client);
        // For a bottom neighbour the new height is 50 - delta. A delta of 40 would give 10 and is
        // raised to the minimum of 30; -500 would give 550 and is held at 200 - 4 - 30 = 166,
        // which leaves the client its own 30.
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

    // The splitter lies at y = 300 - 100 - 4 = 196 and is gripped at its own row 2. Dragging to
    // row -38 is 40 pixels up, so the panel grows from 100 to 140.
    QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(50, 2));
    // A move event names no button as its cause but lists the left one as held, which is how a
    // drag differs from plain hovering.
    QMouseEvent move(QEvent::MouseMove, QPointF(50, -38), splitter->mapToGlobal(QPointF(50, -38)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(splitter, &move);
    EXPECT_EQ(panel->height(), 140); // live while dragging
    // The splitter has moved under the pointer by now, so the global point is mapped again.
    // Releasing at the old local point of -38 would mean a further 40 pixels up.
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
    // The spy is attached after the sheets are added, so it counts just what follows. The changes
    // made by code below must leave it at 0, and the one mouse click must bring it to 1.
    QSignalSpy change(&pages, &TPageControl::Change);
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    EXPECT_EQ(pages.Page(1)->Caption(), "Images");
    EXPECT_EQ(pages.Page(2)->PageIndex(), 2);

    EXPECT_TRUE(pages.SetActivePageIndex(2));
    // An index past either end is refused with false and leaves the active page as it was.
    EXPECT_FALSE(pages.SetActivePageIndex(3));
    EXPECT_FALSE(pages.SetActivePageIndex(-1));
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_EQ(change.count(), 0);

    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    QTabBar* bar = pages.tabBar();
    // The tab's rectangle is in the tab bar's coordinates, so the click has to go to the bar and
    // not to the page control.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_EQ(change.count(), 1);
}

TEST(PageControl, APageShownLaterHasItsAlignedControlsPlaced)
{
    TPageControl pages(nullptr);
    pages.resize(300, 200);
    pages.AddSheet("First");
    TTabSheet* later = pages.AddSheet("Later");
    auto* filling = new QWidget(later);
    SetAlign(filling, TAlign::Client);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    // Both ways of switching are tried, since a page may be reached by a tab click or by a call.
    for (const bool byUser : {false, true}) {
        pages.SetActivePageIndex(0);
        // The control grows in both rounds while the second page is hidden, so the second round
        // cannot pass on the geometry left by the first. On being shown, the page must pass its
        // new size on to the control that fills it.
        pages.resize(pages.width() + 20, pages.height() + 10); // while the page is hidden
        if (byUser)
            QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {},
                              pages.tabBar()->tabRect(1).center());
        else
            pages.SetActivePageIndex(1);
        EXPECT_EQ(filling->geometry(), later->rect()) << (byUser ? "by the user" : "by code");
    }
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
    // Buttons are 23 wide and 22 high and a separator takes 8, so the row starts at 0, 23 and 23 +
    // 8 = 31.
    EXPECT_EQ(check->geometry(), QRect(0, 0, 23, 22));
    EXPECT_EQ(sep->geometry(), QRect(23, 0, 8, 22));
    EXPECT_EQ(push->geometry(), QRect(31, 0, 23, 22));
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 300, 24));
    EXPECT_EQ(push->Hint(), "Zoom In");
    EXPECT_EQ(push->toolTip(), "Zoom In");
    // Turning hints off has to reach buttons that already exist, not just those added later.
    bar->SetShowHint(false);
    EXPECT_TRUE(push->toolTip().isEmpty());
    EXPECT_EQ(push->ImageIndex(), 6);
    // The separator counts as a button in the list.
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

    // Setting the state by code must not emit the click signal; otherwise code that mirrors a
    // setting into the button would run the handler of that setting.
    check->SetDown(true);
    EXPECT_TRUE(check->Down());
    EXPECT_EQ(checkClicks.count(), 0);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(check->Down()); // the click releases it, and its handler sees the new state
    ASSERT_EQ(checkClicks.count(), 1);
    // The signal's argument is the state after the click: the button was down, so false is
    // reported.
    EXPECT_FALSE(checkClicks[0][0].toBool());
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(check->Down());

    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_FALSE(push->Down()); // a push button springs back
    EXPECT_EQ(pushClicks.count(), 1);
}

// The contents of a new QImage are undefined until it is filled, so the fill is needed before any
// pixel is compared.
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
    // Two pictures have the indices 0 and 1, so 2 is outside the list and gives a null picture
    // rather than an error.
    EXPECT_TRUE(images.Picture(2).isNull());

    QImage canvas = Solid(40, 20, Qt::white);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter p(&canvas);
        images.Draw(p, 0, 0, 0);
        // The last argument asks for the greyed look. The picture covers columns 20 to 35, which
        // leaves 16 to 19 white between the two.
        images.Draw(p, 20, 0, 1, false);
        images.Draw(p, 0, 0, 5); // outside the list: nothing
        images.Draw(p, 0, 0, -1);
    }
    // The last pixel of the first picture is red and the column after it is untouched, so the
    // picture is drawn at exactly 16 pixels.
    EXPECT_EQ(canvas.pixelColor(15, 15), QColor(Qt::red));
    EXPECT_EQ(canvas.pixelColor(16, 0), QColor(Qt::white));
    const QColor greyed = canvas.pixelColor(25, 5);
    EXPECT_EQ(greyed.red(), greyed.blue()); // greyed, not blue
    // Plain blue has a red part of 0, so a value above the middle also shows that the greyed
    // picture is light.
    EXPECT_GT(greyed.red(), 127);
}

TEST(Graphics, EdgesUseTheSystemColours)
{
    QImage canvas = Solid(6, 6, Qt::green);
    {
        QPainter p(&canvas);
        // A raised edge is two rings of one pixel each. Taking 2 off every side of the 6 by 6
        // square leaves the 2 by 2 rectangle at (2, 2).
        const QRect inner = DrawEdge(p, canvas.rect(), TEdge::Raised);
        EXPECT_EQ(inner, QRect(2, 2, 2, 2));
        // This line goes over the top row of the raised edge, and the last check reads its colour
        // at (3, 0).
        DrawEdge(p, QRect(0, 0, 6, 1), TEdge::Etched, esBottom); // one line: the outer ring
    }
    // Column 5 and row 5 belong to the outer ring; (1, 1) and (4, 4) are opposite corners of the
    // inner one. The middle stays green because an edge does not fill its inside.
    EXPECT_EQ(canvas.pixelColor(1, 5), SysColor(TSysColor::DkShadow3D));
    EXPECT_EQ(canvas.pixelColor(5, 1), SysColor(TSysColor::DkShadow3D));
    EXPECT_EQ(canvas.pixelColor(1, 1), SysColor(TSysColor::BtnHighlight));
    EXPECT_EQ(canvas.pixelColor(4, 4), SysColor(TSysColor::BtnShadow));
    EXPECT_EQ(canvas.pixelColor(2, 2), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(3, 0), SysColor(TSysColor::BtnHighlight));
}

// Counts the show events and passes each one on, so the form still goes through its normal
// showing.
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
        // While the scope lives, ShowModal calls this function instead of waiting for a user. The
        // form is truly shown and modal at that moment. A result set on the form wins over the
        // returned one, hence mrOk and not mrCancel.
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
        // Nothing is set on the form here, so the returned value becomes the result. The mrOk of
        // the first showing must not linger.
        TModalAnswerScope answer([](TForm&) { return int(mrNo); });
        EXPECT_EQ(ShowModal(form), mrNo);
    }
    EXPECT_FALSE(form.isModal());
}

TEST(Modal, WithoutAnswererRunsUntilAResultOrClose)
{
    TForm form;
    // ShowModal blocks until the form is done, so the action is queued beforehand and fires from
    // the event loop that runs inside the call.
    QTimer::singleShot(0, &form, [&] { form.SetModalResult(mrYes); });
    EXPECT_EQ(ShowModal(form), mrYes);
    // Closing without a result counts as cancelling, even though the showing before ended with
    // mrYes.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    EXPECT_EQ(ShowModal(form), mrCancel);
}

TEST(Modal, AnswersGoByFormNameInOrderAndMayOpenFurtherDialogs)
{
    TForm pageEditor;
    pageEditor.setObjectName("PageEditForm");
    TForm nameDialog;
    nameDialog.setObjectName("NameEditForm");
    std::vector<std::string> log;
    // Queued first, but for the name dialog: the page editor's answer is taken for it.
    TModalAnswerScope answers("NameEditForm", [&](TForm& f) {
        log.push_back("name");
        f.SetModalResult(mrOk);
        return int(mrCancel);
    });
    answers.Then("PageEditForm", [&](TForm& f) {
        log.push_back("page");
        // The page editor's answer has already been taken from the queue, so the name dialog finds
        // the one queued first. The nested showing runs inside the outer one and must leave it
        // intact.
        EXPECT_EQ(ShowModal(nameDialog), mrOk); // the page editor opens the name dialog
        {
            // A scope made inside a running answer leaves that answer running.
            TModalAnswerScope inner("NameEditForm", [&](TForm&) {
                log.push_back("inner name");
                return int(mrNo);
            });
            EXPECT_EQ(ShowModal(nameDialog), mrNo);
        }
        // Two dialogs have come and gone by now, and neither may have hidden the page editor or
        // ended its modal state.
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(f.isModal());
        return int(mrYes);
    });
    EXPECT_EQ(answers.Remaining(), 2);
    EXPECT_EQ(ShowModal(pageEditor), mrYes);
    EXPECT_EQ(answers.Remaining(), 0);
    // The order of the log shows the nesting: the page answer starts first although it was queued
    // second, and both name answers run inside it.
    EXPECT_EQ(log, (std::vector<std::string>{"page", "name", "inner name"}));
    // Nothing left to answer: cancelled at once rather than waiting for a user.
    EXPECT_EQ(ShowModal(pageEditor), mrCancel);
    EXPECT_FALSE(pageEditor.isVisible());
    EXPECT_FALSE(nameDialog.isVisible());
}

TEST(Modal, AFailingAnswerStillEndsTheShowing)
{
    TForm dialog;
    dialog.setObjectName("OptionsForm");
    TModalAnswerScope answers("OptionsForm", [](TForm&) -> int { throw std::runtime_error("x"); });
    // The exception reaches the caller of ShowModal, but only after the dialog is hidden and no
    // longer modal. A dialog left modal would block the other windows.
    EXPECT_THROW(ShowModal(dialog), std::runtime_error);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
}

TEST(Forms, BoundsRoundTripAndCloseActions)
{
    class FreeOnClose : public TForm {
    protected:
        void FormClose(TCloseAction& action) override { action = TCloseAction::Free; }
    };
    // The guarded pointer turns null when the form is destroyed, which lets the test see the
    // deletion without touching freed memory.
    QPointer<TForm> freed = new FreeOnClose;
    // Set before the window has a frame, the outer bounds are met once it is framed; they read
    // back as they were set all along, so that saving and loading them keeps them.
    freed->SetBounds(30, 40, 200, 150);
    EXPECT_EQ(QRect(freed->Left(), freed->Top(), freed->Width(), freed->Height()),
              QRect(30, 40, 200, 150));
    freed->show();
    // The frame is settled by the window system some time after the show, so the outer geometry is
    // compared only once the form reports itself placed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return freed->Placed(); }, 5000));
    EXPECT_EQ(freed->frameGeometry(), QRect(30, 40, 200, 150));
    const QSize client = freed->size();
    // Writing back the bounds just read must change nothing. If the frame were counted on one side
    // only, the window would grow or shrink by its thickness each time.
    freed->SetBounds(freed->Left(), freed->Top(), freed->Width(), freed->Height());
    EXPECT_EQ(freed->frameGeometry(), QRect(30, 40, 200, 150));
    EXPECT_EQ(freed->size(), client);
    EXPECT_EQ(freed->WindowState(), TWindowState::Normal);
    freed->close();
    // A deferred deletion waits for an event loop, and none runs here, so the posted deletions are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(freed.isNull());

    TForm hidden; // the default closes by hiding
    hidden.show();
    hidden.close();
    // Delivers a deletion in case closing had posted one. This form lives on the stack, so being
    // freed by default would be an error.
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
            // Asserted rather than expected, because the next line dereferences the pointer.
            ASSERT_NE(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner object takes back just its own cursor, so the wait cursor stays until the
        // outer one ends too.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

namespace {

// A border style with the window type, frame flag and size limits it should give. A fixed size
// shows as equal minimum and maximum sizes.
struct BorderCase {
    TForm::TFormBorderStyle style;
    Qt::WindowType type;
    bool frameless;
    bool fixedSize;
};

TEST(Forms, BorderStylesFrameTheWindowAndDockingLiftsThem)
{
    const BorderCase cases[] = {
        {TForm::bsSizeable, Qt::Window, false, false},
        {TForm::bsDialog, Qt::Dialog, false, true},
        {TForm::bsToolWindow, Qt::Tool, false, true},
        {TForm::bsNone, Qt::Window, true, false},
    };
    for (const BorderCase& c : cases) {
        const char* name = QMetaEnum::fromType<TForm::TFormBorderStyle>().valueToKey(c.style);
        TForm form;
        form.SetClientSize(220, 120);
        // Shown before the style changes, since Qt hides a window when its flags change and the
        // form has to show itself again.
        form.show();
        form.SetBorderStyle(c.style);
        EXPECT_TRUE(form.isVisible()) << name; // a new frame, the window still shown
        EXPECT_EQ(form.windowType(), c.type) << name;
        EXPECT_EQ(form.windowFlags().testFlag(Qt::FramelessWindowHint), c.frameless) << name;
        EXPECT_EQ(form.size(), QSize(220, 120)) << name;
        EXPECT_EQ(form.minimumSize() == form.maximumSize(), c.fixedSize) << name;
        // With minimum and maximum both at 220 by 120, a plain resize would be clamped, so the
        // limits have to move along with the size.
        form.SetClientSize(230, 130); // the code still sizes a fixed window
        EXPECT_EQ(form.size(), QSize(230, 130)) << name;
        EXPECT_EQ(form.property("BorderStyle").toInt(), c.style) << name;

        QWidget sheet;
        sheet.resize(300, 200);
        // Docking turns the window into a child of the sheet. A limit of 230 by 130 left in force
        // would keep it from filling the 300 by 200 sheet.
        form.setParent(&sheet, Qt::Widget);
        SetAlign(&form, TAlign::Client);
        EXPECT_EQ(form.geometry(), QRect(0, 0, 300, 200)) << name; // no size limits when docked
        // The sheet is declared after the form and so destroyed first, and it would delete its
        // children. The form must leave it, being a stack object.
        form.setParent(nullptr);
    }
}

TEST(Forms, PositionCentresTheWindowEachTimeItIsShown)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const std::pair<TForm::TPosition, QRect> cases[] = {
        {TForm::poScreenCenter, screen->geometry()},
        {TForm::poDesktopCenter, screen->virtualGeometry()},
    };
    for (const auto& [position, area] : cases) {
        TForm form;
        form.SetPosition(position);
        // The position of 5, 5 is meant to be overridden and the outer size kept. On an area 800
        // wide, (800 - 201) / 2 gives 299, the integer division dropping the half.
        form.SetBounds(5, 5, 201, 101);
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Placed(); }, 5000));
        const QRect expected(area.x() + (area.width() - 201) / 2,
                             area.y() + (area.height() - 101) / 2, 201, 101);
        EXPECT_EQ(form.frameGeometry(), expected) << position;
        form.hide();
        // Moves the form off centre, so the second check cannot pass on the placement from the
        // first show.
        form.SetBounds(0, 0, 201, 101);
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Placed(); }, 5000));
        EXPECT_EQ(form.frameGeometry(), expected) << position;
    }
    TForm designed; // poDesigned: where its bounds say
    designed.SetBounds(12, 34, 201, 101);
    designed.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return designed.Placed(); }, 5000));
    EXPECT_EQ(designed.frameGeometry().topLeft(), QPoint(12, 34));
}

TEST(Forms, PositionKeepsAClientSizeSetBeforeTheFirstShow)
{
    for (const TForm::TPosition position : {TForm::poScreenCenter, TForm::poDesktopCenter}) {
        TForm form;
        form.SetBorderStyle(TForm::bsDialog);
        form.SetPosition(position);
        // This is the size inside the frame. Centring has to move the window without taking it for
        // an outer size, which would shrink the client area by the frame.
        form.SetClientSize(233, 218);
        form.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Placed(); }, 5000));
        EXPECT_EQ(form.size(), QSize(233, 218)) << position;
    }
}

TEST(Forms, OnShowRunsBeforeEachShowingBehindTheFirewall)
{
    TForm form;
    form.setObjectName("MatteForm");
    int shows = 0;
    // The handler throws on both shows. The exception must stop inside the form, or it would leave
    // show() and the window would not appear.
    form.OnShow = [&](QObject* sender) {
        EXPECT_EQ(sender, &form);
        ++shows;
        throw std::runtime_error("show failed");
    };
    testing::internal::CaptureStderr();
    form.show();
    form.hide();
    form.show();
    // Ends the capture before the checks, then the text is searched for the form's object name,
    // the event and the exception's message.
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(shows, 2);
    EXPECT_TRUE(form.isVisible());
    EXPECT_NE(err.find("MatteForm.OnShow: show failed"), std::string::npos) << err;
}

TEST(Forms, ParentColorFollowsTheParentWhileDocked)
{
    QWidget sheet;
    QPalette pal = sheet.palette();
    pal.setColor(QPalette::Window, Qt::darkCyan);
    sheet.setPalette(pal);
    // Created without a parent and later docked, after which the sheet owns and deletes it.
    auto* form = new TForm;
    EXPECT_EQ(form->Color(), SysColor(TSysColor::BtnFace));
    form->SetParentColor(true);
    EXPECT_EQ(form->palette().color(QPalette::Window), SysColor(TSysColor::BtnFace)); // top level
    form->setParent(&sheet, Qt::Widget);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::darkCyan));
    pal.setColor(QPalette::Window, Qt::darkRed);
    // The form follows later changes of the sheet's palette too, not just the colour found on
    // docking.
    sheet.setPalette(pal);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::darkRed));
    // Only the window colour comes from the parent; the highlight colour stays the system's.
    EXPECT_EQ(form->palette().color(QPalette::Highlight), SysColor(TSysColor::Highlight));
    form->SetColor(Qt::yellow); // an own colour ends ParentColor
    EXPECT_FALSE(form->ParentColor());
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(Qt::yellow));
}

// Counts the paints it gets.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++Paints; }
};

TEST(Forms, TheUpdateLockLaysOutAndPaintsOnce)
{
    TForm form;
    form.SetClientSize(200, 200);
    auto* panel = new TPanel(&form);
    panel->resize(200, 50);
    SetAlign(panel, TAlign::Top);
    auto* client = new PaintCounter(&form);
    SetAlign(client, TAlign::Client);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QCoreApplication::processEvents();

    form.BeginUpdate();
    form.BeginUpdate(); // counted
    // Cleared after the first paints have been processed, so the count covers the locked stretch
    // and what follows it.
    client->Paints = 0;
    panel->resize(200, 80);
    panel->hide();
    panel->show();
    form.SetClientSize(220, 200);
    form.EndUpdate();
    QCoreApplication::processEvents();
    // One of the two locks is still held, so the client keeps its old place: 200 - 50 = 150 high
    // in a form that was 200 by 200.
    EXPECT_EQ(client->geometry(), QRect(0, 50, 200, 150)); // nothing laid out yet
    EXPECT_EQ(client->Paints, 0);
    EXPECT_TRUE(form.Updating());

    // The outermost call catches up with all the changes at once: the form is 220 wide, the panel
    // 80 high and the client 200 - 80 = 120.
    form.EndUpdate();
    EXPECT_FALSE(form.Updating());
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 220, 80));
    EXPECT_EQ(client->geometry(), QRect(0, 80, 220, 120));
    // Painting is posted to the event loop, so some time is given for a surplus paint to arrive
    // and be counted.
    QTest::qWait(50);
    EXPECT_EQ(client->Paints, 1);
    form.EndUpdate(); // unbalanced: no harm
    EXPECT_FALSE(form.Updating());
}

// The caption's ink sits at the side its alignment names, centred from top to bottom.
TEST(Panel, CaptionAlignment)
{
    struct TCase {
        TAlignment Alignment;
        // The first bound is inclusive and the second exclusive, matching the comparisons below.
        int InkFrom, InkTo; // columns the ink must lie within
    };
    for (const TCase c : {TCase{TAlignment::LeftJustify, 0, 50}, TCase{TAlignment::Center, 35, 85},
                          TCase{TAlignment::RightJustify, 70, 120}}) {
        TPanel panel(nullptr);
        panel.resize(120, 16);
        // Without a bevel, and on plain white, every pixel of another colour belongs to the
        // caption.
        panel.SetBevelOuter(TBevelCut::None);
        panel.SetColor(Qt::white);
        panel.SetCaption("Wood");
        panel.SetAlignment(c.Alignment);
        const QImage shot = panel.grab().toImage();
        // The limits start inside out, so the first inked pixel sets all four. If there is no ink,
        // right stays at -1 and the assertion after the loops stops the test.
        int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != QColor(Qt::white)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << int(c.Alignment);
        EXPECT_GE(left, c.InkFrom) << int(c.Alignment);
        EXPECT_LT(right, c.InkTo) << int(c.Alignment);
        // With rows 0 to 15, centred ink has top + bottom = 15. The sum shifts by 2 for each row
        // off centre, so 4 allows two rows: ink from 5 to 14 sums to 19 and still passes.
        EXPECT_LE(std::abs((top + bottom) - 15), 4) << int(c.Alignment); // about the middle row
    }
}

TEST(Panel, CaptionColourAndAutoSize)
{
    TPanel panel(nullptr);
    panel.resize(120, 40);
    panel.SetBevelOuter(TBevelCut::None);
    panel.SetColor(Qt::white);
    panel.SetCaption("Info");
    QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(Qt::white));
    bool inked = false; // the caption's ink, in the middle
    for (int x = 40; x < 80; ++x)
        inked = inked || shot.pixelColor(x, 20) != QColor(Qt::white);
    EXPECT_TRUE(inked);
    EXPECT_EQ(panel.property("Caption").toString(), "Info");

    // Top and bottom children decide the height, left and right ones the width, unaligned
    // ones their far edges; hidden ones take no room.
    panel.SetAutoSize(true);
    EXPECT_EQ(panel.size(), QSize(120, 40)); // no children: nothing decides
    panel.show();
    // The panel is already visible, so a new child has to be shown explicitly; hidden, it would
    // not count towards the size.
    const auto shown = [&](int width, int height, TAlign align) {
        QWidget* w = Child(&panel, width, height);
        SetAlign(w, align);
        w->show();
        return w;
    };
    QWidget* top = shown(10, 24, TAlign::Top);
    QWidget* bottom = shown(10, 6, TAlign::Bottom);
    // 24 + 6 = 30 decides the height, while the width stays at 120 because no child is aligned
    // left or right yet.
    EXPECT_EQ(panel.size(), QSize(120, 30));
    shown(15, 5, TAlign::Left);
    EXPECT_EQ(panel.size(), QSize(15, 30));
    QWidget* loose = shown(50, 50, TAlign::None);
    loose->move(10, 20);
    // The loose child's far edges are 10 + 50 = 60 and 20 + 50 = 70, both beyond the 15 by 30 that
    // the aligned children need, so they decide.
    EXPECT_EQ(panel.size(), QSize(60, 70));
    loose->hide();
    EXPECT_EQ(panel.size(), QSize(15, 30));
    top->resize(10, 30); // a tool bar growing
    EXPECT_EQ(panel.height(), 36);
    // Deleting a child must shrink the panel as well: 30 + 6 = 36 falls back to 30.
    delete bottom;
    EXPECT_EQ(panel.height(), 30);

    // Children placed before the panel is shown count when it is.
    TPanel early(nullptr);
    early.SetAutoSize(true);
    SetAlign(Child(&early, 10, 22), TAlign::Top);
    SetAlign(Child(&early, 10, 23), TAlign::Top);
    early.show();
    // The children were never shown on their own; they appear together with the panel, and their
    // heights add up to 22 + 23 = 45.
    EXPECT_EQ(early.height(), 45);
}

TEST(Panel, ReportsItsResizeToOnResize)
{
    TForm form;
    form.SetClientSize(100, 100);
    auto* panel = new TPanel(&form);
    SetAlign(panel, TAlign::Client);
    std::vector<QSize> sizes;
    panel->OnResize = [&](QObject* sender) {
        EXPECT_EQ(sender, panel);
        sizes.push_back(panel->size());
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    form.SetClientSize(140, 90);
    QCoreApplication::processEvents();
    // Reading the last element of an empty vector is undefined, so this must stop the test first.
    ASSERT_FALSE(sizes.empty());
    // Just the last report is compared, as the layout may pass through other sizes on the way.
    EXPECT_EQ(sizes.back(), QSize(140, 90));
}

} // namespace
