// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExitReservationMonitor.h"
#include "core/MonitorView.h"
#include "core/Options.h"
#include "core/StatusLine.h"

#include "FakeSuspendClock.h"
#include "PendingActivity.h"
#include "TestReadings.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Sample = std::optional<int>;
using State = ActivityCondition::State;
using Readings = ActivitySource::Readings;

// Records what the monitor asks of the main window, in order; the activity
// source of the fixture adds the intervals of the ticks and their pauses.
class RecordingView : public MonitorView {
public:
    QStringList events;
    QString usageText;
    std::vector<MonitorStatus> statuses;
    int countDowns = 0;
    std::function<void()> duringCountDown;

    // The window captions its reserve button by the state.
    void showArmed(bool armed) override {
        events << (armed ? QStringLiteral("caption armed") : QStringLiteral("caption idle"));
    }
    void showUsage(const QString &text) override {
        usageText = text;
        events << QStringLiteral("usage ") + text;
    }
    void showStatus(const MonitorStatus &status) override { statuses.push_back(status); }
    void startCountDown() override {
        ++countDowns;
        events << QStringLiteral("countdown");
        if (duringCountDown) {
            duringCountDown();
        }
    }
    // False: the countdown can no longer be withdrawn.
    bool withdrawable = true;
    int withdrawals = 0;
    bool withdrawCountDown() override {
        ++withdrawals;
        events << QStringLiteral("withdraw");
        return withdrawable;
    }
};

class MonitorFixture {
protected:
    MonitorFixture() { activity.events = &view.events; }

    // One tick that brings these readings.
    void tickWith(const Readings &readings) {
        activity.ready(readings);
        activity.tick();
    }
    // One tick that finds the processor at `sample` and nothing else going on.
    void tickWith(Sample sample) {
        tickWith(Readings{TestReadings::processor(sample, options.StartExitRate)});
    }
    // A quiet processor and one more condition in `state`.
    void tickWithCondition(State state) {
        tickWith(Readings{TestReadings::processor(0, options.StartExitRate),
                          TestReadings::condition(u"network"_s, state)});
    }

    Options options;
    PendingActivity activity;
    RecordingView view;
    FakeSuspendClock clock;
    QStringList logLines;
    ExitReservationMonitor monitor{options, activity, view, clock,
                                   [this](const QString &line) { logLines << line; }};
};

struct TickCase {
    const char *name;
    Options options;
    bool armed;
    std::vector<Sample> samples;     // nullopt: no usage could be read
    std::vector<int> ticksAfterEach; // lowUsageTicks after each sample
    int countDownTick;               // 1-based tick that starts the countdown, 0 for none
};

void PrintTo(const TickCase &tickCase, std::ostream *out) {
    *out << tickCase.name;
}

class MonitorTickTest : public MonitorFixture, public testing::TestWithParam<TickCase> {};

TEST_P(MonitorTickTest, CountsIdleTicksAndStartsTheCountdownOnTime) {
    const TickCase &tickCase = GetParam();
    options = tickCase.options;
    monitor.setCheckExitRsv(tickCase.armed);

    for (std::size_t i = 0; i < tickCase.samples.size(); ++i) {
        const int tickNumber = static_cast<int>(i) + 1;
        SCOPED_TRACE(testing::Message() << "tick " << tickNumber);
        tickWith(tickCase.samples[i]);

        const Sample sample = tickCase.samples[i];
        EXPECT_EQ(view.usageText, sample ? QString::number(*sample) : QStringLiteral("–"));
        EXPECT_EQ(monitor.lowUsageTicks(), tickCase.ticksAfterEach[i]);
        const bool countDownStarted =
            tickCase.countDownTick && tickNumber >= tickCase.countDownTick;
        EXPECT_EQ(view.countDowns, countDownStarted ? 1 : 0);
        EXPECT_EQ(monitor.exitReserved(), tickCase.armed && !countDownStarted);
    }
}

Options withInterval(double intervalSec, double startExitSec) {
    Options options;
    options.IntervalSec = intervalSec;
    options.StartExitSec = startExitSec;
    return options;
}

Options withStartExitSec(double startExitSec) {
    return withInterval(3, startExitSec);
}

Options withThreshold(double startExitRate) {
    Options options;
    options.StartExitRate = startExitRate;
    return options;
}

