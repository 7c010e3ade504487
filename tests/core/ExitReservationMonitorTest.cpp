#include "core/ExitReservationMonitor.h"
#include "core/MonitorView.h"
#include "core/Options.h"

#include "FakeSuspendClock.h"
#include "PendingUsage.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Sample = UsageSource::Sample;

// Records what the monitor asks of the main window, in order.
class RecordingView : public MonitorView {
public:
    QStringList events;
    QString usageText;
    int countDowns = 0;
    std::function<void()> duringCountDown;

    void setTimerInterval(int milliseconds) override {
        events << QStringLiteral("interval %1").arg(milliseconds);
    }
    void setTimerEnabled(bool enabled) override {
        events << (enabled ? QStringLiteral("timer on") : QStringLiteral("timer off"));
    }
    void showReserveCaption(const QString &caption) override {
        events << QStringLiteral("caption ") + caption;
    }
    void showUsage(const QString &text) override {
        usageText = text;
        events << QStringLiteral("usage ") + text;
    }
    void startCountDown() override {
        ++countDowns;
        events << QStringLiteral("countdown");
        if (duringCountDown) {
            duringCountDown();
        }
    }
};

class MonitorFixture {
protected:
    MonitorFixture() {
        monitor.setReserveCaptions(QStringLiteral("idle"), QStringLiteral("armed"));
    }

    void tickWith(Sample sample) {
        monitor.tick();
        usage.endWindow(sample);
    }

    Options options;
    PendingUsage usage;
    RecordingView view;
    FakeSuspendClock clock;
    ExitReservationMonitor monitor{options, usage, view, clock};
};

struct TickCase {
    const char *name;
    Options options;
    bool armed;
    std::vector<Sample> samples;     // nullopt: no sample could be read
    std::vector<int> ticksAfterEach; // lowUsageTicks after each sample
    int countDownTick;               // 1-based tick that starts the countdown, 0 for none
};

void PrintTo(const TickCase &tickCase, std::ostream *out) {
    *out << tickCase.name;
}

class MonitorTickTest : public MonitorFixture, public testing::TestWithParam<TickCase> {};

TEST_P(MonitorTickTest, CountsLowTicksAndStartsTheCountdownOnTime) {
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
        TickCase{"StartExitSecZero_HighSampleStarts", withStartExitSec(0), true, {100}, {0}, 1},
        TickCase{"StartExitSecNegative_HighSampleStarts", withStartExitSec(-5), true, {50}, {0}, 1},
        TickCase{"StartExitSecNegative_LowSampleStarts", withStartExitSec(-5), true, {0}, {0}, 1},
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
        // No sample is never a low one: the count starts again, and not even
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
                 2},
        TickCase{"Disarmed_NoSampleIsShown", Options{}, false, {std::nullopt, 0}, {0, 0}, 0},
        TickCase{"Disarmed_TicksOnlyShowTheSample",
                 Options{},
                 false,
                 {0, 0, 0, 0, 0},
                 {0, 0, 0, 0, 0},
                 0}),
    [](const testing::TestParamInfo<TickCase> &info) { return std::string(info.param.name); });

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

    // The timer waits while the sample is measured and runs again before the
    // countdown opens.
    EXPECT_EQ(view.events, QStringList({u"caption armed"_s, u"timer off"_s, u"timer on"_s,
                                        u"usage 5"_s, u"caption idle"_s, u"countdown"_s}));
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

    monitor.startCheckCPUusage(false);
    monitor.startCheckCPUusage(true);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer on"_s}));
    EXPECT_TRUE(monitor.exitReserved());
    EXPECT_EQ(monitor.lowUsageTicks(), 1);
}

// The next interval runs from the end of the sample, not from the tick.
TEST_F(MonitorTest, TimerWaitsWhileTheSampleIsMeasured) {
    monitor.tick();
    EXPECT_EQ(view.events, QStringList({u"timer off"_s}));
    EXPECT_EQ(view.usageText, QString());

    usage.endWindow(12);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer on"_s, u"usage 12"_s}));
}

