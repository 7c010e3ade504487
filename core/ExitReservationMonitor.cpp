// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExitReservationMonitor.h"

#include "core/MonitorView.h"
#include "core/Options.h"
#include "platform/log/SystemLog.h"

#include <algorithm>
#include <climits>
#include <cmath>

using platform::SuspendClock;

namespace {

using Hold = MonitorStatus::Hold;

bool holdsByName(const QList<Hold> &holding, const QString &name) {
    return std::any_of(holding.begin(), holding.end(),
                       [&name](const Hold &hold) { return hold.name == name; });
}

} // namespace

ExitReservationMonitor::ExitReservationMonitor(const Options &options, ActivitySource &activity,
                                               MonitorView &view, SuspendClock &suspendClock,
                                               LogLine log)
    : m_options(options), m_activity(activity), m_view(view), m_sleepCheck(suspendClock),
      m_log(log ? std::move(log) : LogLine(platform::logNotice)) {
    m_activity.deliverTo(
        [this](const std::optional<ActivitySource::Readings> &readings) { tick(readings); });
    // The ticks run from the first plan on, whatever a monitor before this
    // one left.
    m_activity.setRunning(true);
}

ExitReservationMonitor::~ExitReservationMonitor() {
    m_activity.setRunning(false);
    m_activity.deliverTo({});
}

// Arming or disarming always starts the count afresh, also when the state
// does not change. What holds the count is told anew from the next armed
// tick on. Arming reads the conditions not read while disarmed at once, for
// the next tick to compare with, and has that tick, when it was due, read
// what an armed count reads.
void ExitReservationMonitor::setCheckExitRsv(bool flag) {
    m_view.showArmed(flag);
    const bool arming = flag && !m_exitReserved;
    m_exitReserved = flag;
    if (arming) {
        m_activity.takeFirstReading(m_options, ActivitySource::Scope::Others);
    }
    m_lowUsageTicks = 0;
    m_loggedHolds.clear();
    if (m_planned) {
        followPlan();
    }
    publish();
}

// The monitor pauses for a dialog, or stops for good as the window closes:
// a tick's readings not yet delivered are dropped. The ticks start their
// interval afresh when they run again.
void ExitReservationMonitor::setMonitoringEnabled(bool enabled) {
    m_activity.setRunning(enabled);
}

// A new interval starts the ticks afresh.
void ExitReservationMonitor::setOptions2Real() {
    applyInterval();
    publish();
}

void ExitReservationMonitor::applyInterval() {
    followPlan();
}

void ExitReservationMonitor::followPlan() {
    m_planned = true;
    m_activity.follow({m_options, std::chrono::milliseconds(currentInterval()), scope()});
}

// Someone who starts typing while the countdown shows must be seen within a
// second, whatever IntervalSec says.
int ExitReservationMonitor::currentInterval() const {
    const int interval = timerIntervalFor(m_options.IntervalSec);
    return m_watch == Watch::Watching ? std::min(interval, watchIntervalMs) : interval;
}

void ExitReservationMonitor::reserveButtonClicked() {
    setCheckExitRsv(!m_exitReserved);
}

void ExitReservationMonitor::takeStartReading() {
    m_activity.takeFirstReading(m_options, scope());
}

// Readings that did not come in time (late, or stuck in a read that hangs)
// make a tick without a reading. The next ticks then read what the state
// after this one asks for, with the settings in force.
void ExitReservationMonitor::tick(const std::optional<ActivitySource::Readings> &readings) {
    if (readings) {
        readingsArrived(*readings);
    } else {
        noReading();
    }
    followPlan();
}

// The watch goes on reading everything without a gap: a condition told to
// skip would forget what it compares with, and its first reading after that
// would say nothing. An armed count asks the time since the last input only
// at the tick that would complete it.
ActivitySource::Scope ExitReservationMonitor::scope() const {
    if (m_watch == Watch::Watching) {
        return ActivitySource::Scope::Everything;
    }
    if (!m_exitReserved) {
        return ActivitySource::Scope::Figure;
    }
    return nextTickReachesGoal() ? ActivitySource::Scope::Goal : ActivitySource::Scope::Counting;
}

bool ExitReservationMonitor::readsEverything() const {
    return m_exitReserved || m_watch == Watch::Watching;
}