// Ticks after the countdown has started find the reservation disarmed: they
// only show the sample.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MonitorTickTest,
    testing::Values(
        TickCase{"Defaults_FourthLowTickStarts",
                 Options{},
                 true,
                 {10, 10, 10, 10, 0},
                 {1, 2, 3, 0, 0},
                 4},
        TickCase{"FiveSecondTicks_EqualitySuffices", withInterval(5, 10), true, {0, 0}, {1, 0}, 2},
        TickCase{"SampleAtThreshold_CountsLow", Options{}, true, {15, 15, 15, 15}, {1, 2, 3, 0}, 4},
        TickCase{"SampleAboveThreshold_ClearsCount",
                 Options{},
                 true,
                 {10, 10, 10, 16, 10, 10, 10, 10},
                 {1, 2, 3, 0, 1, 2, 3, 0},
                 8},
        TickCase{"Threshold100_EverySampleCounts",
                 withThreshold(100),
                 true,
                 {100, 100, 100, 100},
                 {1, 2, 3, 0},
                 4},
        TickCase{"Threshold0_OnlyZeroCounts",
                 withThreshold(0),
                 true,
                 {0, 1, 0, 0, 0, 0},
                 {1, 0, 1, 2, 3, 0},
                 6},
        // Only an idle tick opens the countdown, whatever StartExitSec says:
        // a busy machine is never switched off.
        TickCase{"StartExitSecZero_BusyTickDoesNotStart", withStartExitSec(0), true, {100}, {0}, 0},
        TickCase{
            "StartExitSecNegative_BusyTickDoesNotStart", withStartExitSec(-5), true, {50}, {0}, 0},
        TickCase{"StartExitSecNegative_IdleTickStarts", withStartExitSec(-5), true, {0}, {0}, 1},
        TickCase{"FractionalInterval_ThreeTicksReach7_5",
                 withInterval(2.5, 7.5),
                 true,
                 {0, 0, 0},
                 {1, 2, 0},
                 3},
        TickCase{"FractionalInterval_ThreeTicksMiss8",
                 withInterval(2.5, 8),
                 true,
                 {0, 0, 0, 0},
                 {1, 2, 3, 0},
                 4},
        // No usage is never a low one: the count starts again, and not even
        // a StartExitSec of 0 or a threshold of 100 lets it open the countdown.
        TickCase{"NoSample_RestartsTheCount",
                 Options{},
                 true,
                 {10, 10, std::nullopt, 10, 10, 10, 10},
                 {1, 2, 0, 1, 2, 3, 0},
                 7},
        TickCase{"NoSample_Threshold100_NeverStarts",
                 withThreshold(100),
                 true,
                 {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                 {0, 0, 0, 0, 0},
                 0},
        TickCase{"NoSample_StartExitSecZero_DoesNotStart",
                 withStartExitSec(0),
                 true,
                 {std::nullopt, 50},
                 {0, 0},
                 0},
        TickCase{"Disarmed_NoSampleIsShown", Options{}, false, {std::nullopt, 0}, {0, 0}, 0},
        TickCase{"Disarmed_TicksOnlyShowTheSample",
                 Options{},
                 false,
                 {0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0},
                 0}),
    [](const testing::TestParamInfo<TickCase> &info) { return std::string(info.param.name); });

struct ConditionCase {
    const char *name;
    State state; // of a condition besides the quiet processor, at the third tick
    bool forced;
    int ticksAfter; // after the third tick
};

void PrintTo(const ConditionCase &conditionCase, std::ostream *out) {
    *out << conditionCase.name;
}

class MonitorConditionTest : public MonitorFixture, public testing::TestWithParam<ConditionCase> {};

// Two idle ticks, then one where another condition reads `state`, then the
// same again until the countdown would be due.
TEST_P(MonitorConditionTest, WhatHoldsRestartsTheCountAndWhatDoesNotHoldLetsItRun) {
    options.ForceExit = GetParam().forced;
    monitor.setCheckExitRsv(true);
    tickWithCondition(State::Quiet);
    tickWithCondition(State::Quiet);
    tickWithCondition(GetParam().state);
    EXPECT_EQ(monitor.lowUsageTicks(), GetParam().ticksAfter);
    EXPECT_EQ(view.usageText, u"0"_s);
    tickWithCondition(GetParam().state);
    tickWithCondition(GetParam().state);
    tickWithCondition(GetParam().state);
    const bool holds = GetParam().ticksAfter == 0;
    EXPECT_EQ(view.countDowns, holds ? 0 : 1);
    EXPECT_EQ(monitor.exitReserved(), holds);
}

