#include "platform/ProcStatPerfStats.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace {

using StatPoint = PerfStatsSource::StatPoint;

QByteArray fixture(const std::string &name) {
    QFile file(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/proc-stat/") +
               QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll();
}

// A stand-in for /proc/stat whose content a test replaces between reads, the
// way the kernel's counters move on between the start and the data read.
class ProcStatFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tempDir.isValid()); }

    // Rewritten in place, as the reader keeps the file open between reads.
    void install(const QByteArray &content) {
        QFile stat(statPath);
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(stat.write(content), content.size());
    }

    // Reads at `point`; a value the read leaves alone stays at -1.
    std::pair<bool, std::int32_t> read(StatPoint point) {
        std::int32_t value = -1;
        const bool succeeded = stats.readCpuUsage(point, value);
        return {succeeded, value};
    }

    // The data read's figure between two contents, or nothing.
    std::optional<std::int32_t> usageBetween(const QByteArray &before, const QByteArray &after) {
        install(before);
        if (!read(StatPoint::Start).first) {
            return std::nullopt;
        }
        install(after);
        const auto [succeeded, value] = read(StatPoint::Data);
        return succeeded ? std::optional<std::int32_t>(value) : std::nullopt;
    }

    QTemporaryDir tempDir;
    QString statPath = tempDir.filePath(QStringLiteral("stat"));
    ProcStatPerfStats stats{statPath};
};

struct UsageCase {
    const char *fixture; // a folder with the readings "before" and "after"
    std::optional<std::int32_t> expected;
};

void PrintTo(const UsageCase &usageCase, std::ostream *out) {
    *out << usageCase.fixture;
}

class ProcStatUsageTest : public ProcStatFixture, public testing::WithParamInterface<UsageCase> {};

TEST_P(ProcStatUsageTest, DataReadGivesTheBusiestProcessorSinceTheStartRead) {
    const std::string name = GetParam().fixture;
    EXPECT_EQ(usageBetween(fixture(name + "/before"), fixture(name + "/after")),
              GetParam().expected);
}

