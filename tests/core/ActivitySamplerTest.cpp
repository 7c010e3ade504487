// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivitySampler.h"
#include "core/Options.h"
#include "core/ProcessorCondition.h"
#include "platform/kernel/ProcStatLoad.h"
#include "platform/kernel/StallAlarm.h"

#include "GatedCondition.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

using platform::ProcStatLoad;
using platform::StallAlarm;
using namespace std::chrono_literals;

namespace {

using Readings = ActivitySource::Readings;
using State = ActivityCondition::State;
using Clock = ActivitySource::Clock;
using Scope = ActivitySource::Scope;

// Writes down, from whatever thread reads it, when it prepares and reads.
// "processor" gives the figure, "input" tells how long it has been quiet;
// `state` is what it reads.
class LoggingCondition : public ActivityCondition {
public:
    struct Log {
        std::mutex mutex;
        QStringList lines;
        std::vector<Qt::HANDLE> threads;
        std::vector<double> thresholds;
        std::vector<Clock::time_point> reads;

        QStringList linesNow() {
            const std::lock_guard lock(mutex);
            return lines;
        }
        std::size_t readsNow() {
            const std::lock_guard lock(mutex);
            return reads.size();
        }
    };

    LoggingCondition(QString name, std::shared_ptr<Log> log, State state = State::Quiet)
        : m_name(std::move(name)), m_log(std::move(log)), m_state(state) {}

    QString name() const override { return m_name; }
    bool givesFigure() const override { return m_name == u"processor"_s; }
    bool tellsQuietTime() const override { return m_name == u"input"_s; }
    void skip() override { write(QStringLiteral("skip ") + m_name); }
    void prepare(const Options &, const QDeadlineTimer &) override {
        write(QStringLiteral("prepare ") + m_name);
    }
    Reading read(const Options &options, const QDeadlineTimer &) override {
        write(QStringLiteral("read ") + m_name);
        const std::lock_guard lock(m_log->mutex);
        m_log->thresholds.push_back(options.activity.value(u"network"_s));
        if (givesFigure()) {
            m_log->reads.push_back(Clock::now());
        }
        return {m_state, {}, {}, givesFigure() ? std::optional<int>(9) : std::nullopt};
    }

private:
    void write(const QString &line) {
        const std::lock_guard lock(m_log->mutex);
        m_log->lines << line;
        m_log->threads.push_back(QThread::currentThreadId());
    }

    QString m_name;
    std::shared_ptr<Log> m_log;
    State m_state;
};

// An alarm that rings when the test says so, and counts how it is armed.
class FakeStallAlarm : public StallAlarm {
public:
    struct Counts {
        std::mutex mutex;
        int armed = 0;
        int disarmed = 0;
    };

    explicit FakeStallAlarm(std::shared_ptr<Counts> counts) : m_counts(std::move(counts)) {}

    void onRing(Ring ring) override { m_ring = std::move(ring); }
    void arm(std::chrono::milliseconds, std::chrono::milliseconds) override {
        const std::lock_guard lock(m_counts->mutex);
        ++m_counts->armed;
    }
    void disarm() override {
        const std::lock_guard lock(m_counts->mutex);
        ++m_counts->disarmed;
    }
    void ring() { m_ring(); }

private:
    std::shared_ptr<Counts> m_counts;
    Ring m_ring;
};

// Turns the test thread's event loop until `done` or the timeout; whether
// done.
bool turnUntil(const std::function<bool()> &done, std::chrono::milliseconds timeout = 5s) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout.count()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void turnFor(std::chrono::milliseconds time) {
    turnUntil([] { return false; }, time);
}

class ActivitySamplerTest : public testing::Test {
protected:
    ActivitySampler::Conditions logging(std::initializer_list<const char *> names,
                                        State state = State::Quiet) {
        ActivitySampler::Conditions conditions;
        for (const char *name : names) {
            conditions.push_back(std::make_unique<LoggingCondition>(
                QLatin1String(name), log,
                QLatin1String(name) == u"network"_s ? state : State::Quiet));
        }
        return conditions;
    }

    static ActivitySampler::Conditions gated(const std::shared_ptr<GatedCondition::Gate> &gate) {
        ActivitySampler::Conditions conditions;
        conditions.push_back(std::make_unique<GatedCondition>(gate, 5));
        return conditions;
    }

