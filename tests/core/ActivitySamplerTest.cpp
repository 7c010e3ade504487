// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivitySampler.h"
#include "core/Options.h"
#include "core/ProcessorCondition.h"
#include "platform/kernel/ProcStatLoad.h"

#include "GatedCondition.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

using platform::ProcStatLoad;
using namespace std::chrono_literals;

namespace {

using Readings = ActivitySource::Readings;
using State = ActivityCondition::State;
using Clock = ActivitySource::Clock;
constexpr ActivitySource::Scope Everything = ActivitySource::Scope::Everything;

// Writes down, from whatever thread reads it, when it prepares and reads.
class LoggingCondition : public ActivityCondition {
public:
    struct Log {
        std::mutex mutex;
        QStringList lines;
        std::vector<Qt::HANDLE> threads;
        std::vector<double> thresholds;

        QStringList linesNow() {
            const std::lock_guard lock(mutex);
            return lines;
        }
    };

    LoggingCondition(QString name, std::shared_ptr<Log> log)
        : m_name(std::move(name)), m_log(std::move(log)) {}

    QString name() const override { return m_name; }
    bool givesFigure() const override { return m_name == u"processor"_s; }
    void skip() override { write(QStringLiteral("skip ") + m_name); }
    void prepare(const Options &, const QDeadlineTimer &) override {
        write(QStringLiteral("prepare ") + m_name);
    }
    Reading read(const Options &options, const QDeadlineTimer &) override {
        write(QStringLiteral("read ") + m_name);
        const std::lock_guard lock(m_log->mutex);
        m_log->thresholds.push_back(options.activity.value(u"network"_s));
        return {
            State::Quiet, {}, {}, m_name == u"processor"_s ? std::optional<int>(9) : std::nullopt};
    }

private:
    void write(const QString &line) {
        const std::lock_guard lock(m_log->mutex);
        m_log->lines << line;
        m_log->threads.push_back(QThread::currentThreadId());
    }

    QString m_name;
    std::shared_ptr<Log> m_log;
};

class ActivitySamplerTest : public testing::Test {
protected:
    // Readings due now, waited for.
    std::optional<Readings> readingOf(ActivitySampler &sampler, const Options &options = Options(),
                                      ActivitySource::Scope scope = Everything) {
        sampler.scheduleReading(options, Clock::now(), scope);
        EXPECT_TRUE(sampler.waitUntilReady(5s));
        return sampler.takeReadings();
    }

    ActivitySampler::Conditions logging(std::initializer_list<const char *> names) {
        ActivitySampler::Conditions conditions;
        for (const char *name : names) {
            conditions.push_back(std::make_unique<LoggingCondition>(QLatin1String(name), log));
        }
        return conditions;
    }

    static ActivitySampler::Conditions gated(const std::shared_ptr<GatedCondition::Gate> &gate) {
        ActivitySampler::Conditions conditions;
        conditions.push_back(std::make_unique<GatedCondition>(gate, 5));
        return conditions;
    }

    std::shared_ptr<LoggingCondition::Log> log = std::make_shared<LoggingCondition::Log>();
};

// Questions to other processes go out together: every condition prepares,
// then every one reads, once, on one thread that is not the caller's.
TEST_F(ActivitySamplerTest, ReadsEveryConditionOnceOffTheCallersThread) {
    ActivitySampler sampler(logging({"processor", "network", "disk"}));
    const std::optional<Readings> readings = readingOf(sampler);
    ASSERT_TRUE(readings);
    ASSERT_EQ(readings->size(), 3u);
    EXPECT_EQ((*readings)[0].name, u"processor"_s);
    EXPECT_EQ((*readings)[0].reading.usagePercent, 9);
    EXPECT_EQ((*readings)[2].name, u"disk"_s);

    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->lines,
              QStringList({u"prepare processor"_s, u"prepare network"_s, u"prepare disk"_s,
                           u"read processor"_s, u"read network"_s, u"read disk"_s}));
    for (const Qt::HANDLE thread : log->threads) {
        EXPECT_EQ(thread, log->threads.front());
        EXPECT_NE(thread, QThread::currentThreadId());
    }
}

struct ScopeCase {
    const char *name;
    ActivitySource::Scope scope;
    std::vector<State> states; // processor, network, disk
    QStringList log;
};

class ActivitySamplerScopeTest : public ActivitySamplerTest,
                                 public testing::WithParamInterface<ScopeCase> {};

