#include "core/ActivitySampler.h"
#include "core/Options.h"
#include "core/ProcessorCondition.h"
#include "platform/ProcStatLoad.h"

#include "GatedCondition.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using Readings = ActivitySource::Readings;
using State = ActivityCondition::State;

// Writes down, from whatever thread reads it, when it prepares and reads.
class LoggingCondition : public ActivityCondition {
public:
    struct Log {
        std::mutex mutex;
        QStringList lines;
        std::vector<Qt::HANDLE> threads;
        std::vector<double> thresholds;
    };

    LoggingCondition(QString name, std::shared_ptr<Log> log)
        : m_name(std::move(name)), m_log(std::move(log)) {}

    QString name() const override { return m_name; }
    void prepare(const Options &, const QDeadlineTimer &) override {
        write(QStringLiteral("prepare ") + m_name);
    }
    Reading read(const Options &options, const QDeadlineTimer &) override {
        write(QStringLiteral("read ") + m_name);
        const std::lock_guard lock(m_log->mutex);
        m_log->thresholds.push_back(options.NetworkKBps);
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

// The results are queued to the caller's thread: these tests need an event
// loop.
class ActivitySamplerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_core";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QCoreApplication(argc, argv);
        }
    }

    // Starts a reading and runs the event loop until it arrives.
    Readings readingOf(ActivitySource &source, const Options &options = Options()) {
        std::optional<Readings> arrived;
        source.startReading(options, QDeadlineTimer(5000),
                            [&](const Readings &readings) { arrived = readings; });
        EXPECT_FALSE(arrived) << "handed over inside the call";
        QElapsedTimer clock;
        clock.start();
        while (!arrived && clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        return arrived.value_or(Readings{});
    }

    std::shared_ptr<LoggingCondition::Log> log = std::make_shared<LoggingCondition::Log>();

    ActivitySampler::Conditions logging(std::initializer_list<const char *> names) {
        ActivitySampler::Conditions conditions;
        for (const char *name : names) {
            conditions.push_back(std::make_unique<LoggingCondition>(QLatin1String(name), log));
        }
        return conditions;
    }
};

// Questions to other processes go out together: every condition prepares,
// then every one reads, once, on one thread that is not the caller's.
TEST_F(ActivitySamplerTest, ReadsEveryConditionOnceOffTheCallersThread) {
    ActivitySampler sampler(logging({"processor", "network", "disk"}));
    const Readings readings = readingOf(sampler);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].name, u"processor"_s);
    EXPECT_EQ(readings[0].reading.usagePercent, 9);
    EXPECT_EQ(readings[2].name, u"disk"_s);
    EXPECT_FALSE(sampler.isReading());

    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->lines,
              QStringList({u"prepare processor"_s, u"prepare network"_s, u"prepare disk"_s,
                           u"read processor"_s, u"read network"_s, u"read disk"_s}));
    for (const Qt::HANDLE thread : log->threads) {
        EXPECT_EQ(thread, log->threads.front());
        EXPECT_NE(thread, QThread::currentThreadId());
    }
}

// The settings are those of the moment the reading starts.
TEST_F(ActivitySamplerTest, ReadsWithTheSettingsGivenAtTheStart) {
    ActivitySampler sampler(logging({"network"}));
    Options options;
    options.NetworkKBps = 7;
    readingOf(sampler, options);
    options.NetworkKBps = 8;
    readingOf(sampler, options);
    const std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->thresholds, (std::vector<double>{7, 8}));
}

TEST_F(ActivitySamplerTest, DroppedReadingIsNeverHandedOver) {
    auto gate = std::make_shared<GatedCondition::Gate>();
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<GatedCondition>(gate, 5));
    ActivitySampler sampler(std::move(conditions));
    bool arrived = false;
    sampler.startReading(Options(), QDeadlineTimer(5000),
                         [&](const Readings &) { arrived = true; });
    sampler.dropReading();
    EXPECT_TRUE(sampler.isReading()) << "the worker still reads";
    gate->setOpen(true);

    QElapsedTimer clock;
    clock.start();
    while (sampler.isReading() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_FALSE(sampler.isReading());
    EXPECT_FALSE(arrived);
}

// The monitor starts the next reading from inside the handler of the last one
// (the countdown it opens there runs its own event loop).
TEST_F(ActivitySamplerTest, HandlerMayStartTheNextReading) {
    ActivitySampler sampler(logging({"processor"}));
    std::vector<int> figures;
    sampler.startReading(Options(), QDeadlineTimer(5000), [&](const Readings &first) {
        figures.push_back(first[0].reading.usagePercent.value_or(-1));
        sampler.startReading(Options(), QDeadlineTimer(5000), [&](const Readings &second) {
            figures.push_back(second[0].reading.usagePercent.value_or(-1));
        });
        while (figures.size() < 2) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
    });
    QElapsedTimer clock;
    clock.start();
    while (figures.size() < 2 && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    EXPECT_EQ(figures, (std::vector<int>{9, 9}));
}

// A reading that never ends holds its worker; the sampler still goes away
// at once, leaving the worker behind with its conditions.
TEST_F(ActivitySamplerTest, GoingAwayDoesNotWaitForAReadingThatHangs) {
    auto gate = std::make_shared<GatedCondition::Gate>();
    QElapsedTimer clock;
    {
        ActivitySampler::Conditions conditions;
        conditions.push_back(std::make_unique<GatedCondition>(gate, 5));
        ActivitySampler sampler(std::move(conditions));
        sampler.startReading(Options(), QDeadlineTimer(5000), [](const Readings &) {
            ADD_FAILURE() << "handed over after the sampler went";
        });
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
    QCoreApplication::processEvents();
}

// On this machine's /proc/stat: the first reading has nothing to compare
// with, the next gives a percent.
TEST_F(ActivitySamplerTest, OnLinuxTheProcessorGivesAPercent) {
    ActivitySampler::Conditions conditions;
    conditions.push_back(std::make_unique<ProcessorCondition>(std::make_unique<ProcStatLoad>()));
    ActivitySampler sampler(std::move(conditions));
    EXPECT_EQ(readingOf(sampler)[0].reading.state, State::Unknown);
    QThread::msleep(100);
    const std::optional<int> usage = readingOf(sampler)[0].reading.usagePercent;
    ASSERT_TRUE(usage);
    EXPECT_GE(*usage, 0);
    EXPECT_LE(*usage, 100);
}

} // namespace
