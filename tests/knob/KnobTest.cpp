/*
 * Checks a knob that keeps an integer position inside a range and derives a scaled value from it,
 * and an edit box that shows and sets that value. The first tests call the setters directly. The
 * KnobInput fixture shows a knob of known size and feeds it mouse, wheel and key events, while an
 * OnChange handler counts reports in Changes. The last test joins both widgets on one form, up to
 * the knob being deleted before the box.
 */
#include "Knob.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct ValueCase {
    const char* Name;
    int Min, Max, Multiplier, Divider;
    int Set;
    int Position;
    double Value;
    const char* Text;
};

// The value is the clamped position times multiplier over divider: 31 * 128 / 1 = 3968, and 5 * 1
// / 2 = 2.5 needs a real division. The large case gives 2e12, which no 32-bit int holds, and its
// text must have no exponent.
TEST(Knob, PositionIsClampedAndValueScaled)
{
    const ValueCase cases[] = {
        {"buffer knob in range", 1, 80, 128, 1, 31, 31, 3968, "3968"},
        {"buffer knob below", 1, 80, 128, 1, 0, 1, 128, "128"},
        {"buffer knob above", 1, 80, 128, 1, 100, 80, 10240, "10240"},
        {"delay knob above", 1, 500, 1, 1, 800, 500, 500, "500"},
        {"halves", 0, 10, 1, 2, 5, 5, 2.5, "2.5"},
        {"large values stay exact", 0, 2000000000, 1000, 1, 2000000000, 2000000000, 2e12,
         "2000000000000"},
        {"negative range", -50, -10, 3, 1, 0, -10, -30, "-30"},
    };
    for (const ValueCase& c : cases) {
        TKnob knob(nullptr);
        knob.SetRange(c.Min, c.Max);
        knob.SetMultiplier(c.Multiplier);
        knob.SetDivider(c.Divider);
        knob.SetPosition(c.Set);
        EXPECT_EQ(knob.Position(), c.Position) << c.Name;
        EXPECT_DOUBLE_EQ(knob.Value(), c.Value) << c.Name;
        EXPECT_EQ(knob.ValueText(), c.Text) << c.Name;
        EXPECT_EQ(knob.property("Position").toInt(), c.Position) << c.Name;
    }
}

TEST(Knob, ValueTurnsToTheNearestPosition)
{
    // 4000 / 128 = 31.25 gives 31, while 64 / 128 = 0.5 goes to the even 0 and ends at the minimum
    // 1. 1e300 fits no int, so it has to be limited while still a double.
    const std::pair<double, int> cases[] = {
        {4096, 32},  {4000, 31},  {3967, 31},
        {100, 1},    {64, 1},     {192, 2}, // 1.5 positions: halves go to even
        {320, 2},                           // 2.5 positions
        {1e300, 80}, {-1e300, 1}, {-5, 1},
    };
    for (const auto& [value, position] : cases) {
        TKnob knob(nullptr);
        knob.SetRange(1, 80);
        knob.SetMultiplier(128);
        knob.SetValue(value);
        EXPECT_EQ(knob.Position(), position) << value;
    }
    TKnob knob(nullptr);
    knob.SetRange(1, 80);
    knob.SetPosition(7);
    // Unlike 1e300 above, infinity does not go to the maximum; like NaN it leaves the position
    // alone.
    knob.SetValue(std::numeric_limits<double>::quiet_NaN());
    knob.SetValue(std::numeric_limits<double>::infinity());
    EXPECT_EQ(knob.Position(), 7);
}

TEST(Knob, RangeChangesKeepPositionInsideAndReportChanges)
{
    TKnob knob(nullptr);
    int changes = 0;
    knob.OnChange = [&](QObject*) { ++changes; };
    knob.SetPosition(50);
    knob.SetPosition(50);
    EXPECT_EQ(changes, 1); // no change, no report
    knob.SetMax(30);
    EXPECT_EQ(knob.Position(), 30);
    EXPECT_EQ(changes, 2);
    knob.SetMin(200); // above the maximum: the maximum follows
    EXPECT_EQ(knob.Min(), 200);
    EXPECT_EQ(knob.Max(), 200);
    EXPECT_EQ(knob.Position(), 200);
    knob.SetMax(-5); // below the minimum: the minimum follows
    EXPECT_EQ(knob.Min(), -5);
    EXPECT_EQ(knob.Position(), -5);
    // One report for each call that moved the position, to 50, 30, 200 and -5, even where a call
    // moved both limits.
    EXPECT_EQ(changes, 4);
    knob.SetMultiplier(0);
    knob.SetDivider(-2);
    EXPECT_EQ(knob.Multiplier(), 1);
    EXPECT_EQ(knob.Divider(), 1);
}