// Each folder's readings say in their numbers what happened in the window.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProcStatUsageTest,
    testing::Values(
        // One program keeps one of 8 processors busy: 100, where the share of
        // the whole machine reads 13 and would have let it be switched off.
        UsageCase{"eight-one-busy", 100}, UsageCase{"eight-idle", 2},
        // The program moved half way through: each processor was half busy.
        UsageCase{"busy-core-migrating", 50},
        // 45 of 50 ticks waiting for the disk, 2 in the kernel: busy.
        UsageCase{"iowait-one-cpu", 94},
        // 30 of 50 ticks user time, 20 of which guest: counted once (60, not 71).
        UsageCase{"guest", 60},
        // 10 busy, 20 idle, 20 stolen by the host: 10 of 30 (not 20 or 60).
        UsageCase{"steal", 33},
        // A file that did not move, one processor that did not, or a counter
        // that went backwards: no reading rather than an idle one.
        UsageCase{"frozen", std::nullopt}, UsageCase{"one-frozen", std::nullopt},
        UsageCase{"backwards", std::nullopt}, UsageCase{"iowait-backwards", std::nullopt},
        // Processors that went or came between the readings are left out.
        UsageCase{"cpu-offline", 20}, UsageCase{"cpu-online", 40},
        UsageCase{"all-replaced", std::nullopt},
        // One processor: 40 of 50 ticks busy, the figure of the whole machine.
        UsageCase{"one-cpu", 80}),
    [](const testing::TestParamInfo<UsageCase> &info) {
        std::string name = info.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// On a machine with one processor the busiest one is the whole machine: the
// aggregate "cpu" line, read by the same rules, gives the same figure.
TEST_F(ProcStatFixture, OneProcessorGivesTheFigureOfTheAggregateLine) {
    const QByteArray before = fixture("one-cpu/before");
    const QByteArray after = fixture("one-cpu/after");
    const auto aggregateAsProcessor = [](QByteArray text) {
        return text.left(text.indexOf('\n') + 1).replace("cpu  ", "cpu0 ");
    };
    const std::optional<std::int32_t> perProcessor = usageBetween(before, after);
    ASSERT_TRUE(perProcessor);
    EXPECT_EQ(usageBetween(aggregateAsProcessor(before), aggregateAsProcessor(after)),
              perProcessor);
}

TEST_F(ProcStatFixture, StartReadSucceedsWithNothingMeasuredYet) {
    install(fixture("eight-one-busy/before"));
    EXPECT_EQ(read(StatPoint::Start), std::make_pair(true, 0));
}

// A file cut off inside a line label: the reading is refused, and the short
// line is never read past its end.
TEST_F(ProcStatFixture, LineCutOffInItsLabelRefusesTheReading) {
    install(QByteArrayLiteral("cpu  4 0 4 100\ncpu0 4 0 4 100\ncp"));
    EXPECT_FALSE(read(StatPoint::Start).first);
}

TEST_F(ProcStatFixture, DataReadFailsWithoutARunningCollection) {
    install(fixture("eight-one-busy/before"));
    EXPECT_FALSE(read(StatPoint::Data).first);

    ASSERT_TRUE(read(StatPoint::Start).first);
    install(fixture("eight-one-busy/after"));
    EXPECT_TRUE(read(StatPoint::Stop).first);
    EXPECT_FALSE(read(StatPoint::Data).first);
}

TEST_F(ProcStatFixture, DataReadFailsWhenTheFileBreaksAfterTheStartRead) {
    EXPECT_EQ(usageBetween(fixture("eight-one-busy/before"), "cpu0 1 2 x 4\n"), std::nullopt);
}

TEST_F(ProcStatFixture, FileThatAppearsLaterIsReadFromThen) {
    EXPECT_FALSE(read(StatPoint::Start).first);
    install(fixture("eight-one-busy/before"));
    EXPECT_TRUE(read(StatPoint::Start).first);
}

// Machines with many processors: the reader grows its buffer until all the
// processor lines are in, and the rest of the file does not matter.
TEST_F(ProcStatFixture, ThousandsOfProcessorsAreRead) {
    QByteArray before = "cpu  0 0 0 0\n";
    QByteArray after = before;
    for (int cpu = 0; cpu < 4096; ++cpu) {
        const QByteArray label = "cpu" + QByteArray::number(cpu);
        before += label + " 1000 0 1000 100000 0 0 0 0 0 0\n";
        after += label + (cpu == 4000 ? " 1049 0 1000 100001 0 0 0 0 0 0\n"
                                      : " 1000 0 1000 100050 0 0 0 0 0 0\n");
    }
    const QByteArray rest = "intr " + QByteArray(100000, '1') + "\n";
    EXPECT_EQ(usageBetween(before + rest, after + rest), 98);
}

TEST(ProcStatPerfStatsTest, MissingFileFailsEveryReadOfTheStatistic) {
    ProcStatPerfStats stats(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/no-such-file"));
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

struct LinesCase {
    const char *name;
    const char *content;
    bool readable;
};

void PrintTo(const LinesCase &linesCase, std::ostream *out) {
    *out << linesCase.name;
}

class ProcStatLinesTest : public ProcStatFixture, public testing::WithParamInterface<LinesCase> {};

TEST_P(ProcStatLinesTest, OnlyProcessorLinesOfWholeNumbersAreAccepted) {
    install(GetParam().content);
    EXPECT_EQ(read(StatPoint::Start).first, GetParam().readable);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProcStatLinesTest,
    testing::Values(LinesCase{"FourFieldsOfOldKernels", "cpu  1 2 3 4\ncpu0 1 2 3 4\n", true},
                    LinesCase{"WithoutAggregateLine", "cpu0 1 2 3 4 5 6 7 8 9 10\n", true},
                    LinesCase{"TrailingBlanks", "cpu0 1 2 3 4 \t\nintr 1\n", true},
                    LinesCase{"NoFinalLineBreak", "cpu  1 2 3 4\ncpu0 1 2 3 4", true},
                    LinesCase{"GapInProcessorNumbers", "cpu0 1 2 3 4\ncpu7 1 2 3 4\n", true},
                    LinesCase{"OnlyTheAggregateLine", "cpu  1 2 3 4\nintr 1\n", false},
                    LinesCase{"ThreeFields", "cpu0 1 2 3\n", false},
                    LinesCase{"NoFields", "cpu0\n", false},
                    LinesCase{"NoProcessorNumber", "cpux 1 2 3 4\n", false},
                    LinesCase{"ProcessorsOutOfOrder", "cpu1 1 2 3 4\ncpu0 1 2 3 4\n", false},
                    LinesCase{"ProcessorTwice", "cpu0 1 2 3 4\ncpu0 1 2 3 4\n", false},
                    LinesCase{"OtherLineFirst", "intr 1 2 3 4\ncpu0 1 2 3 4\n", false},
                    LinesCase{"LeadingBlank", " cpu0 1 2 3 4\n", false},
                    LinesCase{"NegativeNumber", "cpu0 1 -2 3 4\n", false},
                    LinesCase{"NumberWithSuffix", "cpu0 1 2x 3 4\n", false},
                    LinesCase{"NumberTooLarge", "cpu0 18446744073709551616 2 3 4\n", false},
                    LinesCase{"ProcessorNumberTooLarge", "cpu4294967296 1 2 3 4\n", false},
                    LinesCase{"Empty", "", false}),
    [](const testing::TestParamInfo<LinesCase> &info) { return std::string(info.param.name); });

// Counters so large that a window's busy time no longer fits are refused.
TEST_F(ProcStatFixture, WindowTooLargeToAddUpGivesNoReading) {
    EXPECT_EQ(usageBetween("cpu0 0 0 0 0\n", "cpu0 18446744073709551615 1 0 0\n"), std::nullopt);
}

TEST_F(ProcStatFixture, EndlessFirstLineGivesNoReading) {
    install("cpu0 1 2 3 4" + QByteArray(5 * 1024 * 1024, ' ') + "\n");
    EXPECT_FALSE(read(StatPoint::Start).first);
}

TEST(ProcStatPerfStatsTest, RealProcStatGivesAPercent) {
    ProcStatPerfStats stats;
    std::int32_t value = -1;
    ASSERT_TRUE(stats.readCpuUsage(StatPoint::Start, value));
    usleep(100 * 1000);
    ASSERT_TRUE(stats.readCpuUsage(StatPoint::Data, value));
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 100);
}

} // namespace
