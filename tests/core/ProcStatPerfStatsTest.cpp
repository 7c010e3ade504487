/*
 * Tests ProcStatPerfStats::readCpuUsage against a /proc/stat-style file in a temporary directory,
 * which a test rewrites between calls. A Start read records the aggregate cpu counters and reports
 * 0. A later Data read gives the busy share of the ticks counted since then, as a whole percent. A
 * Data read fails before any Start read and after a Stop read. A missing, malformed, empty or
 * oversized file fails both reads and leaves the output value untouched.
 */
#include "platform/ProcStatPerfStats.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

using StatPoint = PerfStatsSource::StatPoint;

// Fixture files live in the core subfolder of the directory the build passes in
// ZELK_TEST_FIXTURE_DIR.
QString fixturePath(const char *name) {
    return QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/") + QString::fromLatin1(name);
}

// A stand-in for /proc/stat whose content a test replaces between reads, the
// way the kernel's counters move on between the start and the data read.
class ProcStatFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tempDir.isValid()); }

    void installFixture(const char *name) {
        QFile fixture(fixturePath(name));
        ASSERT_TRUE(fixture.open(QIODevice::ReadOnly)) << name;
        installText(fixture.readAll());
    }

    // Truncate drops all earlier content, so a shorter text leaves no tail of the previous one;
    // the size check stops the test on a short write.
    void installText(const QByteArray &content) {
        QFile stat(statPath);
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(stat.write(content), content.size());
    }

    // Reads at `point`; a value the read leaves alone stays at -1.
    std::pair<bool, std::int32_t> read(StatPoint point) {
        // -1 lies outside 0..100, so it shows whether a failed read wrote to the value.
        std::int32_t value = -1;
        const bool succeeded = stats.readCpuUsage(point, value);
        return {succeeded, value};
    }

    // Declared before statPath and stats, which are initialised from it in declaration order;
    // stats takes a path that need not exist yet.
    QTemporaryDir tempDir;
    QString statPath = tempDir.filePath(QStringLiteral("stat"));
    ProcStatPerfStats stats{statPath};
};

TEST_F(ProcStatFixture, StartReadSucceedsWithNothingMeasuredYet) {
    installFixture("proc-stat-start.txt");
    EXPECT_EQ(read(StatPoint::Start), std::make_pair(true, 0));
}

struct UsageCase {
    const char *fixture;
    int expectedPercent;
};

// Names each case by its fixture file in gtest output instead of the struct's raw bytes.
void PrintTo(const UsageCase &usageCase, std::ostream *out) {
    *out << usageCase.fixture;
}

class ProcStatUsageTest : public ProcStatFixture, public testing::WithParamInterface<UsageCase> {};

// Percents are rounded to the nearest whole number. Reading the start file again gives 0, since no
// ticks passed.
TEST_P(ProcStatUsageTest, DataReadGivesTheBusyShareSinceTheStartRead) {
    installFixture("proc-stat-start.txt");
    ASSERT_TRUE(read(StatPoint::Start).first);
    installFixture(GetParam().fixture);
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(true, GetParam().expectedPercent));
}

// normal: 100 of 148 ticks busy, 67.6 %; had the guest time been counted a
// second time it would read 130 of 178, 73 %. iowait: 20 of 100 ticks busy;
// 60 more ticks waiting for I/O count as idle.
INSTANTIATE_TEST_SUITE_P(Fixtures, ProcStatUsageTest,
                         testing::Values(UsageCase{"proc-stat-normal.txt", 68},
                                         UsageCase{"proc-stat-busy.txt", 100},
                                         UsageCase{"proc-stat-idle-only.txt", 0},
                                         UsageCase{"proc-stat-iowait.txt", 20},
                                         UsageCase{"proc-stat-start.txt", 0}));

class ProcStatUnreadableTest : public ProcStatFixture,
                               public testing::WithParamInterface<const char *> {};

// The Data read fails here too, since no Start read has succeeded.
TEST_P(ProcStatUnreadableTest, EveryReadOfTheStatisticFails) {
    installFixture(GetParam());
    EXPECT_EQ(read(StatPoint::Start), std::make_pair(false, -1));
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(false, -1));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ProcStatUnreadableTest,
                         testing::Values("proc-stat-malformed.txt", "proc-stat-empty.txt"));

// A missing path fails both reads without writing to the value.
TEST(ProcStatPerfStatsTest, MissingFileFailsEveryReadOfTheStatistic) {
    ProcStatPerfStats stats(fixturePath("no-such-file"));
    std::int32_t value = -1;
    EXPECT_FALSE(stats.readCpuUsage(StatPoint::Start, value));
    EXPECT_FALSE(stats.readCpuUsage(StatPoint::Data, value));
    EXPECT_EQ(value, -1);
}

TEST(ProcStatPerfStatsTest, DirectoryInPlaceOfTheFileFailsEveryReadOfTheStatistic) {
    ProcStatPerfStats stats(QStringLiteral(ZELK_TEST_FIXTURE_DIR));
    std::int32_t value = -1;
    EXPECT_FALSE(stats.readCpuUsage(StatPoint::Start, value));
    EXPECT_FALSE(stats.readCpuUsage(StatPoint::Data, value));
    EXPECT_EQ(value, -1);
}