// A 200 x 200 knob over 0..270: one position a degree of the sweep.
class KnobInput : public ::testing::Test {
protected:
    // The range is set before the handler is attached, so Changes does not count it. The fixed
    // size puts the centre at (100, 100), which the drag points and Wheel rely on.
    void SetUp() override
    {
        Knob.resize(200, 200);
        Knob.SetRange(0, 270);
        Knob.OnChange = [this](QObject*) { ++Changes; };
        Knob.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Knob));
    }
    // The event states the left button as held on every call, so whether the knob turns depends on
    // the press and release sent before it.
    void Move(QPoint to)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), Knob.mapToGlobal(QPointF(to)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Knob, &move);
    }
    void Wheel(int delta)
    {
        const QPointF at(100, 100);
        QWheelEvent wheel(at, Knob.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Knob, &wheel);
    }
    TKnob Knob{nullptr};
    int Changes = 0;
};

TEST_F(KnobInput, DragTurnsThePointerAfterTheMouse)
{
    struct Step {
        const char* Name;
        QPoint At;
        int Position;
    };
    // Positions are degrees clockwise from the lower left end: top 135, right 135 + 90 = 225,
    // lower right 270. The lowest 90 degrees are a gap. The point (95, 190) lies in it and gives
    // 270 or 0 depending on the position before, so the order of the steps matters.
    const Step steps[] = {
        {"press at the top: the middle", {100, 10}, 135},
        {"right: three quarters", {190, 100}, 225},
        {"lower right, at the end of the sweep", {170, 170}, 270},
        {"into the gap: stays at the end", {95, 190}, 270},
        {"left: a quarter", {10, 100}, 45},
        {"into the gap from the low side", {95, 190}, 0},
        {"the centre keeps the position", {100, 100}, 0},
    };
    QTest::mousePress(&Knob, Qt::LeftButton, {}, steps[0].At);
    EXPECT_EQ(Knob.Position(), steps[0].Position) << steps[0].Name;
    for (const Step& s : steps) {
        Move(s.At);
        EXPECT_EQ(Knob.Position(), s.Position) << s.Name;
    }
    QTest::mouseRelease(&Knob, Qt::LeftButton, {}, QPoint(100, 100));
    Move(QPoint(100, 10)); // no button: no turning
    EXPECT_EQ(Knob.Position(), 0);
    for (const int p : {0, 90, 135, 200, 270}) // the pointer's tip reads back as its position
        EXPECT_EQ(Knob.PositionAt(Knob.PointerTip(p).toPoint()), p) << p;
}

TEST_F(KnobInput, WheelStepsANotchAtATime)
{
    Knob.SetPosition(100);
    Changes = 0;
    Wheel(120);
    EXPECT_EQ(Knob.Position(), 101);
    Wheel(-240);
    EXPECT_EQ(Knob.Position(), 99);
    Wheel(60); // half a notch: nothing yet
    EXPECT_EQ(Knob.Position(), 99);
    Wheel(60);
    EXPECT_EQ(Knob.Position(), 100);
    // The two-notch turn from 101 to 99 reports once and the first half notch not at all, so four
    // turns give three reports.
    EXPECT_EQ(Changes, 3);
    Knob.SetPosition(270);
    Wheel(120);
    EXPECT_EQ(Knob.Position(), 270);
}

TEST_F(KnobInput, KeysStepPageAndGoToTheEnds)
{
    // The keys act on one knob in sequence, so each expected position builds on the one before. A
    // page is 27 positions here, a tenth of the range.
    const std::pair<Qt::Key, int> keys[] = {
        {Qt::Key_Up, 101},     {Qt::Key_Right, 102},    {Qt::Key_Down, 101}, {Qt::Key_Left, 100},
        {Qt::Key_PageUp, 127}, {Qt::Key_PageDown, 100}, {Qt::Key_End, 270},  {Qt::Key_Up, 270},
        {Qt::Key_Home, 0},     {Qt::Key_Left, 0},
    };
    Knob.SetPosition(100);
    for (const auto& [key, position] : keys) {
        QTest::keyClick(&Knob, key);
        EXPECT_EQ(Knob.Position(), position) << key;
    }
}

TEST(KnobEdit, TypingTurnsTheKnobAndTheTextFollows)
{
    QWidget form;
    auto* knob = new TKnob(&form);
    knob->SetRange(1, 80);
    knob->SetMultiplier(128);
    knob->SetPosition(32);
    auto* edit = new TKnobEdit(&form);
    edit->SetKnob(knob);
    EXPECT_EQ(edit->Text(), "4096");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    edit->selectAll();
    QTest::keyClicks(edit, "4000");
    EXPECT_EQ(knob->Position(), 31); // moved while typing
    EXPECT_EQ(edit->Text(), "4000"); // the text is the user's until editing ends
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "3968");

    edit->selectAll();
    // 99999 / 128 is about 781, so the knob stops at 80 and the finished text is 80 * 128 = 10240.
    QTest::keyClicks(edit, "99999");
    EXPECT_EQ(knob->Position(), 80);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->Text(), "10240");

    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    EXPECT_EQ(knob->Position(), 80);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(edit->Text(), "10240");

    knob->SetPosition(1);
    EXPECT_EQ(edit->Text(), "128");
    delete knob; // the box outlives its knob
    // Changing the text must not reach the deleted knob, so the box has to have dropped its
    // pointer by now.
    edit->setText("5");
    EXPECT_EQ(edit->Knob(), nullptr);
}

} // namespace