INSTANTIATE_TEST_SUITE_P(States, MonitorConditionTest,
                         testing::Values(ConditionCase{"Active", State::Active, false, 0},
                                         ConditionCase{"ActiveForced", State::Active, true, 0},
                                         ConditionCase{"Unknown", State::Unknown, false, 0},
                                         ConditionCase{"UnknownForced", State::Unknown, true, 0},
                                         ConditionCase{"Skipped", State::Skipped, false, 0},
                                         ConditionCase{"Unavailable", State::Unavailable, false, 3},
                                         ConditionCase{"Off", State::Off, true, 3},
                                         ConditionCase{"Deferred", State::Deferred, false, 3},
                                         ConditionCase{"Quiet", State::Quiet, true, 3}),
                         [](const testing::TestParamInfo<ConditionCase> &info) {
                             return std::string(info.param.name);
                         });

class MonitorTest : public MonitorFixture, public testing::Test {};

TEST_F(MonitorTest, ReserveButtonTogglesTheReservationAndItsCaption) {
    monitor.reserveButtonClicked();
    EXPECT_TRUE(monitor.exitReserved());
    EXPECT_EQ(view.events.last(), u"caption armed"_s);

    monitor.reserveButtonClicked();
    EXPECT_FALSE(monitor.exitReserved());
    EXPECT_EQ(view.events.last(), u"caption idle"_s);
}

TEST_F(MonitorTest, ArmingAgainClearsTheCount) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    ASSERT_EQ(monitor.lowUsageTicks(), 2);

    monitor.setCheckExitRsv(true);
    EXPECT_TRUE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 0);
    EXPECT_EQ(view.events.last(), u"caption armed"_s);
}

TEST_F(MonitorTest, DisarmingTwiceLeavesItDisarmedWithNoCount) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    monitor.setCheckExitRsv(false);
    monitor.setCheckExitRsv(false);
    EXPECT_FALSE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 0);
    EXPECT_EQ(view.events.mid(view.events.size() - 2),
              QStringList({u"caption idle"_s, u"caption idle"_s}));
}

// The timer runs on while the readings are taken: no wake-up of the window
// but its tick.
TEST_F(MonitorTest, CountdownOpensOnlyAfterDisarmingAndShowingTheIdleCaption) {
    bool reservedDuringCountDown = true;
    int ticksDuringCountDown = -1;
    view.duringCountDown = [&] {
        reservedDuringCountDown = monitor.exitReserved();
        ticksDuringCountDown = monitor.lowUsageTicks();
    };
    options.StartExitSec = 3;
    monitor.setCheckExitRsv(true);
    tickWith(5);

    EXPECT_EQ(view.events, QStringList({u"caption armed"_s, u"usage 5"_s, u"caption idle"_s,
                                        u"interval 1000"_s, u"countdown"_s, u"interval 3000"_s}));
    EXPECT_FALSE(reservedDuringCountDown);
    EXPECT_EQ(ticksDuringCountDown, 0);
}

// The monitor's own countdown leaves the timer running, so ticks arrive while
// it is open.
TEST_F(MonitorTest, TicksWhileTheCountdownIsOpenOnlyShowTheUsage) {
    view.duringCountDown = [&] {
        tickWith(0);
        tickWith(7);
    };
    options.StartExitSec = 3;
    monitor.setCheckExitRsv(true);
    tickWith(0);

    EXPECT_EQ(view.countDowns, 1);
    EXPECT_EQ(view.usageText, u"7"_s);
    EXPECT_FALSE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 0);
}

struct WatchCase {
    const char *name;
    // The readings of the ticks while the countdown shows; none: the tick
    // found no readings ready.
    std::vector<std::optional<Readings>> ticks;
    // Its request went out before those ticks.
    bool requestSent;
    // What the log says when it is withdrawn; empty when it is not.
    const char *withdrawnFor;
};

void PrintTo(const WatchCase &watchCase, std::ostream *out) {
    *out << watchCase.name;
}

class MonitorWatchTest : public MonitorFixture, public testing::TestWithParam<WatchCase> {};

Readings quietWith(const ActivitySource::NamedReading &other) {
    return {TestReadings::processor(0, 15), other};
}

