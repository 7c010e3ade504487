// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcVmStat.h"
#include "platform/kernel/TrafficSum.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <deque>
#include <memory>
#include <optional>

using platform::ProcVmStat;
using platform::Traffic;
using platform::TrafficSource;
using platform::TrafficSum;

namespace {

QByteArray fixture(const char *name) {
    return TestFiles::readAll(
        QString(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/platform/vmstat/") + QLatin1String(name)));
}

class ProcVmStatTest : public testing::Test {
protected:
    void install(const QByteArray &content) { TestFiles::write(path, content); }

    QTemporaryDir tempDir;
    QString path = tempDir.filePath(QStringLiteral("vmstat"));
};

// 1280 pages of 4 KiB made dirty between the readings: 5 MiB written into
// files, seen before any of it reaches a disk.
TEST_F(ProcVmStatTest, BytesWrittenIntoFilesAreThePagesDirtied) {
    install(fixture("writing/before"));
    ProcVmStat vmstat(path, 4096);
    EXPECT_EQ(vmstat.readSincePrevious(), std::nullopt) << "nothing to compare with yet";
    install(fixture("writing/after"));
    const std::optional<Traffic> traffic = vmstat.readSincePrevious();
    ASSERT_TRUE(traffic);
    EXPECT_EQ(traffic->bytes, 1280u * 4096u);
    EXPECT_GT(traffic->elapsed.count(), 0);
}

// A count that went back, a file that is not there: no reading, never a
// quiet one.
TEST_F(ProcVmStatTest, CountThatWentBackOrMissingFileGivesNoReading) {
    install(fixture("writing/after"));
    ProcVmStat vmstat(path, 4096);
    vmstat.readSincePrevious();
    install(fixture("writing/before"));
    EXPECT_EQ(vmstat.readSincePrevious(), std::nullopt);

    ProcVmStat missing(tempDir.filePath(QStringLiteral("no-such-file")), 4096);
    EXPECT_EQ(missing.readSincePrevious(), std::nullopt);
    EXPECT_EQ(missing.readSincePrevious(), std::nullopt);
}

struct VmStatText {
    const char *name;
    const char *text;
    std::optional<std::uint64_t> pages;
};

void PrintTo(const VmStatText &vmstatText, std::ostream *out) {
    *out << vmstatText.name;
}

class ProcVmStatTextTest : public testing::TestWithParam<VmStatText> {};

TEST_P(ProcVmStatTextTest, OnlyTheKernelsLineIsRead) {
    EXPECT_EQ(ProcVmStat::dirtiedPages(GetParam().text), GetParam().pages);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProcVmStatTextTest,
    testing::Values(VmStatText{"Typical", "nr_dirty 5\nnr_dirtied 1234\nnr_written 1200\n", 1234},
                    VmStatText{"Last", "nr_dirty 5\nnr_dirtied 1234\n", 1234},
                    VmStatText{"Missing", "nr_dirty 5\nnr_written 1200\n", std::nullopt},
                    VmStatText{"Empty", "", std::nullopt},
                    // A read cut short, even before the line break alone.
                    VmStatText{"CutInTheNumber", "nr_dirty 5\nnr_dirtied 12", std::nullopt},
                    VmStatText{"CutInTheName", "nr_dirty 5\nnr_dirt", std::nullopt},
                    VmStatText{"NoNumber", "nr_dirtied\n", std::nullopt},
                    VmStatText{"Word", "nr_dirtied many\n", std::nullopt},
                    VmStatText{"Negative", "nr_dirtied -5\n", std::nullopt},
                    VmStatText{"TwoNumbers", "nr_dirtied 5 6\n", std::nullopt},
                    VmStatText{"TooLarge", "nr_dirtied 18446744073709551616\n", std::nullopt},
                    // Only the counter of that very name.
                    VmStatText{"LongerName", "nr_dirtied_x 9\nnr_dirtied 7\n", 7}),
    [](const testing::TestParamInfo<VmStatText> &info) { return std::string(info.param.name); });

TEST(ProcVmStatFileTest, RealFileIsRead) {
    ProcVmStat vmstat;
    vmstat.readSincePrevious();
    EXPECT_TRUE(vmstat.readSincePrevious());
}

// Readings handed out in turn.
class ScriptedTraffic : public TrafficSource {
public:
    explicit ScriptedTraffic(std::deque<std::optional<Traffic>> readings)
        : m_readings(std::move(readings)) {}
    std::optional<Traffic> readSincePrevious() override {
        std::optional<Traffic> next = m_readings.front();
        m_readings.pop_front();
        return next;
    }

private:
    std::deque<std::optional<Traffic>> m_readings;
};

// What the disks transfer and what is written into files add up; either one
// unknown leaves the sum unknown, and both are read every time so that each
// keeps its own previous reading.
TEST(TrafficSumTest, SumIsKnownOnlyWhenEveryPartIs) {
    using std::chrono::milliseconds;
    std::vector<std::unique_ptr<TrafficSource>> parts;
    parts.push_back(std::make_unique<ScriptedTraffic>(std::deque<std::optional<Traffic>>{
        Traffic{1000, milliseconds(1000)}, std::nullopt, Traffic{0, milliseconds(900)}}));
    parts.push_back(std::make_unique<ScriptedTraffic>(std::deque<std::optional<Traffic>>{
        Traffic{5000000, milliseconds(1001)}, Traffic{7, milliseconds(1000)}, std::nullopt}));
    TrafficSum sum(std::move(parts));
    const std::optional<Traffic> both = sum.readSincePrevious();
    ASSERT_TRUE(both);
    EXPECT_EQ(both->bytes, 5001000u);
    EXPECT_EQ(both->elapsed, milliseconds(1001)) << "the longer time, the lower rate";
    EXPECT_EQ(sum.readSincePrevious(), std::nullopt);
    EXPECT_EQ(sum.readSincePrevious(), std::nullopt);
}

} // namespace
