/*
 * Keeps at most one Qt timer running: both setters store a changed value, let Restart replace that
 * timer, and only then signal the change, while ticks arrive in timerEvent.
 */
#include "Timer.h"

#include "ControlEvents.h"

#include <QTimerEvent>

#include <algorithm>

TTimer::TTimer(QObject* parent) : QObject(parent)
{
    Restart();
}

void TTimer::SetEnabled(bool enabled)
{
    if (enabled == Enabled_)
        return;
    Enabled_ = enabled;
    Restart();
    emit EnabledChanged(enabled);
}

void TTimer::SetInterval(int interval)
{
    interval = std::max(interval, 0);
    if (interval == Interval_)
        return;
    Interval_ = interval;
    Restart();
    emit IntervalChanged(interval);
}

void TTimer::Restart()
{
    // An id of 0 stands for no running timer, so there is nothing to kill.
    if (TimerId_ != 0)
        killTimer(TimerId_);
    TimerId_ = Enabled_ && Interval_ > 0 ? startTimer(Interval_, Qt::PreciseTimer) : 0;
}

void TTimer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != TimerId_) {
        QObject::timerEvent(event);
        return;
    }
    if (OnTimer)
        Dispatch(HandlerNameOf(this, "OnTimer").c_str(), [this] { OnTimer(this); });
}