TEST_F(MonitorTest, TickDuringASampleStartsNoSecondOne) {
    monitor.tick();
    monitor.tick();
    EXPECT_EQ(usage.starts, 1);
    EXPECT_TRUE(monitor.isSampling());

    usage.endWindow(3);
    EXPECT_FALSE(monitor.isSampling());
    monitor.tick();
    EXPECT_EQ(usage.starts, 2);
}

// A dialog opened during the window pauses the monitor: the sample is dropped
// as if its tick had not come, and the count stays as it was.
TEST_F(MonitorTest, PausingDropsTheSampleBeingMeasured) {
    monitor.setCheckExitRsv(true);
    tickWith(0);
    monitor.tick();
    view.events.clear();

    monitor.startCheckCPUusage(false);
    EXPECT_EQ(usage.cancels, 1);
    EXPECT_FALSE(usage.isMeasuring());
    EXPECT_FALSE(monitor.isSampling());
    EXPECT_EQ(monitor.lowUsageTicks(), 1);

    monitor.startCheckCPUusage(true);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer on"_s}));
    tickWith(0);
    EXPECT_EQ(monitor.lowUsageTicks(), 2);
}

TEST_F(MonitorTest, TickDuringAPauseKeepsTheTimerOffWhenTheSampleArrives) {
    monitor.startCheckCPUusage(false);
    tickWith(4);
    EXPECT_EQ(view.events, QStringList({u"timer off"_s, u"timer off"_s, u"usage 4"_s}));
}

TEST(MonitorLifetimeTest, GoingAwayDropsTheSampleBeingMeasured) {
    Options options;
    PendingUsage usage;
    RecordingView view;
    FakeSuspendClock clock;
    {
        ExitReservationMonitor monitor(options, usage, view, clock);
        monitor.tick();
    }
    EXPECT_EQ(usage.cancels, 1);
    EXPECT_FALSE(usage.isMeasuring());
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

TEST_F(MonitorTest, SetOptions2RealTakesTheCurrentInterval) {
    monitor.setOptions2Real();
    options.IntervalSec = 2.5;
    monitor.setOptions2Real();
    EXPECT_EQ(view.events, QStringList({u"interval 2500"_s, u"interval 2000"_s}));
}

struct IntervalCase {
    double intervalSec;
    int expectedMs;
};

void PrintTo(const IntervalCase &intervalCase, std::ostream *out) {
    *out << "IntervalSec " << intervalCase.intervalSec;
}

class TimerIntervalTest : public testing::TestWithParam<IntervalCase> {};

TEST_P(TimerIntervalTest, IsHalfASecondShortRoundedAndKeptInRange) {
    EXPECT_EQ(ExitReservationMonitor::timerIntervalFor(GetParam().intervalSec),
              GetParam().expectedMs);
}

constexpr double infinity = std::numeric_limits<double>::infinity();

// 1.0005 and 1.0015 give exactly 500.5 and 501.5 ms in double arithmetic; the
// halves go to the even neighbour. 2147484.1465 is the largest interval a
// timer takes without clamping.
INSTANTIATE_TEST_SUITE_P(
    Intervals, TimerIntervalTest,
    testing::Values(IntervalCase{3, 2500}, IntervalCase{1, 500}, IntervalCase{60, 59500},
                    IntervalCase{2.5, 2000}, IntervalCase{1.0005, 500}, IntervalCase{1.0015, 502},
                    IntervalCase{0.502, 2}, IntervalCase{0.5, 1}, IntervalCase{0, 1},
                    IntervalCase{-3, 1}, IntervalCase{-infinity, 1},
                    IntervalCase{2147484.1465, 2147483646}, IntervalCase{2147484.1475, INT_MAX},
                    IntervalCase{1e9, INT_MAX}, IntervalCase{infinity, INT_MAX},
                    IntervalCase{std::nan(""), INT_MAX}));

} // namespace
