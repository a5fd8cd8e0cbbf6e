// A timer component: OnTimer every Interval milliseconds while Enabled.
//
// As in the form toolkit it starts enabled with an interval of 1000 ms; an interval of 0 never
// ticks. Changing the interval of a running timer starts its period afresh; setting a value it
// already has changes nothing. Ticks are timed precisely (to the millisecond), since the
// windows use intervals down to 1 ms. OnTimer runs behind the firewall.
#pragma once

#include "Events.h"

#include <QObject>

class TTimer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled NOTIFY EnabledChanged)
    Q_PROPERTY(int Interval READ Interval WRITE SetInterval NOTIFY IntervalChanged)
public:
    explicit TTimer(QObject* parent);

    bool Enabled() const { return Enabled_; }
    void SetEnabled(bool enabled);
    int Interval() const { return Interval_; }
    // Milliseconds; a negative interval is taken as 0.
    void SetInterval(int interval);

    TNotifyEvent OnTimer;

signals:
    void EnabledChanged(bool enabled);
    void IntervalChanged(int interval);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void Restart();

    bool Enabled_ = true;
    int Interval_ = 1000;
    int TimerId_ = 0;
};