// While the monitor's countdown counts, a tick that would hold the count
// withdraws it and arms the reservation again, to count from zero.
TEST_P(MonitorWatchTest, WhatHoldsTheCountWithdrawsTheCountdown) {
    const WatchCase &watchCase = GetParam();
    view.duringCountDown = [&] {
        if (watchCase.requestSent) {
            monitor.countDownRequestSent();
        }
        for (const std::optional<Readings> &readings : watchCase.ticks) {
            if (readings) {
                activity.ready(*readings);
            }
            activity.tick();
        }
    };
    options.StartExitSec = 3;
    monitor.setCheckExitRsv(true);
    logLines.clear();
    tickWith(0);

    const bool withdrawn = *watchCase.withdrawnFor != 0;
    EXPECT_EQ(view.countDowns, 1);
    EXPECT_EQ(view.withdrawals, withdrawn ? 1 : 0);
    EXPECT_EQ(monitor.exitReserved(), withdrawn);
    EXPECT_EQ(monitor.lowUsageTicks(), 0);
    EXPECT_FALSE(monitor.watchesCountDown());
    const QStringList expectedLog =
        withdrawn ? QStringList{u"countdown withdrawn: "_s + QLatin1String(watchCase.withdrawnFor),
                                u"reservation armed again: the idle count starts from zero"_s}
                  : QStringList{};
    EXPECT_EQ(logLines.filter(u"countdown withdrawn"_s) + logLines.filter(u"armed again"_s),
              expectedLog);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, MonitorWatchTest,
    testing::Values(
        WatchCase{"QuietTicks", {Readings{TestReadings::processor(0, 15)}}, false, ""},
        WatchCase{"UnavailableAndOffHoldNothing",
                  {quietWith(TestReadings::condition(u"user input"_s, State::Unavailable)),
                   quietWith(TestReadings::condition(u"network"_s, State::Off))},
                  false,
                  ""},
        WatchCase{"Input",
                  {Readings{TestReadings::processor(0, 15)},
                   quietWith(TestReadings::condition(u"user input"_s, State::Active))},
                  false,
                  "user input log"},
        WatchCase{"UnknownTraffic",
                  {quietWith(TestReadings::condition(u"network"_s, State::Unknown))},
                  false,
                  "network log"},
        WatchCase{"ConditionNotRead",
                  {quietWith(TestReadings::condition(u"disk"_s, State::Skipped))},
                  false,
                  "disk log"},
        WatchCase{"BusyProcessor",
                  {Readings{TestReadings::processor(90, 15)}},
                  false,
                  "a processor 90 % busy"},
        WatchCase{"NoReadingInTime", {std::nullopt}, false, "the readings did not come in time"},
        WatchCase{"SeveralAtOnce",
                  {Readings{TestReadings::processor(0, 15),
                            TestReadings::condition(u"network"_s, State::Active),
                            TestReadings::condition(u"user input"_s, State::Active)}},
                  false,
                  "network log; user input log"},
        // The request cannot be called back: nothing is withdrawn.
        WatchCase{"InputOnceTheRequestIsOut",
                  {quietWith(TestReadings::condition(u"user input"_s, State::Active))},
                  true,
                  ""}),
    [](const testing::TestParamInfo<WatchCase> &info) { return std::string(info.param.name); });

// A countdown that can no longer be withdrawn ends the watch: it is asked
// once, and nothing is armed again.
TEST_F(MonitorTest, CountdownThatCannotBeWithdrawnEndsTheWatch) {
    view.withdrawable = false;
    view.duringCountDown = [&] {
        tickWith(90);
        tickWith(90);
    };
    options.StartExitSec = 3;
    monitor.setCheckExitRsv(true);
    tickWith(0);
    EXPECT_EQ(view.withdrawals, 1);
    EXPECT_FALSE(monitor.exitReserved());
    EXPECT_TRUE(logLines.filter(u"withdrawn"_s).isEmpty());
}

// The watch reads every condition without a gap, at least once a second,
// and the interval of the settings comes back with the countdown's end.
TEST_F(MonitorTest, WatchReadsEverythingAtLeastOnceASecond) {
    for (const auto &[intervalSec, watchMs] :
         {std::pair{3.0, 1000}, std::pair{0.5, 500}, std::pair{1.0, 1000}}) {
        SCOPED_TRACE(intervalSec);
        options.IntervalSec = intervalSec;
        options.StartExitSec = 0;
        monitor.setOptions2Real();
        QStringList scopesDuring;
        std::chrono::milliseconds intervalDuring{};
        view.duringCountDown = [&] {
            intervalDuring = activity.lastInterval;
            const qsizetype planInForce = activity.asked.size() - 1;
            tickWith(0);
            scopesDuring = activity.asked.mid(planInForce);
        };
        monitor.setCheckExitRsv(true);
        view.events.clear();
        activity.asked.clear();
        tickWith(0);
        // Only a new interval starts the ticks afresh.
        const int intervalMs = ExitReservationMonitor::timerIntervalFor(intervalSec);
        EXPECT_EQ(view.events.filter(u"interval"_s),
                  watchMs == intervalMs ? QStringList()
                                        : QStringList({u"interval %1"_s.arg(watchMs),
                                                       u"interval %1"_s.arg(intervalMs)}));
        EXPECT_LE(intervalDuring, std::chrono::milliseconds(watchMs));
        EXPECT_EQ(activity.lastInterval, std::chrono::milliseconds(intervalMs));
        EXPECT_GE(scopesDuring.size(), 2);
        EXPECT_EQ(scopesDuring.filter(u"Everything"_s), scopesDuring)
            << qPrintable(scopesDuring.join(u','));
        EXPECT_EQ(activity.asked.last(), u"plan Figure"_s);
    }
}

