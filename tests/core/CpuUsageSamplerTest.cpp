#include "core/CpuUsageSampler.h"
#include "platform/PerfStatsSource.h"
#include "platform/ProcStatPerfStats.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

using StatPoint = PerfStatsSource::StatPoint;
using Sample = UsageSource::Sample;

QString pointName(StatPoint point) {
    switch (point) {
    case StatPoint::Start:
        return QStringLiteral("start");
    case StatPoint::Data:
        return QStringLiteral("data");
    case StatPoint::Stop:
        return QStringLiteral("stop");
    }
    return {};
}

// Statistics that yield scripted values, or fail where none is scripted, and
// record every call. A failing read scribbles on the value it was handed, to
// show that the sampler does not take it for a sample.
class FakePerfStats : public PerfStatsSource {
public:
    static constexpr std::int32_t scribble = 42;

    std::map<StatPoint, std::int32_t> values;
    QStringList calls;

    bool readCpuUsage(StatPoint point, std::int32_t &value) override {
        calls << pointName(point);
        const auto scripted = values.find(point);
        if (scripted == values.end()) {
            value = scribble;
            return false;
        }
        value = scripted->second;
        return true;
    }
};

// The sampler's window is a timer: these tests need an event loop.
class SamplerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "test_core";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QCoreApplication(argc, argv);
        }
    }

    // Starts a sample and runs the event loop until it arrives.
    Sample sampleOf(UsageSource &source) {
        std::vector<Sample> samples;
        source.getCPUusage([&](Sample sample) { samples.push_back(sample); });
        EXPECT_TRUE(samples.empty()) << "handed over inside the call";
        while (samples.empty()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return samples.front();
    }

    FakePerfStats stats;
    CpuUsageSampler sampler{stats};
};

struct ReadCase {
    const char *name;
    std::optional<std::int32_t> start, data; // nullopt: the read fails
    Sample expected;
};

void PrintTo(const ReadCase &readCase, std::ostream *out) {
    *out << readCase.name;
}

class SamplerReadTest : public SamplerTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(SamplerReadTest, OnlyADataReadWithAPercentGivesASample) {
    if (GetParam().start) {
        stats.values[StatPoint::Start] = *GetParam().start;
    }
    if (GetParam().data) {
        stats.values[StatPoint::Data] = *GetParam().data;
    }
    stats.values[StatPoint::Stop] = 99;
    EXPECT_EQ(sampleOf(sampler), GetParam().expected);
    EXPECT_EQ(stats.calls, QStringList({u"start"_s, u"data"_s, u"stop"_s}));
}

// The start read's value is never a sample: on a failed data read the old
// sampler gave it (0, "idle") and an armed machine could be switched off.
INSTANTIATE_TEST_SUITE_P(
    Reads, SamplerReadTest,
    testing::Values(ReadCase{"BothSucceed", 0, 37, 37}, ReadCase{"Zero", 0, 0, 0},
                    ReadCase{"Hundred", 0, 100, 100},
                    ReadCase{"DataFails", 0, std::nullopt, std::nullopt},
                    ReadCase{"StartFailsDataSucceeds", std::nullopt, 37, 37},
                    ReadCase{"BothFail", std::nullopt, std::nullopt, std::nullopt},
                    ReadCase{"AboveHundred", 0, 101, std::nullopt},
                    ReadCase{"Negative", 0, -1, std::nullopt}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

// The call returns with only the start read done; the data read follows half
// a second later from the event loop.
TEST_F(SamplerTest, WindowRunsOnATimerNotInsideTheCall) {
    stats.values = {{StatPoint::Start, 0}, {StatPoint::Data, 5}, {StatPoint::Stop, 0}};
    QElapsedTimer clock;
    clock.start();
    std::optional<Sample> arrived;
    sampler.getCPUusage([&](Sample sample) { arrived = sample; });
    EXPECT_EQ(stats.calls, QStringList({u"start"_s}));
    EXPECT_TRUE(sampler.isMeasuring());

    while (!arrived) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_GE(clock.nsecsElapsed(), 499'000'000);
    EXPECT_EQ(*arrived, Sample(5));
    EXPECT_FALSE(sampler.isMeasuring());
}

TEST_F(SamplerTest, FailingSampleDoesNotRepeatThePreviousOne) {
    stats.values = {{StatPoint::Start, 0}, {StatPoint::Data, 42}, {StatPoint::Stop, 0}};
    ASSERT_EQ(sampleOf(sampler), Sample(42));

    stats.values.erase(StatPoint::Data);
    EXPECT_EQ(sampleOf(sampler), std::nullopt);
}

TEST_F(SamplerTest, CancelledSampleIsNeverHandedOver) {
    stats.values = {{StatPoint::Start, 0}, {StatPoint::Data, 5}, {StatPoint::Stop, 0}};
    bool arrived = false;
    sampler.getCPUusage([&](Sample) { arrived = true; });
    sampler.cancelSample();
    EXPECT_FALSE(sampler.isMeasuring());

    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 700) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    EXPECT_FALSE(arrived);
    EXPECT_EQ(stats.calls, QStringList({u"start"_s, u"stop"_s}));
}

// The monitor starts the next sample from inside the handler of the last one
// (the countdown it opens there runs its own event loop).
TEST_F(SamplerTest, HandlerMayStartTheNextSample) {
    stats.values = {{StatPoint::Start, 0}, {StatPoint::Data, 8}, {StatPoint::Stop, 0}};
    std::vector<Sample> samples;
    sampler.getCPUusage([&](Sample first) {
        samples.push_back(first);
        sampler.getCPUusage([&](Sample second) { samples.push_back(second); });
        while (samples.size() < 2) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    });
    while (samples.size() < 2) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    EXPECT_EQ(samples, std::vector<Sample>({8, 8}));
}

TEST_F(SamplerTest, OnLinuxASampleIsAPercent) {
    ProcStatPerfStats procStat;
    CpuUsageSampler real(procStat);
    const Sample sample = sampleOf(real);
    ASSERT_TRUE(sample);
    EXPECT_GE(*sample, 0);
    EXPECT_LE(*sample, 100);
}

} // namespace
