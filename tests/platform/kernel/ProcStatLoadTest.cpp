// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/ProcStatLoad.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>
#include <thread>
#include <unistd.h>

using platform::ProcessorLoad;
using platform::ProcStatLoad;

// In the loads' own namespace, where gtest looks for them.
namespace platform {

// Loads compare to a billionth of a processor: the worth is a sum of shares.
bool operator==(const ProcessorLoad &a, const ProcessorLoad &b) {
    return a.busiestPercent == b.busiestPercent &&
           std::abs(a.processorsWorth - b.processorsWorth) < 1e-9;
}

void PrintTo(const ProcessorLoad &load, std::ostream *out) {
    *out << load.busiestPercent << " %, " << load.processorsWorth << " processors' worth";
}

} // namespace platform

namespace {

QByteArray fixture(const std::string &name) {
    QFile file(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/proc-stat/") +
               QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no fixture " << name;
        return {};
    }
    return file.readAll();
}

// A stand-in for /proc/stat whose content a test replaces between readings,
// the way the kernel's counters move on from one tick to the next.
class ProcStatFixture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tempDir.isValid()); }

    // Rewritten in place, as the reader keeps the file open between readings.
    void install(const QByteArray &content) {
        QFile stat(statPath);
        ASSERT_TRUE(stat.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(stat.write(content), content.size());
    }

    // The load between two contents, or nothing.
    std::optional<ProcessorLoad> loadBetween(const QByteArray &before, const QByteArray &after) {
        install(before);
        EXPECT_EQ(load.readSincePrevious(), std::nullopt) << "nothing to compare with yet";
        install(after);
        return load.readSincePrevious();
    }

    std::optional<int> busiestBetween(const QByteArray &before, const QByteArray &after) {
        const std::optional<ProcessorLoad> between = loadBetween(before, after);
        return between ? std::optional<int>(between->busiestPercent) : std::nullopt;
    }

    QTemporaryDir tempDir;
    QString statPath = tempDir.filePath(QStringLiteral("stat"));
    ProcStatLoad load{statPath};
};

struct LoadCase {
    const char *fixture; // a folder with the readings "before" and "after"
    std::optional<ProcessorLoad> expected;
};

void PrintTo(const LoadCase &loadCase, std::ostream *out) {
    *out << loadCase.fixture;
}

class ProcStatLoadTest : public ProcStatFixture, public testing::WithParamInterface<LoadCase> {};

TEST_P(ProcStatLoadTest, GivesTheBusiestProcessorAndTheWorkOfTheWholeMachine) {
    const std::string name = GetParam().fixture;
    EXPECT_EQ(loadBetween(fixture(name + "/before"), fixture(name + "/after")),
              GetParam().expected);
}

// Each folder's readings say in their numbers what happened in between.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ProcStatLoadTest,
    testing::Values(
        // One program keeps one of 8 processors busy: 100, where the share of
        // the whole machine reads 13 and would have let it be switched off.
        LoadCase{"eight-one-busy", ProcessorLoad{100, 1.0}},
        LoadCase{"eight-idle", ProcessorLoad{2, 0.02}},
        // The program moved half way through: each processor was half busy.
        LoadCase{"busy-core-migrating", ProcessorLoad{50, 1.0}},
        // 45 of 50 ticks waiting for the disk, 2 in the kernel: busy.
        LoadCase{"iowait-one-cpu", ProcessorLoad{94, 0.94}},
        // 30 of 50 ticks user time, 20 of which guest: counted once (60, not 71).
        LoadCase{"guest", ProcessorLoad{60, 0.6}},
        // 10 busy, 20 idle, 20 stolen by the host: 10 of 30 (not 20 or 60).
        LoadCase{"steal", ProcessorLoad{33, 1.0 / 3}},
        // Work spread thin, where the busiest processor says little: 16
        // processors each 14 % busy are 2.24 processors' worth; one thread
        // hopping across 16 processors keeps each a sixteenth busy, one
        // processor's worth in all; 64 at 10 % are 6.4. A desktop at rest
        // with 64 processors at 0.3 % does 0.19 processors' worth.
        LoadCase{"sixteen-at-14", ProcessorLoad{14, 2.24}},
        LoadCase{"hopping-thread-16", ProcessorLoad{6, 1.0}},
        LoadCase{"sixty-four-at-10", ProcessorLoad{10, 6.4}},
        LoadCase{"sixty-four-at-0.3", ProcessorLoad{0, 0.192}},
        // A file that did not move, one processor that did not, or a counter
        // that went backwards: no reading rather than an idle one.
        LoadCase{"frozen", std::nullopt}, LoadCase{"one-frozen", std::nullopt},
        LoadCase{"backwards", std::nullopt}, LoadCase{"iowait-backwards", std::nullopt},
        // Processors that went or came between the readings: what the one
        // in only one of them did cannot be told, so nothing is.
        LoadCase{"cpu-offline", std::nullopt}, LoadCase{"cpu-online", std::nullopt},
        LoadCase{"all-replaced", std::nullopt},
        // One processor: 40 of 50 ticks busy, the figure of the whole machine.
        LoadCase{"one-cpu", ProcessorLoad{80, 0.8}}),
    [](const testing::TestParamInfo<LoadCase> &info) {
        std::string name = info.param.fixture;
        std::replace(name.begin(), name.end(), '-', '_');
        std::replace(name.begin(), name.end(), '.', '_');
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
    const std::optional<int> perProcessor = busiestBetween(before, after);
    ASSERT_TRUE(perProcessor);
    ProcStatLoad other(statPath);
    install(aggregateAsProcessor(before));
    other.readSincePrevious();
    install(aggregateAsProcessor(after));
    const std::optional<ProcessorLoad> aggregate = other.readSincePrevious();
    ASSERT_TRUE(aggregate);
    EXPECT_EQ(aggregate->busiestPercent, perProcessor);
}