// The setup dialog may change IntervalSec while the reservation is armed; the
// count so far is then weighed with the new interval.
TEST_F(MonitorTest, CountSoFarIsWeighedWithTheIntervalNowInForce) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    options.IntervalSec = 5;
    tickWith(0);
    EXPECT_EQ(view.countDowns, 1);
}

TEST_F(MonitorTest, StartCheckCPUusageOnlySwitchesTheTimer) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    view.events.clear();

    monitor.setMonitoringEnabled(false);
    monitor.setMonitoringEnabled(true);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer on"_s}));
    EXPECT_TRUE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 1);
}

// Each tick tells the source what the next reads, with the settings in
// force, one interval on.
TEST_F(MonitorTest, EachTickPlansTheNextReadingWithTheSettingsInForce) {
    options.activity.set(u"network"_s, 12);
    tickWith(0);
    EXPECT_EQ(activity.plans, 1);
    EXPECT_TRUE(activity.isTicking());
    EXPECT_EQ(activity.lastOptions.activity.value(u"network"_s), 12);
    EXPECT_EQ(activity.lastInterval, std::chrono::milliseconds(3000));

    options.IntervalSec = 1;
    activity.tick();
    EXPECT_EQ(activity.lastInterval, std::chrono::milliseconds(1000));
}

// A new interval starts running ticks afresh; paused ones start afresh when
// they run again.
TEST_F(MonitorTest, NewIntervalOrRestartStartsTheTicksAfresh) {
    monitor.setOptions2Real();
    EXPECT_EQ(activity.restarts, 1);
    monitor.setMonitoringEnabled(false);
    monitor.setOptions2Real();
    EXPECT_EQ(activity.restarts, 1);
    EXPECT_FALSE(activity.isTicking());
    monitor.setMonitoringEnabled(true);
    EXPECT_EQ(activity.restarts, 2);
    EXPECT_TRUE(activity.isTicking());
}

// Readings that are not ready at the tick (late, or stuck in a /proc file
// that stopped answering): the tick shows no usage and counts no idle time,
// and the next one that finds its readings goes on.
TEST_F(MonitorTest, TickWithoutReadyReadingsIsATickWithoutAReading) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    activity.tick();
    EXPECT_EQ(view.usageText, u"–"_s);
    EXPECT_EQ(monitor.lowUsageTicks(), 0);
    EXPECT_EQ(monitor.status().holding.value(0).name, u"readings"_s);
    EXPECT_EQ(StatusLine::text(monitor.status(), ActivityTexts()), u"計測が間に合いません"_s);
    activity.tick();
    EXPECT_EQ(monitor.lowUsageTicks(), 0);

    tickWith(0);
    EXPECT_EQ(view.usageText, u"0"_s);
    EXPECT_EQ(monitor.lowUsageTicks(), 1);
}

// Disarmed, only the figure is read. Arming reads the others at once, for
// the next tick to compare with, and has that tick, when it was due, read
// what an armed count reads; so does every armed tick after it.
TEST_F(MonitorTest, DisarmedReadsOnlyTheFigureAndArmingReadsTheOthersAtOnce) {
    monitor.setOptions2Real();
    monitor.takeStartReading();
    const int restarts = activity.restarts;
    monitor.setCheckExitRsv(true);
    EXPECT_EQ(activity.restarts, restarts);
    monitor.setCheckExitRsv(true);
    tickWith(0);
    monitor.setCheckExitRsv(false);
    tickWith(0);
    EXPECT_EQ(
        activity.asked,
        QStringList({u"plan Figure"_s, u"first Figure"_s, u"first Others"_s, u"plan Counting"_s,
                     u"plan Counting"_s, u"plan Counting"_s, u"plan Figure"_s, u"plan Figure"_s}));

    activity.asked.clear();
    monitor.setMonitoringEnabled(false);
    monitor.setCheckExitRsv(true);
    EXPECT_EQ(activity.asked.first(), u"first Others"_s);
    monitor.setMonitoringEnabled(true);
    EXPECT_EQ(activity.asked.last(), u"plan Counting"_s);
    EXPECT_TRUE(activity.isTicking());
}

