#pragma once

#include <QString>

struct Options;
class MonitorView;
class UsageSource;

// The exit reservation: armed by the user, it counts consecutive monitor ticks
// whose usage sample is at or below Options::StartExitRate and starts the
// countdown once those ticks stand for Options::StartExitSec seconds.
class ExitReservationMonitor {
public:
    ExitReservationMonitor(const Options &options, UsageSource &usage, MonitorView &view);

    bool exitReserved() const { return m_exitReserved; }
    int lowUsageTicks() const { return m_lowUsageTicks; }

    // The reserve button's two captions (built in, or from the message add-in).
    void setReserveCaptions(const QString &idleCaption, const QString &armedCaption);
    QString rsvIdleCaption() const { return m_rsvIdleCaption; }
    QString rsvArmedCaption() const { return m_rsvArmedCaption; }

    void setCheckExitRsv(bool flag);
    void startCheckCPUusage(bool enabled);
    void setOptions2Real();
    void reserveButtonClicked();
    void tick();

    // The timer interval for an IntervalSec: IntervalSec x 1000 - 500 ms,
    // rounded half to even, kept within what a timer accepts.
    static int timerIntervalFor(double intervalSec);

private:
    void countSample(int sample);

    const Options &m_options;
    UsageSource &m_usage;
    MonitorView &m_view;
    bool m_exitReserved = false;
    int m_lowUsageTicks = 0;
    QString m_rsvIdleCaption;
    QString m_rsvArmedCaption;
};