// The file is looked for again at each read, so a failed Start read does not keep a later one from
// succeeding.
TEST_F(ProcStatFixture, FileThatAppearsLaterIsReadFromThen) {
    EXPECT_FALSE(read(StatPoint::Start).first);
    installFixture("proc-stat-start.txt");
    EXPECT_TRUE(read(StatPoint::Start).first);
}

// A successful Start read does not rescue a Data read over a broken file: it fails and leaves the
// value at -1.
TEST_F(ProcStatFixture, DataReadFailsWhenTheFileBreaksAfterTheStartRead) {
    installFixture("proc-stat-start.txt");
    ASSERT_TRUE(read(StatPoint::Start).first);
    installFixture("proc-stat-malformed.txt");
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(false, -1));
}

// Data needs a Start read with no Stop after it.
TEST_F(ProcStatFixture, DataReadFailsWithoutARunningCollection) {
    installFixture("proc-stat-start.txt");
    EXPECT_FALSE(read(StatPoint::Data).first);

    ASSERT_TRUE(read(StatPoint::Start).first);
    EXPECT_TRUE(read(StatPoint::Stop).first);
    EXPECT_FALSE(read(StatPoint::Data).first);
}

// The kernel may step iowait back; the window's idle time is then taken as
// the net change and never as negative.
TEST_F(ProcStatFixture, CountersSteppingBackDoNotLeaveThePercentRange) {
    // The fields are user, nice, system, idle and iowait; idle and iowait together count as idle.
    installText("cpu  100 0 0 1000 50\n");
    ASSERT_TRUE(read(StatPoint::Start).first);

    installText("cpu  150 0 0 1040 40\n"); // 50 busy, net 30 idle
    // 50 of 80 ticks is 62.5 %, rounded to 63.
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(true, 63));

    installText("cpu  150 0 0 990 40\n"); // idle fell: all of the window busy
    // Net idle is 1030 against 1050, so -20, taken as 0: 50 of 50 ticks busy.
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(true, 100));

    installText("cpu  90 0 0 900 0\n"); // time ran backwards: nothing measurable
    // Busy fell from 100 to 90 and idle fell too, so the window holds no ticks and reads 0.
    EXPECT_EQ(read(StatPoint::Data), std::make_pair(true, 0));
}

struct FirstLineCase {
    const char *name;
    const char *content;
    bool readable;
};

void PrintTo(const FirstLineCase &lineCase, std::ostream *out) {
    *out << lineCase.name;
}

class ProcStatFirstLineTest : public ProcStatFixture,
                              public testing::WithParamInterface<FirstLineCase> {};

TEST_P(ProcStatFirstLineTest, OnlyAnAggregateCpuLineOfWholeNumbersIsAccepted) {
    installText(GetParam().content);
    EXPECT_EQ(read(StatPoint::Start).first, GetParam().readable);
}

// Accepted first lines start with the label cpu, then four or more unsigned whole numbers, with
// blanks between and after them. Rejected are fewer fields, a per-processor or other line first, a
// leading blank, a sign or suffix, a number of 2^64 or more, a sum past 64 bits, and an over-long
// line. The lambda names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Lines, ProcStatFirstLineTest,
    testing::Values(FirstLineCase{"FourFieldsOfOldKernels", "cpu  1 2 3 4\n", true},
                    FirstLineCase{"SingleBlankAfterLabel", "cpu 1 2 3 4 5 6 7 8 9 10\n", true},
                    FirstLineCase{"TrailingBlanks", "cpu  1 2 3 4 \t\n", true},
                    FirstLineCase{"NoFinalLineBreak", "cpu  1 2 3 4", true},
                    FirstLineCase{"ThreeFields", "cpu  1 2 3\n", false},
                    FirstLineCase{"NoFields", "cpu\n", false},
                    FirstLineCase{"PerProcessorLineFirst", "cpu0 1 2 3 4\ncpu  1 2 3 4\n", false},
                    FirstLineCase{"OtherLineFirst", "intr 1 2 3 4\ncpu  1 2 3 4\n", false},
                    FirstLineCase{"LeadingBlank", " cpu  1 2 3 4\n", false},
                    FirstLineCase{"NegativeNumber", "cpu  1 -2 3 4\n", false},
                    FirstLineCase{"NumberWithSuffix", "cpu  1 2x 3 4\n", false},
                    FirstLineCase{"NumberTooLarge", "cpu  18446744073709551616 2 3 4\n", false},
                    FirstLineCase{"SumTooLarge", "cpu  18446744073709551615 2 3 4\n", false},
                    FirstLineCase{
                        "FirstLineTooLong",
                        "cpu  1 2 3 4 00000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000"
                        "000000000000000000000000000000000000000000000000000000000000000000000\n",
                        false}),
    [](const testing::TestParamInfo<FirstLineCase> &info) { return std::string(info.param.name); });

// With no path given, the reader uses the live system counters. So the test waits to let ticks
// pass and checks only that the result is in 0..100.
TEST(ProcStatPerfStatsTest, RealProcStatGivesAPercent) {
    ProcStatPerfStats stats;
    std::int32_t value = -1;
    ASSERT_TRUE(stats.readCpuUsage(StatPoint::Start, value));
    stats.waitMilliseconds(100);
    ASSERT_TRUE(stats.readCpuUsage(StatPoint::Data, value));
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 100);
}

} // namespace