// The time since the last input is asked only by the tick that would
// complete the count (with the defaults, the fourth), and again after a
// tick that restarted it only once the count is one tick short again.
TEST_F(MonitorTest, InputIsAskedOnlyByTheTickThatWouldCompleteTheCount) {
    monitor.setOptions2Real();
    monitor.setCheckExitRsv(true);
    activity.asked.clear();
    tickWith(0);
    tickWith(0);
    tickWith(0);
    tickWithCondition(State::Active);
    tickWith(0);
    EXPECT_EQ(activity.asked, QStringList({u"plan Counting"_s, u"plan Counting"_s, u"plan Goal"_s,
                                           u"plan Counting"_s, u"plan Counting"_s}));
}

struct QuietTimeCase {
    const char *name;
    State state;                        // the input's at the tick that completes the count
    std::chrono::milliseconds quietFor; // the time since the last input it tells
    int ticksAfter;
    bool countDown;
};

void PrintTo(const QuietTimeCase &quietTimeCase, std::ostream *out) {
    *out << quietTimeCase.name;
}

class MonitorQuietTimeTest : public MonitorFixture, public testing::TestWithParam<QuietTimeCase> {};

// Three idle ticks of 3 s, then the tick that completes the 10 s finds the
// last input this long ago: the count is worth no more idle ticks than
// that, and the countdown opens no sooner than had input been read at every
// tick.
TEST_P(MonitorQuietTimeTest, InputWithinTheCountCutsItToTheTicksSince) {
    const QuietTimeCase &quietTimeCase = GetParam();
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    tickWith(0);
    ActivitySource::NamedReading input = TestReadings::condition(u"user input"_s, GetParam().state);
    input.reading.quietFor = quietTimeCase.quietFor;
    tickWith(Readings{TestReadings::processor(0, options.StartExitRate), input});
    EXPECT_EQ(view.countDowns, quietTimeCase.countDown ? 1 : 0);
    EXPECT_EQ(monitor.lowUsageTicks(), quietTimeCase.ticksAfter);
    EXPECT_EQ(monitor.exitReserved(), !quietTimeCase.countDown);
}

INSTANTIATE_TEST_SUITE_P(
    Times, MonitorQuietTimeTest,
    testing::Values(QuietTimeCase{"LongAgo", State::Quiet, std::chrono::hours(1), 0, true},
                    QuietTimeCase{"JustTheCount", State::Quiet, std::chrono::seconds(12), 0, true},
                    QuietTimeCase{"JustShort", State::Quiet, std::chrono::milliseconds(11999), 3,
                                  false},
                    QuietTimeCase{"TwoTicksAgo", State::Quiet, std::chrono::seconds(7), 2, false},
                    QuietTimeCase{"ThisTick", State::Active, std::chrono::seconds(1), 0, false}),
    [](const testing::TestParamInfo<QuietTimeCase> &info) { return std::string(info.param.name); });

// Input seen at one goal holds the count until a later goal finds none: the
// ticks between, which do not ask, do not say it let go.
TEST_F(MonitorTest, DeferredInputKeepsWhatTheLogSaidOfIt) {
    options.IntervalSec = 5;
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWithCondition(State::Active);
    tickWithCondition(State::Deferred);
    EXPECT_EQ(logLines, QStringList{u"waiting: network log"_s});
    EXPECT_TRUE(monitor.status().holding.isEmpty());
    tickWithCondition(State::Quiet);
    EXPECT_EQ(logLines,
              QStringList({u"waiting: network log"_s, u"no longer waiting for network"_s}));
}