    // Keeps every delivery.
    void record(ActivitySampler &sampler) {
        sampler.deliverTo([this](std::optional<Readings> readings) {
            deliveries.push_back(std::move(readings));
        });
    }

    // The first delivery of a sampler that ticks every `interval`.
    std::optional<Readings> firstTick(ActivitySampler &sampler, Scope scope = Scope::Everything,
                                      const Options &options = Options(),
                                      std::chrono::milliseconds interval = 50ms) {
        record(sampler);
        sampler.follow({options, interval, scope});
        EXPECT_TRUE(turnUntil([this] { return !deliveries.empty(); }));
        return deliveries.empty() ? std::nullopt : deliveries.front();
    }

    std::shared_ptr<LoggingCondition::Log> log = std::make_shared<LoggingCondition::Log>();
    std::vector<std::optional<Readings>> deliveries;
};

// Questions to other processes go out together: every condition prepares,
// then every one reads, once, on one thread that is not the caller's.
TEST_F(ActivitySamplerTest, ReadsEveryConditionOnceOffTheCallersThread) {
    ActivitySampler sampler(logging({"processor", "network", "disk"}));
    const std::optional<Readings> readings = firstTick(sampler);
    ASSERT_TRUE(readings);
    ASSERT_EQ(readings->size(), 3u);
    EXPECT_EQ((*readings)[0].name, u"processor"_s);
    EXPECT_EQ((*readings)[0].reading.usagePercent, 9);
    EXPECT_EQ((*readings)[2].name, u"disk"_s);

    sampler.setRunning(false);
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->lines.mid(0, 6),
              QStringList({u"prepare processor"_s, u"prepare network"_s, u"prepare disk"_s,
                           u"read processor"_s, u"read network"_s, u"read disk"_s}));
    for (const Qt::HANDLE thread : log->threads) {
        EXPECT_EQ(thread, log->threads.front());
        EXPECT_NE(thread, QThread::currentThreadId());
    }
}

struct ScopeCase {
    const char *name;
    Scope scope;
    State network;             // what the network reads
    std::vector<State> states; // processor, network, input
    QStringList log;
};

void PrintTo(const ScopeCase &scopeCase, std::ostream *out) {
    *out << scopeCase.name;
}

class ActivitySamplerScopeTest : public ActivitySamplerTest,
                                 public testing::WithParamInterface<ScopeCase> {};

// Only the conditions in the scope are read; the others say Skipped, which
// holds, and are told to forget what they compare with, except the
// figure's, which is read every tick anyway. The input, which tells how
// long it has been quiet, waits for the count's goal (Deferred, holding
// nothing), is asked there after the others and only when none of them
// holds.
TEST_P(ActivitySamplerScopeTest, ReadsOnlyTheConditionsInScope) {
    ActivitySampler sampler(logging({"processor", "network", "input"}, GetParam().network));
    const std::optional<Readings> readings = firstTick(sampler, GetParam().scope);
    sampler.setRunning(false);
    ASSERT_TRUE(readings);
    std::vector<State> states;
    for (const ActivitySource::NamedReading &named : *readings) {
        states.push_back(named.reading.state);
    }
    EXPECT_EQ(states, GetParam().states);
    EXPECT_EQ(log->linesNow().mid(0, GetParam().log.size()), GetParam().log);
    if (states.back() == State::Deferred) {
        EXPECT_FALSE(log->linesNow().contains(u"prepare input"_s));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scopes, ActivitySamplerScopeTest,
    testing::Values(ScopeCase{"Figure",
                              Scope::Figure,
                              State::Quiet,
                              {State::Quiet, State::Skipped, State::Skipped},
                              {u"prepare processor"_s, u"read processor"_s, u"skip network"_s,
                               u"skip input"_s}},
                    ScopeCase{"Others",
                              Scope::Others,
                              State::Quiet,
                              {State::Skipped, State::Quiet, State::Skipped},
                              {u"prepare network"_s, u"read network"_s, u"skip input"_s}},
                    ScopeCase{"Counting",
                              Scope::Counting,
                              State::Quiet,
                              {State::Quiet, State::Quiet, State::Deferred},
                              {u"prepare processor"_s, u"prepare network"_s, u"read processor"_s,
                               u"read network"_s, u"skip input"_s}},
                    ScopeCase{"Goal",
                              Scope::Goal,
                              State::Quiet,
                              {State::Quiet, State::Quiet, State::Quiet},
                              {u"prepare processor"_s, u"prepare network"_s, u"read processor"_s,
                               u"read network"_s, u"skip input"_s, u"prepare input"_s,
                               u"read input"_s}},
                    ScopeCase{"GoalWhileTheNetworkHolds",
                              Scope::Goal,
                              State::Active,
                              {State::Quiet, State::Active, State::Deferred},
                              {u"prepare processor"_s, u"prepare network"_s, u"read processor"_s,
                               u"read network"_s, u"skip input"_s}},
                    ScopeCase{"Everything",
                              Scope::Everything,
                              State::Quiet,
                              {State::Quiet, State::Quiet, State::Quiet},
                              {u"prepare processor"_s, u"prepare network"_s, u"prepare input"_s,
                               u"read processor"_s, u"read network"_s, u"read input"_s}}),
    [](const testing::TestParamInfo<ScopeCase> &info) { return std::string(info.param.name); });

// The settings are those of the plan in force at the tick.
TEST_F(ActivitySamplerTest, ReadsWithTheSettingsOfThePlanInForce) {
    ActivitySampler sampler(logging({"network"}));
    Options options;
    options.activity.set(u"network"_s, 7);
    firstTick(sampler, Scope::Everything, options);
    options.activity.set(u"network"_s, 8);
    sampler.follow({options, 50ms, Scope::Everything});
    const std::size_t before = deliveries.size();
    ASSERT_TRUE(turnUntil([&] { return deliveries.size() > before + 1; }));
    sampler.setRunning(false);
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->thresholds.front(), 7);
    EXPECT_EQ(log->thresholds.back(), 8);
}