// Each reading covers the time since the one before it: 50 idle ticks, then
// 50 busy ones read as 0 and 100 (since the first, the second would be 50).
TEST_F(ProcStatFixture, EachReadingComparesWithTheOneBefore) {
    EXPECT_EQ(busiestBetween("cpu0 0 0 0 100\n", "cpu0 0 0 0 150\n"), 0);
    install("cpu0 50 0 0 150\n");
    EXPECT_EQ(load.readSincePrevious(), (ProcessorLoad{100, 1.0}));
}

// A file cut off inside a line label is refused, and the short line is never
// read past its end.
TEST(ProcStatParseTest, LineCutOffInItsLabelIsRefused) {
    ProcStatLoad::Reading reading;
    EXPECT_FALSE(ProcStatLoad::parse("cpu  4 0 4 100\ncpu0 4 0 4 100\ncp", reading));
}

// A reading that cannot be parsed is no reading; the next one compares with
// the last one that could be, over the whole time since.
TEST_F(ProcStatFixture, BrokenReadingLeavesThePreviousInPlace) {
    install(fixture("eight-one-busy/before"));
    load.readSincePrevious();
    install("cpu0 1 2 x 4\n");
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
    install(fixture("eight-one-busy/after"));
    EXPECT_EQ(load.readSincePrevious(), (ProcessorLoad{100, 1.0}));
}

TEST_F(ProcStatFixture, FileThatBreaksGivesNoReading) {
    EXPECT_EQ(busiestBetween(fixture("eight-one-busy/before"), "cpu0 1 2 x 4\n"), std::nullopt);
}

TEST_F(ProcStatFixture, FileThatAppearsLaterIsReadFromThen) {
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
    EXPECT_EQ(busiestBetween(fixture("eight-one-busy/before"), fixture("eight-one-busy/after")),
              100);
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
    EXPECT_EQ(busiestBetween(before + rest, after + rest), 98);
}

TEST(ProcStatLoadFileTest, MissingFileGivesNoReading) {
    ProcStatLoad load(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/core/no-such-file"));
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
}

TEST(ProcStatLoadFileTest, DirectoryInPlaceOfTheFileGivesNoReading) {
    ProcStatLoad load(QStringLiteral(ZELK_TEST_FIXTURE_DIR));
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
}

struct LinesCase {
    const char *name;
    const char *content;
    bool readable;
};

void PrintTo(const LinesCase &linesCase, std::ostream *out) {
    *out << linesCase.name;
}

class ProcStatLinesTest : public testing::TestWithParam<LinesCase> {};

TEST_P(ProcStatLinesTest, OnlyProcessorLinesOfWholeNumbersAreAccepted) {
    ProcStatLoad::Reading reading;
    EXPECT_EQ(ProcStatLoad::parse(GetParam().content, reading), GetParam().readable);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ProcStatLinesTest,
    testing::Values(LinesCase{"FourFieldsOfOldKernels", "cpu  1 2 3 4\ncpu0 1 2 3 4\n", true},
                    LinesCase{"WithoutAggregateLine", "cpu0 1 2 3 4 5 6 7 8 9 10\n", true},
                    LinesCase{"TrailingBlanks", "cpu0 1 2 3 4 \t\nintr 1\n", true},
                    // A read cut short, if only before its last line break.
                    LinesCase{"NoFinalLineBreak", "cpu  1 2 3 4\ncpu0 1 2 3 4", false},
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

// Counters so large that an interval's busy time no longer fits are refused.
TEST_F(ProcStatFixture, IntervalTooLargeToAddUpGivesNoReading) {
    EXPECT_EQ(busiestBetween("cpu0 0 0 0 0\n", "cpu0 18446744073709551615 1 0 0\n"), std::nullopt);
}

TEST_F(ProcStatFixture, EndlessFirstLineGivesNoReading) {
    install(fixture("eight-one-busy/before"));
    load.readSincePrevious();
    install("cpu0 1 2 3 4" + QByteArray(5 * 1024 * 1024, ' ') + "\n");
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
}

TEST(ProcStatLoadFileTest, RealProcStatGivesAPercentAndAtMostEveryProcessor) {
    ProcStatLoad load;
    EXPECT_EQ(load.readSincePrevious(), std::nullopt);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::optional<ProcessorLoad> now = load.readSincePrevious();
    ASSERT_TRUE(now);
    EXPECT_GE(now->busiestPercent, 0);
    EXPECT_LE(now->busiestPercent, 100);
    EXPECT_GE(now->processorsWorth, 0);
    EXPECT_LE(now->processorsWorth, sysconf(_SC_NPROCESSORS_CONF));
}

} // namespace
