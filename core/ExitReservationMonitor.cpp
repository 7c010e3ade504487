#include "core/ExitReservationMonitor.h"

#include "core/MonitorView.h"
#include "core/Options.h"
#include "core/UsageSource.h"

#include <climits>
#include <cmath>

ExitReservationMonitor::ExitReservationMonitor(const Options &options, UsageSource &usage,
                                               MonitorView &view)
    : m_options(options), m_usage(usage), m_view(view) {
}

void ExitReservationMonitor::setReserveCaptions(const QString &idleCaption,
                                                const QString &armedCaption) {
    m_rsvIdleCaption = idleCaption;
    m_rsvArmedCaption = armedCaption;
}

// Arming or disarming always starts the count afresh, also when the state
// does not change.
void ExitReservationMonitor::setCheckExitRsv(bool flag) {
    m_view.showReserveCaption(flag ? m_rsvArmedCaption : m_rsvIdleCaption);
    m_exitReserved = flag;
    m_lowUsageTicks = 0;
}

void ExitReservationMonitor::startCheckCPUusage(bool enabled) {
    m_view.setTimerEnabled(enabled);
}

void ExitReservationMonitor::setOptions2Real() {
    m_view.setTimerInterval(timerIntervalFor(m_options.IntervalSec));
}

void ExitReservationMonitor::reserveButtonClicked() {
    setCheckExitRsv(!m_exitReserved);
}

// The countdown opens modally inside this call while the timer keeps running,
// so further ticks arrive before it returns. Count and reservation are cleared
// before it opens: those ticks only show the usage and cannot start a second
// countdown.
void ExitReservationMonitor::tick() {
    const int sample = m_usage.getCPUusage();
    m_view.showUsage(QString::number(sample));
    if (!m_exitReserved) {
        return;
    }
    countSample(sample);
    if (m_lowUsageTicks * m_options.IntervalSec >= m_options.StartExitSec) {
        m_lowUsageTicks = 0;
        setCheckExitRsv(false);
        m_view.startCountDown();
    }
}

// Only consecutive low samples count. With an IntervalSec of 0 or a huge
// StartExitSec the count never reaches its goal, so it stops at the largest
// int instead of overflowing.
void ExitReservationMonitor::countSample(int sample) {
    if (sample > m_options.StartExitRate) {
        m_lowUsageTicks = 0;
    } else if (m_lowUsageTicks < INT_MAX) {
        ++m_lowUsageTicks;
    }
}

// The timer runs 500 ms short of IntervalSec because each tick also spends
// 500 ms inside the sampler. Only a hand-edited zelk.ini brings values outside
// 1..60 s, and they get a defined timer: an interval that rounds below 1 ms
// (IntervalSec up to about 0.5, negative ones, -infinity) runs at 1 ms, where the
// sampler's own wait paces the ticks to one per 500 ms rather than a busy
// loop; one beyond INT_MAX ms (about 24.8 days), +infinity and NaN run at
// INT_MAX ms, the longest a timer accepts.
int ExitReservationMonitor::timerIntervalFor(double intervalSec) {
    // The default floating-point rounding mode, which nothing in the program
    // changes, rounds a half to the even neighbour.
    const double milliseconds = std::nearbyint(intervalSec * 1000.0 - 500.0);
    if (std::isnan(milliseconds) || milliseconds >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (milliseconds < 1.0) {
        return 1;
    }
    return static_cast<int>(milliseconds);
}