// Nothing is read before the tick: the worker sleeps until it, reads, and
// hands the readings over.
TEST_F(ActivitySamplerTest, ReadsNothingBeforeTheTick) {
    ActivitySampler sampler(logging({"processor"}));
    record(sampler);
    const Clock::time_point planned = Clock::now();
    sampler.follow({Options(), 800ms, Scope::Everything});
    turnFor(400ms);
    EXPECT_TRUE(log->linesNow().isEmpty()) << "read ahead of the tick";
    EXPECT_TRUE(deliveries.empty());
    ASSERT_TRUE(turnUntil([this] { return !deliveries.empty(); }));
    sampler.setRunning(false);
    const std::lock_guard lock(log->mutex);
    EXPECT_GE(log->reads.front(), planned + 800ms);
}

// Each tick is one delivery of one reading of every condition in scope; a
// tick that reads the figure alone and finds what it handed over last is
// not handed over at all.
TEST_F(ActivitySamplerTest, DeliversEachTickOnceAndTheSameFigureNotAgain) {
    for (const Scope scope : {Scope::Everything, Scope::Figure}) {
        SCOPED_TRACE(static_cast<int>(scope));
        log = std::make_shared<LoggingCondition::Log>();
        deliveries.clear();
        ActivitySampler sampler(logging({"processor", "network"}));
        record(sampler);
        sampler.follow({Options(), 60ms, scope});
        ASSERT_TRUE(turnUntil([this] { return log->readsNow() >= 4; }));
        turnFor(30ms);
        const std::size_t reads = log->readsNow();
        const std::size_t delivered = deliveries.size();
        sampler.setRunning(false);
        if (scope == Scope::Figure) {
            EXPECT_EQ(delivered, 1u);
        } else {
            // The last reading may still be on its way.
            EXPECT_LE(delivered, reads);
            EXPECT_GE(delivered + 1, reads);
        }
        for (const std::optional<Readings> &readings : deliveries) {
            ASSERT_TRUE(readings);
            EXPECT_EQ(readings->size(), 2u);
        }
    }
}