// Only the conditions in the scope are read; the others say Skipped, which
// holds. Those skipped are told so, to forget what they compare with, except
// the figure's, which is read every tick anyway.
TEST_P(ActivitySamplerScopeTest, ReadsOnlyTheConditionsInScope) {
    ActivitySampler sampler(logging({"processor", "network", "disk"}));
    const std::optional<Readings> readings = readingOf(sampler, Options(), GetParam().scope);
    ASSERT_TRUE(readings);
    std::vector<State> states;
    for (const ActivitySource::NamedReading &named : *readings) {
        states.push_back(named.reading.state);
        EXPECT_EQ(named.reading.holds(), named.reading.state == State::Skipped);
    }
    EXPECT_EQ(states, GetParam().states);
    EXPECT_EQ(log->linesNow(), GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(Scopes, ActivitySamplerScopeTest,
                         testing::Values(ScopeCase{"Figure",
                                                   ActivitySource::Scope::Figure,
                                                   {State::Quiet, State::Skipped, State::Skipped},
                                                   {u"prepare processor"_s, u"read processor"_s,
                                                    u"skip network"_s, u"skip disk"_s}},
                                         ScopeCase{"Others",
                                                   ActivitySource::Scope::Others,
                                                   {State::Skipped, State::Quiet, State::Quiet},
                                                   {u"prepare network"_s, u"prepare disk"_s,
                                                    u"read network"_s, u"read disk"_s}}),
                         [](const testing::TestParamInfo<ScopeCase> &info) {
                             return std::string(info.param.name);
                         });

// The settings are those the reading was scheduled with.
TEST_F(ActivitySamplerTest, ReadsWithTheSettingsItWasScheduledWith) {
    ActivitySampler sampler(logging({"network"}));
    Options options;
    options.activity.set(u"network"_s, 7);
    readingOf(sampler, options);
    options.activity.set(u"network"_s, 8);
    readingOf(sampler, options);
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->thresholds, (std::vector<double>{7, 8}));
}

// The reading starts shortly before its tick (at most half an interval
// before), so that it covers nearly the whole interval and is ready in time.
TEST_F(ActivitySamplerTest, ReadsShortlyAheadOfTheTick) {
    ActivitySampler sampler(logging({"processor"}));
    const Clock::time_point due = Clock::now() + 1500ms;
    sampler.scheduleReading(Options(), due, Everything);
    QThread::msleep(400);
    EXPECT_TRUE(log->linesNow().isEmpty()) << "read a second before its tick";
    ASSERT_TRUE(sampler.waitUntilReady(3s));
    EXPECT_GE(Clock::now(), due - ActivitySampler::lead);
    EXPECT_TRUE(sampler.takeReadings());
}

// A tick whose readings are not ready has none; a reading that hangs holds
// the worker, and no other starts until it ends; what it brings then is too
// late for any tick.
TEST_F(ActivitySamplerTest, ReadingsThatAreNotReadyAreNone) {
    auto gate = std::make_shared<GatedCondition::Gate>();
    ActivitySampler sampler(gated(gate));
    sampler.scheduleReading(Options(), Clock::now(), Everything);
    while (gate->waitingNow() == 0) {
        QThread::msleep(5);
    }
    EXPECT_EQ(sampler.takeReadings(), std::nullopt);
    sampler.scheduleReading(Options(), Clock::now(), Everything);
    QThread::msleep(100);
    EXPECT_EQ(gate->waitingNow(), 1) << "a second reading started";
    EXPECT_EQ(sampler.takeReadings(), std::nullopt);

    gate->setOpen(true);
    while (gate->readsSoFar() == 0 || sampler.isReading()) {
        QThread::msleep(5);
    }
    EXPECT_EQ(sampler.takeReadings(), std::nullopt);
    EXPECT_EQ(gate->readsSoFar(), 1);
    EXPECT_TRUE(readingOf(sampler));
}

TEST_F(ActivitySamplerTest, DroppedReadingIsNotTaken) {
    ActivitySampler sampler(logging({"processor"}));
    sampler.scheduleReading(Options(), Clock::now(), Everything);
    ASSERT_TRUE(sampler.waitUntilReady(5s));
    sampler.dropReading();
    EXPECT_EQ(sampler.takeReadings(), std::nullopt);
}

// The first reading is only there to compare with: on this machine's
// /proc/stat the reading after it gives a percent.
TEST_F(ActivitySamplerTest, FirstReadingIsComparedWithAndNeverTaken) {
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()));
    ActivitySampler sampler(std::move(conditions));
    sampler.takeFirstReading(Options(), Everything);
    QThread::msleep(100);
    EXPECT_EQ(sampler.takeReadings(), std::nullopt);
    const std::optional<Readings> readings = readingOf(sampler);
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
        sampler.scheduleReading(Options(), Clock::now(), Everything);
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