bool ExitReservationMonitor::nextTickReachesGoal() const {
    return (m_lowUsageTicks + 1.0) * m_options.IntervalSec >= m_options.StartExitSec;
}

// An interval that stands for no time (0, negative, NaN) gives the count no
// worth to cap.
int ExitReservationMonitor::ticksIn(std::chrono::milliseconds quietFor) const {
    if (!(m_options.IntervalSec > 0)) {
        return INT_MAX;
    }
    const double ticks = std::floor(quietFor.count() / 1000.0 / m_options.IntervalSec);
    return ticks >= INT_MAX ? INT_MAX : static_cast<int>(ticks);
}

// While nothing is counted, conditions not read (Skipped) are not shown as
// holding anything; once armed, and while a countdown is watched, one that
// was not read holds.
void ExitReservationMonitor::readingsArrived(const ActivitySource::Readings &readings) {
    std::optional<int> usage;
    std::optional<std::chrono::milliseconds> quietFor;
    QList<Hold> holding;
    m_deferred.clear();
    for (const ActivitySource::NamedReading &named : readings) {
        if (!usage) {
            usage = named.reading.usagePercent;
        }
        if (named.reading.quietFor) {
            quietFor =
                std::min(quietFor.value_or(*named.reading.quietFor), *named.reading.quietFor);
        }
        if (named.reading.state == ActivityCondition::State::Deferred) {
            m_deferred.append(named.name);
        }
        const bool unread = named.reading.state == ActivityCondition::State::Skipped;
        if (named.reading.holds() && (readsEverything() || !unread)) {
            holding.append({named.name, named.reading.detail, named.reading.logDetail});
        }
    }
    m_view.showUsage(usage ? QString::number(*usage) : QStringLiteral("–"));
    m_status.usagePercent = usage;
    m_status.holding = holding;
    noteUnavailable(readings);
    countTick(usage && holding.isEmpty(), quietFor);
}

// A condition that this machine cannot tell is left out, which the system
// log says once, armed or not, and again when it can be told after all. One
// not read this tick keeps what was known of it.
void ExitReservationMonitor::noteUnavailable(const ActivitySource::Readings &readings) {
    QStringList unavailable;
    for (const ActivitySource::NamedReading &named : readings) {
        const bool wasUnavailable = m_status.unavailable.contains(named.name);
        switch (named.reading.state) {
        case ActivityCondition::State::Unavailable:
            unavailable.append(named.name);
            if (!wasUnavailable) {
                m_log(QStringLiteral("left out, as nothing here tells it: %1")
                          .arg(named.reading.logDetail));
            }
            break;
        case ActivityCondition::State::Off:
            break;
        case ActivityCondition::State::Skipped:
        case ActivityCondition::State::Deferred:
            if (wasUnavailable) {
                unavailable.append(named.name);
            }
            break;
        default:
            if (wasUnavailable) {
                m_log(QStringLiteral("%1 can be told again").arg(named.name));
            }
            break;
        }
    }
    m_status.unavailable = unavailable;
}

void ExitReservationMonitor::noReading() {
    m_view.showUsage(QStringLiteral("–"));
    m_status.usagePercent.reset();
    m_status.holding = {Hold{QStringLiteral("readings"), m_options.activityTexts.readingsLate,
                             QStringLiteral("the readings did not come in time")}};
    m_deferred.clear();
    countTick(false);
}

// Only consecutive idle ticks count. With an IntervalSec of 0 or a huge
// StartExitSec the count never reaches its goal, so it stops at the largest
// int instead of overflowing. A condition that tells how long it has been
// quiet (input a while ago) makes the count worth no more idle ticks than
// that time holds: the countdown opens no sooner than had it been read at
// every tick. Only an idle tick opens the countdown, also with a
// StartExitSec of 0 or less. The countdown opens modally inside this call
// while the ticks go on, so further ticks arrive before it returns: count
// and reservation are cleared before it opens, and those ticks only watch
// it.
void ExitReservationMonitor::countTick(bool idle,
                                       std::optional<std::chrono::milliseconds> quietFor) {
    const bool slept = m_sleepCheck.sleptSinceLastLook().has_value();
    if (m_watch != Watch::None) {
        watchTick(idle);
        publish();
        return;
    }
    if (!m_exitReserved) {
        publish();
        return;
    }
    if (slept || !idle) {
        m_lowUsageTicks = 0;
    }
    if (idle && m_lowUsageTicks < INT_MAX) {
        ++m_lowUsageTicks;
    }
    if (idle && quietFor) {
        m_lowUsageTicks = std::min(m_lowUsageTicks, ticksIn(*quietFor));
    }
    logHolds(m_status.holding);
    if (idle && m_lowUsageTicks * m_options.IntervalSec >= m_options.StartExitSec) {
        m_lastGrounds = {m_lowUsageTicks * m_options.IntervalSec, m_status.usagePercent};
        m_lowUsageTicks = 0;
        setCheckExitRsv(false);
        openCountDown();
        return;
    }
    publish();
}