// Conditions not read while disarmed show nothing and keep what was known of
// them: one found unavailable stays so, without a word in the log.
TEST_F(MonitorTest, SkippedConditionShowsNothingWhileDisarmedAndKeepsWhatWasKnown) {
    monitor.setCheckExitRsv(true);
    tickWithCondition(State::Unavailable);
    monitor.setCheckExitRsv(false);
    logLines.clear();
    tickWithCondition(State::Skipped);
    EXPECT_TRUE(monitor.status().holding.isEmpty());
    EXPECT_EQ(StatusLine::text(monitor.status(), ActivityTexts()), u"低負荷"_s);
    EXPECT_EQ(monitor.status().unavailable, QStringList{u"network"_s});
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(MonitorTest, StartReadingIsTakenWithoutBeingShown) {
    monitor.takeStartReading();
    EXPECT_EQ(activity.firstReadings, 1);
    EXPECT_EQ(view.usageText, QString());
}

// A dialog opened pauses the monitor: the ticks stop, and the count stays
// as it was.
TEST_F(MonitorTest, PausingStopsTheTicks) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    view.events.clear();

    monitor.setMonitoringEnabled(false);
    EXPECT_FALSE(activity.isTicking());
    EXPECT_EQ(monitor.lowUsageTicks(), 1);

    monitor.setMonitoringEnabled(true);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer on"_s}));
    tickWith(0);
    EXPECT_EQ(monitor.lowUsageTicks(), 2);
}

TEST(MonitorLifetimeTest, GoingAwayStopsTheTicksAndTheirDelivery) {
    Options options;
    PendingActivity activity;
    RecordingView view;
    FakeSuspendClock clock;
    {
        ExitReservationMonitor monitor(options, activity, view, clock, [](const QString &) {});
        activity.tick();
        EXPECT_TRUE(activity.isTicking());
        EXPECT_TRUE(activity.delivers());
    }
    EXPECT_FALSE(activity.isTicking());
    EXPECT_FALSE(activity.delivers());
}

// After a suspend the count starts again; the reservation stays armed.
TEST_F(MonitorTest, SuspendClearsTheCountButNotTheReservation) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    tickWith(0);
    clock.suspended += std::chrono::minutes(40);
    tickWith(0);
    EXPECT_TRUE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 1);
    EXPECT_EQ(view.countDowns, 0);

    tickWith(0);
    tickWith(0);
    tickWith(0);
    EXPECT_EQ(view.countDowns, 1);
}

TEST_F(MonitorTest, SuspendSeenWhileDisarmedIsForgottenOnceArmed) {
    clock.suspended += std::chrono::seconds(30);
    tickWith(0);
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    EXPECT_EQ(monitor.lowUsageTicks(), 2);
}

struct SuspendCase {
    const char *name;
    std::chrono::milliseconds suspended; // between the second and third tick
    int ticksAfter;
};

void PrintTo(const SuspendCase &suspendCase, std::ostream *out) {
    *out << suspendCase.name;
}

class MonitorSuspendTest : public MonitorFixture, public testing::TestWithParam<SuspendCase> {};

TEST_P(MonitorSuspendTest, OnlyASuspendOfASecondOrMoreClearsTheCount) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    tickWith(0);
    clock.suspended += GetParam().suspended;
    tickWith(0);
    EXPECT_EQ(monitor.lowUsageTicks(), GetParam().ticksAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, MonitorSuspendTest,
    testing::Values(SuspendCase{"None", std::chrono::milliseconds(0), 3},
                    SuspendCase{"ThreadHeldUp", std::chrono::milliseconds(999), 3},
                    SuspendCase{"OneSecond", std::chrono::milliseconds(1000), 1},
                    SuspendCase{"OneDay", std::chrono::hours(24), 1}),
    [](const testing::TestParamInfo<SuspendCase> &info) { return std::string(info.param.name); });

// What holds the count, and the idle time so far, reach the window only when
// they change.
TEST_F(MonitorTest, StatusTellsWhatHoldsTheCountAndOnlyWhenItChanges) {
    options.HowToExit = 2;
    options.ForceExit = false;
    monitor.setCheckExitRsv(true);
    tickWith(0);
    ASSERT_FALSE(view.statuses.empty());
    MonitorStatus status = view.statuses.back();
    EXPECT_TRUE(status.armed);
    EXPECT_EQ(status.usagePercent, 0);
    EXPECT_EQ(status.lowSeconds, 3);
    EXPECT_EQ(status.startExitSec, 10);
    EXPECT_EQ(status.howToExit, 2);
    EXPECT_FALSE(status.forced);
    EXPECT_TRUE(status.holding.isEmpty());
    EXPECT_EQ(StatusLine::text(status, ActivityTexts()), u"低負荷 3/10 秒"_s);

    tickWithCondition(State::Active);
    status = view.statuses.back();
    EXPECT_EQ(status.lowSeconds, 0);
    ASSERT_EQ(status.holding.size(), 1);
    EXPECT_EQ(status.holding[0].name, u"network"_s);
    EXPECT_EQ(StatusLine::text(status, ActivityTexts()), u"network detail"_s);

    const std::size_t shown = view.statuses.size();
    tickWithCondition(State::Active);
    EXPECT_EQ(view.statuses.size(), shown);
}

