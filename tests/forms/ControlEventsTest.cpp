/*
 * Plays mouse, wheel and key input into small Qt widgets that also derive from TControl, and
 * compares what their handlers logged with an exact expected sequence. Most mouse input enters at
 * the window, so Qt picks the receiving widget; keys, wheel turns and moves without a button go
 * straight to a widget. The handlers write into a log that each test owns and they hold by
 * reference, so the log has to live as long as events can arrive. The drag tests also watch the
 * application-wide override cursor, which must be gone once a drag is over.
 */
#include "ControlEvents.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TLog = std::vector<std::string>;

// The widget base comes first in the list, so it is already constructed when TControl receives the
// pointer to it. The other test controls keep the same order.
class TBox : public QWidget, public TControl {
public:
    explicit TBox(QWidget* parent) : QWidget(parent), TControl(this) {}
};

class TEditBox : public QLineEdit, public TControl {
public:
    explicit TEditBox(QWidget* parent) : QLineEdit(parent), TControl(this) {}
};

class TArea : public QAbstractScrollArea, public TControl {
public:
    explicit TArea(QWidget* parent) : QAbstractScrollArea(parent), TControl(this)
    {
        // The area has no content that would set a range, and without one the wheel test could not
        // see the scroll bar move.
        verticalScrollBar()->setRange(0, 100);
    }
};