// A countdown withdrawn by activity arms the reservation again: the machine
// still goes off once the person leaves.
void ExitReservationMonitor::openCountDown() {
    m_watch = Watch::Watching;
    applyInterval();
    m_view.startCountDown();
    const bool withdrawn = m_watch == Watch::Withdrawn;
    m_watch = Watch::None;
    if (withdrawn) {
        m_log(QStringLiteral("reservation armed again: the idle count starts from zero"));
        setCheckExitRsv(true);
    }
    applyInterval();
}

// The same rule that holds the count withdraws the countdown.
void ExitReservationMonitor::watchTick(bool idle) {
    if (m_watch != Watch::Watching || idle) {
        return;
    }
    QStringList why;
    for (const Hold &hold : std::as_const(m_status.holding)) {
        why.append(hold.logDetail);
    }
    if (why.isEmpty()) {
        why.append(QStringLiteral("no processor usage figure"));
    }
    if (!m_view.withdrawCountDown()) {
        m_watch = Watch::Over;
        return;
    }
    m_watch = Watch::Withdrawn;
    m_log(QStringLiteral("countdown withdrawn: %1").arg(why.join(QStringLiteral("; "))));
}

void ExitReservationMonitor::countDownRequestSent() {
    if (m_watch != Watch::Watching) {
        return;
    }
    m_watch = Watch::Over;
    applyInterval();
}

// One line when something starts holding the armed count and one when it
// lets go, not one a tick. A condition deferred to the count's goal has not
// let go until it is asked again and says so.
void ExitReservationMonitor::logHolds(const QList<Hold> &holding) {
    for (const Hold &hold : holding) {
        if (!holdsByName(m_loggedHolds, hold.name)) {
            m_log(QStringLiteral("waiting: %1").arg(hold.logDetail));
        }
    }
    QList<Hold> logged = holding;
    for (const Hold &hold : std::as_const(m_loggedHolds)) {
        if (holdsByName(holding, hold.name)) {
            continue;
        }
        if (m_deferred.contains(hold.name)) {
            logged.append(hold);
        } else {
            m_log(QStringLiteral("no longer waiting for %1").arg(hold.name));
        }
    }
    m_loggedHolds = logged;
}

void ExitReservationMonitor::publish() {
    m_status.armed = m_exitReserved;
    m_status.lowSeconds = m_lowUsageTicks * m_options.IntervalSec;
    m_status.startExitSec = m_options.StartExitSec;
    m_status.howToExit = m_options.HowToExit;
    m_status.forced = m_options.ForceExit;
    if (m_shown == m_status) {
        return;
    }
    m_shown = m_status;
    m_view.showStatus(m_status);
}

// Only a hand-edited zelk.ini brings IntervalSec values outside 1..60 s, and
// they get a defined timer: the monitor never ticks more than twice a
// second, so an interval below half a second (0, negative ones, -infinity)
// runs at 500 ms, while the count still adds IntervalSec a tick and so
// reaches StartExitSec later, never sooner; one beyond INT_MAX ms (about
// 24.8 days), +infinity and NaN run at INT_MAX ms, the longest a timer
// accepts.
int ExitReservationMonitor::timerIntervalFor(double intervalSec) {
    // The default floating-point rounding mode, which nothing in the program
    // changes, rounds a half to the even neighbour.
    const double milliseconds = std::nearbyint(intervalSec * 1000.0);
    if (std::isnan(milliseconds) || milliseconds >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    if (milliseconds < shortestTimerMs) {
        return shortestTimerMs;
    }
    return static_cast<int>(milliseconds);
}