// A reading that hangs: the alarm says so on the caller's thread, whose
// event loop goes on turning, and every tick while it hangs brings "no
// reading"; no second reading starts, and what the stuck one brings in the
// end is dropped. The ticks then go on.
TEST_F(ActivitySamplerTest, HangingReadingBringsNoReadingAtEveryTick) {
    auto gate = std::make_shared<GatedCondition::Gate>();
    ActivitySampler sampler(gated(gate));
    record(sampler);
    QElapsedTimer turning;
    int turns = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&turns] { ++turns; });
    beat.start(20);
    turning.start();
    sampler.follow({Options(), 200ms, Scope::Everything});
    ASSERT_TRUE(turnUntil([this] { return deliveries.size() >= 3; }));
    EXPECT_GE(turns, turning.elapsed() / 20 / 2) << "the caller's thread was held up";
    for (const std::optional<Readings> &readings : deliveries) {
        EXPECT_EQ(readings, std::nullopt);
    }
    EXPECT_EQ(gate->waitingNow(), 1);
    EXPECT_EQ(gate->readsSoFar(), 0);

    gate->setOpen(true);
    const std::size_t before = deliveries.size();
    ASSERT_TRUE(
        turnUntil([&] { return deliveries.size() > before && deliveries.back().has_value(); }));
    sampler.setRunning(false);
    const auto brought =
        std::count_if(deliveries.begin(), deliveries.end(),
                      [](const std::optional<Readings> &r) { return r.has_value(); });
    EXPECT_LT(brought, gate->readsSoFar()) << "the stuck reading was handed over";
}

// Every reading arms the alarm before and disarms it after; a ring for a
// reading that has ended brings nothing.
TEST_F(ActivitySamplerTest, ArmsTheAlarmAroundEachReadingOnly) {
    auto counts = std::make_shared<FakeStallAlarm::Counts>();
    auto alarm = std::make_unique<FakeStallAlarm>(counts);
    FakeStallAlarm &ringer = *alarm;
    ActivitySampler sampler(logging({"processor"}), std::move(alarm));
    record(sampler);
    sampler.follow({Options(), 50ms, Scope::Everything});
    ASSERT_TRUE(turnUntil([this] { return deliveries.size() >= 2; }));
    sampler.setRunning(false);
    ASSERT_TRUE(turnUntil([&sampler] { return !sampler.isReading(); }));
    ringer.ring();
    for (const std::optional<Readings> &readings : deliveries) {
        EXPECT_TRUE(readings.has_value());
    }
    const std::lock_guard lock(counts->mutex);
    EXPECT_EQ(counts->armed, static_cast<int>(log->readsNow()));
    EXPECT_GE(counts->disarmed, counts->armed);
}

// A pause drops the readings not handed over yet, and stops the ticks.
TEST_F(ActivitySamplerTest, PausedTicksDeliverNothing) {
    ActivitySampler sampler(logging({"processor"}));
    record(sampler);
    sampler.follow({Options(), 50ms, Scope::Everything});
    while (log->readsNow() == 0) {
        QThread::msleep(5);
    }
    sampler.setRunning(false);
    const std::size_t reads = log->readsNow();
    turnFor(200ms);
    EXPECT_TRUE(deliveries.empty());
    EXPECT_LE(log->readsNow(), reads + 1);
    EXPECT_FALSE(sampler.isTicking());
}

// The first reading is only there to compare with: on this machine's
// /proc/stat the reading after it gives a percent.
TEST_F(ActivitySamplerTest, FirstReadingIsComparedWithAndNeverHandedOver) {
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()));
    ActivitySampler sampler(std::move(conditions));
    record(sampler);
    sampler.takeFirstReading(Options(), Scope::Everything);
    turnFor(100ms);
    EXPECT_TRUE(deliveries.empty());
    const std::optional<Readings> readings = firstTick(sampler);
    sampler.setRunning(false);
    ASSERT_TRUE(readings);
    const std::optional<int> usage = (*readings)[0].reading.usagePercent;
    ASSERT_TRUE(usage);
    EXPECT_GE(*usage, 0);
    EXPECT_LE(*usage, 100);
}

// A reading that never ends holds its worker; the sampler still goes away
// at once, leaving the worker behind with its conditions.
TEST_F(ActivitySamplerTest, GoingAwayDoesNotWaitForAReadingThatHangs) {
    auto gate = std::make_shared<GatedCondition::Gate>();
    QElapsedTimer clock;
    {
        ActivitySampler sampler(gated(gate));
        sampler.follow({Options(), 10ms, Scope::Everything});
        while (gate->waitingNow() == 0) {
            QThread::msleep(5);
        }
        clock.start();
    }
    EXPECT_LT(clock.elapsed(), ActivitySampler::farewell.count() + 500);
    gate->setOpen(true);
    while (gate->readsSoFar() == 0) {
        QThread::msleep(5);
    }
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