// A window filled by a scroll area.
struct TAreaForm {
    // Declared before Area because Area's initializer takes its address as parent. The window then
    // owns the area, so nothing deletes it here.
    QWidget Window;
    TArea* Area = new TArea(&Window);
    TAreaForm()
    {
        Area->setGeometry(0, 0, 200, 200);
        Window.show();
        // EXPECT rather than ASSERT, because ASSERT returns from the function and that does not
        // compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
};

// An item view that reports clicks and key-ups after its own handling, as the list views do.
class TCheckList : public QListWidget, public TControl {
public:
    explicit TCheckList(QWidget* parent) : QListWidget(parent), TControl(this)
    {
        // Goes together with the two overrides below: each lets the list act first and then calls
        // AfterOwnHandling.
        FireClickAfterOwnHandling();
    }
    // Gives the check box rectangle of a row in viewport coordinates, as the style would place it.
    // The row must exist.
    QRect CheckRect(int row)
    {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = visualItemRect(item(row));
        // The option describes the view and not this item, so the check box has to be announced by
        // hand for the style to reserve room for it.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The list toggles a check box while it handles the release, so a click reported before
        // this call would still show the old state.
        QListWidget::mouseReleaseEvent(event);
        AfterOwnHandling(event);
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        QListWidget::keyReleaseEvent(event);
        AfterOwnHandling(event);
    }
};

// Whatever is neither left nor right is logged as "M".
std::string ButtonName(TMouseButton b)
{
    return b == TMouseButton::Left ? "L" : b == TMouseButton::Right ? "R" : "M";
}

// Puts the letters in the fixed order S, C, A, D, so Shift with a double click reads "SD"; "-"
// stands for none. Held mouse buttons are not part of the result.
std::string ShiftName(TShiftState s)
{
    std::string n;
    n += s.Shift ? "S" : "";
    n += s.Ctrl ? "C" : "";
    n += s.Alt ? "A" : "";
    n += s.Double ? "D" : "";
    return n.empty() ? "-" : n;
}

// Logs every mouse handler of a control as "what button shift x,y".
void LogMouse(TControl& c, TLog& log)
{
    // The handlers keep a reference to the caller's log and append to the same list, which is what
    // makes the order between different handlers testable.
    c.OnMouseDown = [&log](QObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.push_back("down " + ButtonName(b) + " " + ShiftName(s) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    c.OnMouseUp = [&log](QObject*, TMouseButton b, TShiftState s, int x, int y) {
        log.push_back("up " + ButtonName(b) + " " + ShiftName(s) + " " + std::to_string(x) + "," +
                      std::to_string(y));
    };
    c.OnClick = [&log](QObject*) { log.push_back("click"); };
    c.OnDblClick = [&log](QObject*) { log.push_back("dblclick"); };
}

// A form with two controls, under the window system's own mouse path.
struct TForm {
    // Owns both boxes as their Qt parent, so the raw pointers need no cleanup, and a test may
    // delete a box early because the box then leaves its parent.
    QWidget Window;
    TBox* Source;
    TBox* Target;
    TForm()
    {
        // The object names are not decoration: they turn up in the drag log and in the line
        // written for a throwing handler.
        Window.setObjectName("Form");
        Window.resize(300, 120);
        Source = new TBox(&Window);
        Source->setObjectName("Source");
        // The boxes share their top edge and lie 140 pixels apart, so one window point has two
        // readings: 20,30 in Target is window 170,40, which is 160,30 in Source. The expected logs
        // of the drag tests rely on these numbers.
        Source->setGeometry(10, 10, 100, 100);
        Target = new TBox(&Window);
        Target->setObjectName("Target");
        Target->setGeometry(150, 10, 100, 100);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }
    // The handle exists only once the native window has been created, which show() in the
    // constructor takes care of.
    QWindow* Handle() { return Window.windowHandle(); }
    // A point of a control in window coordinates.
    QPoint At(QWidget* w, QPoint p) { return w->mapTo(&Window, p); }
    void Press(QWidget* w, QPoint p, Qt::KeyboardModifiers m = {},
               Qt::MouseButton b = Qt::LeftButton)
    {
        // Sent to the window and not to the widget, so Qt's own delivery applies: after a press
        // the pressed widget keeps receiving the moves and the release, even when the point lies
        // over the other box.
        QTest::mousePress(Handle(), b, m, At(w, p));
    }
    void Move(QWidget* w, QPoint p) { QTest::mouseMove(Handle(), At(w, p)); }
    void Release(QWidget* w, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(Handle(), b, {}, At(w, p));
    }
};

TEST(ControlEvents, MouseHandlersSeeButtonShiftAndClientPosition)
{
    TForm form;
    TLog log;
    LogMouse(*form.Source, log);
    form.Source->OnMouseMove = [&log](QObject* sender, TShiftState s, int x, int y) {
        EXPECT_EQ(sender->objectName(), "Source");
        log.push_back("move " + std::string(s.Left ? "L " : "- ") + std::to_string(x) + "," +
                      std::to_string(y));
    };

    form.Press(form.Source, {5, 6}, Qt::ShiftModifier);
    form.Move(form.Source, {7, 8});
    form.Release(form.Source, {7, 8});
    form.Press(form.Source, {20, 30}, {}, Qt::RightButton);
    form.Release(form.Source, {20, 30}, Qt::RightButton);
    // Pressed inside, released outside: no click.
    form.Press(form.Source, {50, 50});
    // Local x 150 is beyond the box's width of 100. The release comes at a new point, so Qt
    // delivers a move first, which explains the "move L 150,50" that no Move call asked for.
    form.Release(form.Source, {150, 50});
    QTest::qWait(QApplication::doubleClickInterval() + 50); // the next press starts afresh
    QTest::mouseDClick(form.Handle(), Qt::LeftButton, {}, form.At(form.Source, {3, 4}));

    // The click is expected before the button-up of the same release, and the right button gives
    // no click. Moves between the clicks are absent because no button is held then.
    const TLog expected = {
        "down L S 5,6", "move L 7,8", "click", "up L - 7,8", "down R - 20,30", "up R - 20,30",
        "down L - 50,50", "move L 150,50", "up L - 150,50",
        // A double click: the first press and release, then the second press with Double.
        "down L - 3,4", "click", "up L - 3,4", "dblclick", "down L D 3,4", "up L - 3,4"};
    EXPECT_EQ(log, expected);
}

TEST(ControlEvents, ScrollAreaMouseArrivesInViewportCoordinates)
{
    TAreaForm form;
    TArea* area = form.Area;
    TLog log;
    LogMouse(*area, log);
    // The point is mapped out to the window and has to come back unchanged, so an offset between
    // the area and its viewport would show up in the log.
    const QPoint inViewport(12, 14);
    QTest::mouseClick(form.Window.windowHandle(), Qt::LeftButton, {},
                      area->viewport()->mapTo(&form.Window, inViewport));
    EXPECT_EQ(log, (TLog{"down L - 12,14", "click", "up L - 12,14"}));
    EXPECT_EQ(area->ClientWidget(), area->viewport());
}

TEST(ControlEvents, KeysArriveAsVirtualKeysAndHandlersMaySwallowOrReplaceThem)
{
    // One key as Qt sends it, with the code that the handlers should receive.
    struct TCase {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Virtual;
    };
    // The keypad modifier matters for plus and minus, which arrive as VK_ADD and VK_SUBTRACT;
    // Return and the keypad's Enter both arrive as VK_RETURN.
    const TCase cases[] = {
        {Qt::Key_A, {}, 'A'},
        {Qt::Key_7, {}, '7'},
        {Qt::Key_Delete, {}, VK_DELETE},
        {Qt::Key_Return, {}, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
        {Qt::Key_F5, {}, VK_F5},
        {Qt::Key_Escape, {}, VK_ESCAPE},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},
        {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Space, {}, VK_SPACE},
        {Qt::Key_PageDown, {}, VK_NEXT},
    };
    QWidget window;
    window.setObjectName("Form");
    auto* edit = new TEditBox(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    std::vector<int> down, up;
    edit->OnKeyDown = [&](QObject*, int& key, TShiftState) { down.push_back(key); };
    edit->OnKeyUp = [&](QObject*, int& key, TShiftState) { up.push_back(key); };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Virtual);
        down.clear();
        up.clear();
        QTest::keyClick(edit, c.Key, c.Modifiers);
        // Comparing whole vectors also catches a key that is reported twice.
        EXPECT_EQ(down, std::vector<int>{c.Virtual});
        EXPECT_EQ(up, std::vector<int>{c.Virtual});
    }

    edit->setText("ab");
    // With the cursor at the end, a Left that got through would leave it at 1.
    edit->setCursorPosition(2);
    // The key is passed by reference: writing 0 drops it, and writing another code makes the
    // control act on that key instead.
    edit->OnKeyDown = [](QObject*, int& key, TShiftState) {
        if (key == VK_LEFT)
            key = 0;
        else if (key == VK_UP)
            key = VK_HOME;
    };
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 2); // swallowed
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->cursorPosition(), 0); // replaced by Home
    EXPECT_EQ(edit->text(), "ab");

