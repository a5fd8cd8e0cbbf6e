/*
 * Runs a form timer under a live Qt event loop and checks when it ticks, when it stays silent and
 * what it reports. Handlers capture locals by reference and count ticks; the ticks arrive while
 * qWaitFor or qWait processes events, so the code between the waits runs undisturbed. The timer is
 * a child of a widget declared before it and is therefore destroyed first.
 */
#include "Timer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int Patience = 5000; // ms to wait for a tick that must come

TEST(Timer, TicksWhileEnabledWithAnInterval)
{
    QWidget form;
    TTimer timer(&form);
    EXPECT_TRUE(timer.Enabled()); // the toolkit's defaults
    EXPECT_EQ(timer.Interval(), 1000);
    int ticks = 0;
    timer.OnTimer = [&](QObject* sender) {
        EXPECT_EQ(sender, &timer);
        ++ticks;
    };
    timer.SetInterval(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, Patience));

    timer.SetEnabled(false);
    // Cleared after the timer is off, so the count covers just the 30 ms of the wait.
    ticks = 0;
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0);

    timer.SetInterval(0);
    timer.SetEnabled(true);
    QTest::qWait(30);
    EXPECT_EQ(ticks, 0); // an interval of 0 never ticks
    timer.SetInterval(-5);
    EXPECT_EQ(timer.Interval(), 0);
}

TEST(Timer, ChangingTheIntervalOfARunningTimerStartsItsPeriodAfresh)
{
    QWidget form;
    TTimer timer(&form);
    QElapsedTimer clock;
    qint64 tickedAt = -1;
    timer.OnTimer = [&](QObject*) {
        // The clock is not valid until it is started, so a tick during the first 200 ms would not
        // be recorded, and later ticks cannot overwrite the first one.
        if (tickedAt < 0 && clock.isValid())
            tickedAt = clock.elapsed();
    };
    timer.SetInterval(300);
    QTest::qWait(200);
    // Kept running, the old period would end about 100 ms from now.
    clock.start();
    timer.SetInterval(500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tickedAt >= 0; }, Patience));
    EXPECT_GE(tickedAt, 490);
}

TEST(Timer, EnabledAndIntervalArePropertiesWithNotifications)
{
    QWidget form;
    TTimer timer(&form);
    QSignalSpy enabled(&timer, &TTimer::EnabledChanged);
    QSignalSpy interval(&timer, &TTimer::IntervalChanged);
    EXPECT_TRUE(timer.setProperty("Enabled", false));
    EXPECT_TRUE(timer.setProperty("Interval", 2000));
    timer.SetInterval(2000); // unchanged: no notification
    EXPECT_FALSE(timer.property("Enabled").toBool());
    EXPECT_EQ(timer.property("Interval").toInt(), 2000);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(interval.count(), 1);
}

TEST(Timer, AThrowingTickWritesOneLineAndTheTimerGoesOn)
{
    QWidget form;
    form.setObjectName("Form");
    TTimer timer(&form);
    timer.setObjectName("UpdateTimer");
    int ticks = 0;
    timer.OnTimer = [&](QObject*) {
        // One throw must give one line, and reaching the second tick proves that the exception did
        // not stop the timer.
        if (++ticks == 1)
            throw std::runtime_error("tick failed");
    };
    testing::internal::CaptureStderr();
    timer.SetInterval(1);
    const bool ticked = QTest::qWaitFor([&] { return ticks >= 2; }, Patience);
    timer.SetEnabled(false);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Swatchery4: Form.UpdateTimer.OnTimer: tick failed\n");
}

} // namespace