// One line when something starts holding an armed count and one when it
// lets go; nothing while disarmed.
TEST_F(MonitorTest, LogTellsWhenSomethingStartsAndStopsHoldingAnArmedCount) {
    tickWithCondition(State::Active);
    EXPECT_TRUE(logLines.isEmpty());

    monitor.setCheckExitRsv(true);
    tickWithCondition(State::Active);
    tickWithCondition(State::Active);
    EXPECT_EQ(logLines, QStringList{u"waiting: network log"_s});
    tickWith(20);
    tickWithCondition(State::Quiet);
    EXPECT_EQ(logLines, QStringList({u"waiting: network log"_s, u"waiting: a processor 20 % busy"_s,
                                     u"no longer waiting for network"_s,
                                     u"no longer waiting for processor"_s}));

    logLines.clear();
    tickWithCondition(State::Unknown);
    monitor.setCheckExitRsv(false);
    tickWithCondition(State::Quiet);
    EXPECT_EQ(logLines, QStringList{u"waiting: network log"_s});
}

// A condition this machine cannot tell holds nothing; the log says once
// that it is left out, armed or not, and once when it can be told again.
TEST_F(MonitorTest, UnavailableConditionIsLeftOutAndSaidSoOnce) {
    monitor.setCheckExitRsv(true);
    tickWithCondition(State::Unavailable);
    tickWithCondition(State::Unavailable);
    EXPECT_EQ(monitor.lowUsageTicks(), 2);
    EXPECT_EQ(monitor.status().unavailable, QStringList{u"network"_s});
    EXPECT_EQ(logLines, QStringList{u"left out, as nothing here tells it: network log"_s});

    tickWithCondition(State::Quiet);
    EXPECT_TRUE(monitor.status().unavailable.isEmpty());
    EXPECT_EQ(logLines.last(), u"network can be told again"_s);
    tickWithCondition(State::Unavailable);
    logLines.clear();
    tickWithCondition(State::Off);
    EXPECT_TRUE(logLines.isEmpty());
}

TEST_F(MonitorTest, SetOptions2RealTakesTheCurrentInterval) {
    monitor.setOptions2Real();
    options.IntervalSec = 2.5;
    monitor.setOptions2Real();
    EXPECT_EQ(view.events, QStringList({u"interval 3000"_s, u"interval 2500"_s}));
    EXPECT_EQ(activity.lastInterval, std::chrono::milliseconds(2500));
}

struct IntervalCase {
    double intervalSec;
    int expectedMs;
};

void PrintTo(const IntervalCase &intervalCase, std::ostream *out) {
    *out << "IntervalSec " << intervalCase.intervalSec;
}

class TimerIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(TimerIntervalTest, IsRoundedAndKeptInRange) {
    EXPECT_EQ(ExitReservationMonitor::timerIntervalFor(GetParam().intervalSec),
              GetParam().expectedMs);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// 1.0005 and 1.0015 give exactly 1000.5 and 1001.5 ms in double arithmetic;
// the halves go to the even neighbour. Never more than two ticks a second.
// 2147483.6465 is the largest interval a timer takes without clamping.
INSTANTIATE_TEST_SUITE_P(
    Intervals, TimerIntervalTest,
    testing::Values(IntervalCase{3, 3000}, IntervalCase{1, 1000}, IntervalCase{60, 60000},
                    IntervalCase{2.5, 2500}, IntervalCase{1.0005, 1000}, IntervalCase{1.0015, 1002},
                    IntervalCase{0.5, 500}, IntervalCase{0.5004, 500}, IntervalCase{0.5006, 501},
                    IntervalCase{0.4996, 500}, IntervalCase{0.25, 500}, IntervalCase{0.002, 500},
                    IntervalCase{0.0004, 500}, IntervalCase{0, 500}, IntervalCase{-3, 500},
                    IntervalCase{-infinity, 500}, IntervalCase{2147483.6465, 2147483646},
                    IntervalCase{2147483.6475, INT_MAX}, IntervalCase{1e9, INT_MAX},
                    IntervalCase{infinity, INT_MAX}, IntervalCase{std::nan(""), INT_MAX}));

} // namespace