    TShiftState seen;
    edit->OnKeyDown = [&](QObject*, int&, TShiftState s) { seen = s; };
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(seen.Ctrl);
    EXPECT_TRUE(seen.Shift);
    EXPECT_FALSE(seen.Alt);
}

TEST(ControlEvents, WheelCallsOncePerNotchAndHandledStopsScrolling)
{
    TAreaForm form;
    TArea* area = form.Area;
    TLog log;
    // Captured by reference in both handlers, so the test can switch from claiming the notches to
    // declining them halfway through.
    bool handle = true;
    area->OnMouseWheelUp = [&](QObject*, TShiftState, QPoint pos, bool& handled) {
        log.push_back("up " + std::to_string(pos.x()) + "," + std::to_string(pos.y()));
        handled = handle;
    };
    area->OnMouseWheelDown = [&](QObject*, TShiftState, QPoint, bool& handled) {
        log.push_back("down");
        handled = handle;
    };
    // Sends one wheel event to the viewport with the given angle delta. Qt counts in eighths of a
    // degree, and 120 is the usual notch.
    const auto turn = [&](int delta) {
        const QPoint local(20, 30);
        QWheelEvent wheel(local, area->viewport()->mapToGlobal(local), {}, {0, delta}, Qt::NoButton,
                          {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(area->viewport(), &wheel);
    };
    // Unlike the mouse handlers, the wheel handlers receive the position in screen coordinates.
    const QPoint global = area->viewport()->mapToGlobal(QPoint(20, 30));
    const std::string up = "up " + std::to_string(global.x()) + "," + std::to_string(global.y());

    // 240 is two notches, so the handler runs twice for this single event.
    turn(240);
    EXPECT_EQ(log, (TLog{up, up}));
    turn(-120);
    turn(60); // half a notch: nothing yet
    // 60 and 60 add up to 120, so the unused part of a turn has to be kept from one event to the
    // next.
    turn(60);
    EXPECT_EQ(log, (TLog{up, up, "down", up}));
    // Starts in the middle of the 0 to 100 range, where a turn in either direction could change
    // the value.
    area->verticalScrollBar()->setValue(50);
    turn(-120);
    EXPECT_EQ(area->verticalScrollBar()->value(), 50); // handled
    handle = false;
    turn(-120);
    EXPECT_GT(area->verticalScrollBar()->value(), 50); // the area scrolls itself
}

TEST(ControlEvents, ResizeRunsOnResize)
{
    QWidget window;
    auto* box = new TBox(&window);
    int resized = 0;
    box->OnResize = [&](QObject*) { ++resized; };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Showing the window may resize the box too, so counting starts only here.
    resized = 0;
    box->resize(77, 33);
    EXPECT_EQ(resized, 1);
}

TEST(ControlEvents, ItemViewClickSeesTheToggledBox)
{
    QWidget window;
    auto* list = new TCheckList(&window);
    list->setGeometry(0, 0, 200, 200);
    auto* item = new QListWidgetItem("row", list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::vector<Qt::CheckState> seen;
    list->OnClick = [&](QObject*) { seen.push_back(item->checkState()); };
    list->OnKeyUp = [&](QObject*, int& key, TShiftState) {
        if (key == VK_SPACE)
            seen.push_back(item->checkState());
    };
    // The click lands on the check box itself, since a click elsewhere in the row would not toggle
    // it.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      list->viewport()->mapTo(&window, list->CheckRect(0).center()));
    list->setFocus();
    // Space acts on the current item, so the row has to be current before the key is sent.
    list->setCurrentRow(0);
    QTest::keyClick(list, Qt::Key_Space);
    // The click turns the box on and Space turns it off again. A click handler running ahead of
    // the list would have recorded Unchecked first. Two entries also mean that Space fired no
    // click.
    EXPECT_EQ(seen, (std::vector<Qt::CheckState>{Qt::Checked, Qt::Unchecked}));
}

TEST(ControlEvents, AThrowingHandlerWritesOneLineAndTheProgramGoesOn)
{
    TForm form;
    int after = 0;
    form.Source->OnClick = [](QObject*) { throw std::runtime_error("broken click"); };
    // The button-up follows the click within the same release, so this counter shows that the
    // exception did not cut the rest of the handling short.
    form.Source->OnMouseUp = [&](QObject*, TMouseButton, TShiftState, int, int) { ++after; };
    testing::internal::CaptureStderr();
    QTest::mouseClick(form.Handle(), Qt::LeftButton, {}, form.At(form.Source, {5, 5}));
    const std::string err = testing::internal::GetCapturedStderr();
    // The line is made of the object names from the window down, the handler's name and the
    // exception's text. All captured output is compared, so a second line would fail as well.
    EXPECT_EQ(err, "Swatchery4: Form.Source.OnClick: broken click\n");
    EXPECT_EQ(after, 1);
}

// The moves from which a drag case is put together; the switch in the automatic drag test turns
// each into input and, for some, checks the cursor.
enum class TStep { Nudge, OverTarget, OverNothing, Escape, ReleaseOnTarget, ReleaseOnSource };

// Accept is the answer the target gives while the drag is over it, and Expected is the complete
// log in order.
struct TDragCase {
    const char* Name;
    bool Accept;
    std::vector<TStep> Steps;
    TLog Expected;
};

// Logs the drag handlers of a source and a target.
void LogDrag(TForm& form, TLog& log, const bool& accept)
{
    // Logged so that a test can tell a plain click from a drag: a press that became a drag must
    // not leave a "click" entry.
    form.Source->OnClick = [&log](QObject*) { log.push_back("click"); };
    form.Source->OnStartDrag = [&log](QObject* sender) {
        log.push_back("start " + sender->objectName().toStdString());
    };
    form.Source->OnEndDrag = [&log](QObject*, QObject* target, int x, int y) {
        log.push_back("end " + (target ? target->objectName().toStdString() : "none") + " " +
                      std::to_string(x) + "," + std::to_string(y));
    };
    // The answer is read through a reference at each call, so the caller's variable must stay
    // alive. The captured accept and the parameter Accept differ only in case.
    form.Target->OnDragOver = [&log, &accept](QObject*, QObject* source, int x, int y,
                                              TDragState state, bool& Accept) {
        // Indexed by the numeric value of the state, so the order has to match the enumerators of
        // TDragState.
        const char* names[] = {"enter", "leave", "move"};
        log.push_back(std::string("over ") + names[static_cast<int>(state)] + " " +
                      std::to_string(x) + "," + std::to_string(y) + " from " +
                      source->objectName().toStdString());
        Accept = accept;
    };
    form.Target->OnDragDrop = [&log](QObject*, QObject* source, int x, int y) {
        log.push_back("drop " + std::to_string(x) + "," + std::to_string(y) + " from " +
                      source->objectName().toStdString());
    };
}

TEST(DragDrop, AutomaticDragThroughTheMousePath)
{
    using S = TStep;
    // Coordinates belong to the control named in the entry, and to the source when the drag ends
    // with none. Returning to 50,50 in Source is window 60,60, hence "over leave -90,50" for the
    // target. The refused drop at 20,30 in Target ends as 160,30 in Source.
    const TDragCase cases[] = {
        {"accepted",
         true,
         {S::OverTarget, S::ReleaseOnTarget},
         {"start Source", "over enter 20,30 from Source", "over move 20,30 from Source",
          "drop 20,30 from Source", "end Target 20,30"}},
        {"refused",
         false,
         {S::OverTarget, S::ReleaseOnTarget},
         {"start Source", "over enter 20,30 from Source", "over move 20,30 from Source",
          "over leave 20,30 from Source", "end none 160,30"}},
        {"left the target before the release",
         true,
         {S::OverTarget, S::OverNothing, S::ReleaseOnSource},
         {"start Source", "over enter 20,30 from Source", "over move 20,30 from Source",
          "over leave -90,50 from Source", "end none 50,50"}},
        {"cancelled with Escape",
         true,
         {S::OverTarget, S::Escape, S::ReleaseOnTarget},
         {"start Source", "over enter 20,30 from Source", "over move 20,30 from Source",
          "over leave 20,30 from Source", "end none 160,30"}},
        {"threshold not reached", true, {S::Nudge, S::ReleaseOnSource}, {"click"}},
    };
    for (const TDragCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new form for each case, so no handler or half-finished drag carries over.
        TForm form;
        TLog log;
        bool accept = c.Accept;
        LogDrag(form, log, accept);
        form.Source->DragMode = TDragMode::Automatic;
        const QPoint press(50, 50);
        form.Press(form.Source, press);
        // Dragging is already true after the press, although OnStartDrag waits for the threshold;
        // the nudge case ends with a click and no "start" entry.
        EXPECT_TRUE(form.Source->Dragging());
        for (TStep step : c.Steps) {
            switch (step) {
            case S::Nudge:
                form.Move(form.Source, press + QPoint(3, 2));
                break;
            case S::OverTarget:
                form.Move(form.Source, press + QPoint(10, 0)); // past the threshold
                // This one move produces both the enter and the first move entry.
                form.Move(form.Target, {20, 30});
                // ASSERT, because the next statement dereferences the cursor.
                ASSERT_NE(QApplication::overrideCursor(), nullptr);
                EXPECT_EQ(QApplication::overrideCursor()->shape(),
                          c.Accept ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
                break;
            case S::OverNothing:
                // The drag is under way by now, so coming back to the point of the press does not
                // undo it. Source has no OnDragOver handler, which makes it a place that refuses.
                form.Move(form.Source, press);
                EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
                break;
            case S::Escape:
                // The case still releases the button afterwards, which shows that a cancelled drag
                // logs nothing more.
                QTest::keyClick(form.Source, Qt::Key_Escape);
                break;
            case S::ReleaseOnTarget:
                form.Release(form.Target, {20, 30});
                break;
            case S::ReleaseOnSource:
                form.Release(form.Source, press);
                break;
            }
        }
        EXPECT_EQ(log, c.Expected);
        EXPECT_FALSE(form.Source->Dragging());
        // The override cursor belongs to the whole application, so one left behind would leak into
        // the next case.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(DragDrop, PressAndHoldBeginsAnImmediateDragWithoutMoving)
{
    TForm form;
    TLog log;
    bool accept = true;
    LogDrag(form, log, accept);
    QTimer hold;
    hold.setSingleShot(true);
    hold.setInterval(20);
    // With true the drag starts at once instead of waiting for the mouse to travel.
    QObject::connect(&hold, &QTimer::timeout, [&] { form.Source->BeginDrag(true); });
    form.Source->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) { hold.start(); };
    form.Press(form.Source, {40, 40});
    // Runs the event loop well past the 20 ms of the timer, which could not fire otherwise.
    QTest::qWait(60);
    ASSERT_EQ(log, TLog{"start Source"}); // started where the press was: no target there
    form.Move(form.Target, {5, 6});
    form.Release(form.Target, {5, 6});
    EXPECT_EQ(log, (TLog{"start Source", "over enter 5,6 from Source", "over move 5,6 from Source",
                         "drop 5,6 from Source", "end Target 5,6"}));
}

TEST(DragDrop, AManualDragWaitsForItsThresholdAndEndDragEndsIt)
{
    TForm form;
    TLog log;
    bool accept = true;
    LogDrag(form, log, accept);
    form.Source->OnMouseDown = [&](QObject*, TMouseButton, TShiftState, int, int) {
        // The second argument replaces the threshold: going from x 10 to 35 is 25 pixels, short of
        // 30, so the log is still empty after the first move.
        form.Source->BeginDrag(false, 30);
    };
    form.Press(form.Source, {10, 10});
    form.Move(form.Source, {35, 10});
    EXPECT_EQ(log, TLog{});
    form.Move(form.Target, {1, 2}); // 30 pixels and more from the press
    form.Target->EndDrag(true);     // not the target's drag: nothing
    EXPECT_TRUE(form.Source->Dragging());
    // Ends the drag with a drop at the last position while the button is still down. The later
    // release must add nothing to the five entries.
    form.Source->EndDrag(true);
    EXPECT_EQ(log, (TLog{"start Source", "over enter 1,2 from Source", "over move 1,2 from Source",
                         "drop 1,2 from Source", "end Target 1,2"}));
    EXPECT_FALSE(form.Source->Dragging());
    form.Release(form.Target, {1, 2});
    EXPECT_EQ(log.size(), 5u);
}

TEST(DragDrop, AReleaseThatWentElsewhereEndsTheDrag)
{
    // A move with no button held after a press: the release never reached the module.
    const auto moveWithoutButtons = [](TForm& form, QPoint p) {
        // Built by hand, because the test needs a move that claims no button is held although the
        // press was never released.
        QMouseEvent move(QEvent::MouseMove, p, form.Source->mapToGlobal(p), Qt::NoButton,
                         Qt::NoButton, {});
        QApplication::sendEvent(form.Source, &move);
    };
    // Covers a drag still waiting for its threshold and one already over the target.
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "moving" : "below the threshold");
        TForm form;
        TLog log;
        bool accept = true;
        LogDrag(form, log, accept);
        int moves = 0;
        form.Source->OnMouseMove = [&](QObject*, TShiftState, int, int) { ++moves; };
        form.Source->setMouseTracking(true); // moves without a button reach it
        form.Source->DragMode = TDragMode::Automatic;
        form.Press(form.Source, {50, 50});
        if (moving)
            form.Move(form.Target, {20, 30});
        // Discards whatever was counted before, so the check below concerns the single move that
        // follows.
        moves = 0;
        moveWithoutButtons(form, {60, 60});
        EXPECT_FALSE(form.Source->Dragging());
        EXPECT_EQ(moves, 1); // the move reaches the control again
        // Below the threshold nothing was ever logged. Otherwise the drag ends without a drop,
        // even though the target had accepted, and reports the point in Source.
        EXPECT_EQ(log.empty() ? "" : log.back(), moving ? "end none 60,60" : "");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        form.Release(form.Source, {60, 60}); // the window system's own button state
    }
}

TEST(DragDrop, AThrowingDropHandlerEndsTheDragAndTheProgramGoesOn)
{
    TForm form;
    TLog log;
    bool accept = true;
    LogDrag(form, log, accept);
    // Replaces the handler that LogDrag installed, so it has to be set after that call.
    form.Target->OnDragDrop = [](QObject*, QObject*, int, int) {
        throw std::runtime_error("bad drop");
    };
    form.Source->DragMode = TDragMode::Automatic;
    form.Press(form.Source, {50, 50});
    form.Move(form.Target, {20, 30});
    testing::internal::CaptureStderr();
    form.Release(form.Target, {20, 30});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Swatchery4: Form.Target.OnDragDrop: bad drop\n");
    // The end entry still names the target: a drop whose handler throws does not turn into a
    // cancelled drag.
    EXPECT_EQ(log.back(), "end Target 20,30");
    EXPECT_FALSE(form.Source->Dragging());
}

TEST(DragDrop, ASourceDeletedDuringItsDragEndsIt)
{
    TForm form;
    TLog log;
    bool accept = true;
    LogDrag(form, log, accept);
    form.Source->DragMode = TDragMode::Automatic;
    form.Press(form.Source, {50, 50});
    form.Move(form.Target, {20, 30});
    // From here on form.Source dangles and must not be used, which is why the release goes through
    // Target.
    delete form.Source;
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    form.Release(form.Target, {20, 30}); // no drop, no crash
    // The last move stays the final entry, so neither a leave nor an end is reported for a source
    // that no longer exists.
    EXPECT_EQ(log.back(), "over move 20,30 from Source");
}

TEST(VirtualKeys, RoundTripToQtKeys)
{
    for (int vk : {int('A'), int('Z'), int('0'), int(VK_DELETE), int(VK_RETURN), int(VK_F5),
                   int(VK_ADD), int(VK_HOME), int(VK_ESCAPE)}) {
        const int qt = QtKeyFromVirtualKey(vk);
        ASSERT_NE(qt, 0) << vk;
        // Qt uses the same key for both plus keys, so only the keypad modifier leads back to
        // VK_ADD.
        const Qt::KeyboardModifiers m = vk == VK_ADD ? Qt::KeypadModifier : Qt::NoModifier;
        EXPECT_EQ(VirtualKeyFromQt(qt, m), vk);
    }
    // Zero means "no counterpart" in both directions.
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_unknown, {}), 0);
    EXPECT_EQ(QtKeyFromVirtualKey(0xFF), 0);
}

} // namespace
