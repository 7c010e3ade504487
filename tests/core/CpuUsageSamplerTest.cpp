#include "core/CpuUsageSampler.h"
#include "platform/PerfStatsSource.h"
#include "platform/ProcStatPerfStats.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <chrono>
#include <map>
#include <optional>

namespace {

using StatPoint = PerfStatsSource::StatPoint;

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
// show that the sampler does not rely on the source to leave it alone.
class FakePerfStats : public PerfStatsSource {
public:
    static constexpr std::int32_t scribble = 0x5a5a;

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
    void waitMilliseconds(int milliseconds) override {
        calls << QStringLiteral("wait %1").arg(milliseconds);
    }
};

struct ReadCase {
    const char *name;
    std::optional<std::int32_t> start, data, stop; // nullopt: the read fails
    int expectedSample;
};

void PrintTo(const ReadCase &readCase, std::ostream *out) {
    *out << readCase.name;
}

class SamplerReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(SamplerReadTest, SampleIsWhatTheBufferHoldsAfterTheDataRead) {
    const ReadCase &readCase = GetParam();
    FakePerfStats stats;
    const std::pair<StatPoint, std::optional<std::int32_t>> scripts[] = {
        {StatPoint::Start, readCase.start},
        {StatPoint::Data, readCase.data},
        {StatPoint::Stop, readCase.stop}};
    for (const auto &[point, value] : scripts) {
        if (value) {
            stats.values[point] = *value;
        }
    }
    CpuUsageSampler sampler(stats);
    EXPECT_EQ(sampler.getCPUusage(), readCase.expectedSample);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, SamplerReadTest,
    testing::Values(ReadCase{"AllSucceed_StopValueIsDiscarded", 7, 42, 99, 42},
                    ReadCase{"AllFail_GivesZero", std::nullopt, std::nullopt, std::nullopt, 0},
                    ReadCase{"OnlyDataFails_GivesTheStartValue", 7, std::nullopt, 99, 7},
                    ReadCase{"OnlyStartFails_GivesTheDataValue", std::nullopt, 42, 99, 42},
                    ReadCase{"StartAndDataFail_GivesZero", std::nullopt, std::nullopt, 99, 0}),
    [](const testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

TEST(CpuUsageSamplerTest, FailingCallDoesNotRepeatThePreviousSample) {
    FakePerfStats stats;
    stats.values = {{StatPoint::Start, 7}, {StatPoint::Data, 42}, {StatPoint::Stop, 0}};
    CpuUsageSampler sampler(stats);
    ASSERT_EQ(sampler.getCPUusage(), 42);

    stats.values.clear();
    EXPECT_EQ(sampler.getCPUusage(), 0);
}

TEST(CpuUsageSamplerTest, WaitsHalfASecondBetweenStartAndDataRead) {
    const QStringList expectedCalls{"start", "wait 500", "data", "stop"};

    FakePerfStats working;
    working.values = {{StatPoint::Start, 1}, {StatPoint::Data, 2}, {StatPoint::Stop, 3}};
    CpuUsageSampler(working).getCPUusage();
    EXPECT_EQ(working.calls, expectedCalls);

    FakePerfStats broken;
    CpuUsageSampler(broken).getCPUusage();
    EXPECT_EQ(broken.calls, expectedCalls);
}

TEST(CpuUsageSamplerTest, OnLinuxACallLastsAtLeastHalfASecondAndGivesAPercent) {
    ProcStatPerfStats stats;
    CpuUsageSampler sampler(stats);

    const auto started = std::chrono::steady_clock::now();
    const int sample = sampler.getCPUusage();
    const auto elapsed = std::chrono::steady_clock::now() - started;

    EXPECT_GE(elapsed, std::chrono::milliseconds(500));
    EXPECT_GE(sample, 0);
    EXPECT_LE(sample, 100);
}

} // namespace
