// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StatusLine.h"
#include "core/ActivityTexts.h"
#include "core/FormatText.h"
#include "core/MonitorStatus.h"
#include "core/RateText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every status built here has an exit length of 10 seconds, which is why each expected count below
// ends in "/10".
MonitorStatus status(bool armed, std::optional<int> usage, double lowSeconds,
                     QList<MonitorStatus::Hold> holding = {}) {
    MonitorStatus status;
    status.armed = armed;
    status.usagePercent = usage;
    status.lowSeconds = lowSeconds;
    status.startExitSec = 10;
    status.holding = std::move(holding);
    return status;
}

// The line shows only a hold's detail, so the name and log texts are the same in every hold built
// here.
MonitorStatus::Hold hold(const QString &detail) {
    return {u"name"_s, detail, u"log"_s};
}

// One table row: the name labels the generated test, and the expected line is given as UTF-8
// bytes, which are read with QString::fromUtf8.
struct LineCase {
    const char *name;
    MonitorStatus status;
    const char *expected;
};

// Without this, gtest would print a failing row as the raw bytes of the struct; with it, the row
// is printed by its name.
void PrintTo(const LineCase &lineCase, std::ostream *out) {
    *out << lineCase.name;
}

class StatusLineTest : public testing::TestWithParam<LineCase> {};

// A default-constructed ActivityTexts supplies the built-in words that the table below expects.
TEST_P(StatusLineTest, SaysInOneLineWhatTheMonitorWaitsFor) {
    EXPECT_EQ(StatusLine::text(GetParam().status, ActivityTexts()),
              QString::fromUtf8(GetParam().expected));
}

// The rows fix an order of precedence. With no usage reading yet, the line says so. Holds win over
// the idle count, even when disarmed or at zero seconds. The count is shown only when armed, and
// it keeps a fraction (7.5). With several holds, the first detail is shown along with the number
// of the others: three holds give 2. The last argument names each test after its row, so row names
// must stay unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    States, StatusLineTest,
    testing::Values(LineCase{"BeforeTheFirstTick", status(false, std::nullopt, 0), "計測待ち"},
                    LineCase{"DisarmedIdle", status(false, 2, 0), "低負荷"},
                    LineCase{"ArmedCounting", status(true, 2, 6), "低負荷 6/10 秒"},
                    LineCase{"FractionalSeconds", status(true, 2, 7.5), "低負荷 7.5/10 秒"},
                    LineCase{"OneThingHolds",
                             status(true, 2, 0, {hold(u"ネットワーク 2.1 MB/s"_s)}),
                             "ネットワーク 2.1 MB/s"},
                    LineCase{"SeveralThingsHold",
                             status(true, 40, 0,
                                    {hold(u"CPU 40 %"_s), hold(u"ディスク 35 MB/s"_s),
                                     hold(u"リモートログイン: alice"_s)}),
                             "CPU 40 % ほか2件"},
                    LineCase{"DisarmedButHeld",
                             status(false, 2, 0, {hold(u"キーボード・マウス操作"_s)}),
                             "キーボード・マウス操作"}),
    [](const testing::TestParamInfo<LineCase> &info) { return std::string(info.param.name); });

// Another language's words, as the message file gives them, in every line.
TEST(StatusLineTest, SaysItInTheWordsGiven) {
    // Only the four texts these cases reach are set. In holdingMore, %1 takes the first detail and
    // %2 the number of other holds; in idleCount, %1 takes the seconds and %2 the exit length.
    ActivityTexts english;
    english.holdingMore = u"%1 and %2 more"_s;
    english.waitingForReading = u"No reading yet"_s;
    english.idle = u"Idle"_s;
    english.idleCount = u"Idle %1/%2 s"_s;
    // The same states as the table above, so each kind of line is checked in the given words too;
    // two holds give "and 1 more".
    const std::pair<MonitorStatus, QString> cases[] = {
        {status(false, std::nullopt, 0), u"No reading yet"_s},
        {status(false, 2, 0), u"Idle"_s},
        {status(true, 2, 7.5), u"Idle 7.5/10 s"_s},
        {status(true, 2, 0, {hold(u"Network 2.1 MB/s"_s), hold(u"Disks 1 MB/s"_s)}),
         u"Network 2.1 MB/s and 1 more"_s},
    };
    for (const auto &[monitorStatus, expected] : cases) {
        EXPECT_EQ(StatusLine::text(monitorStatus, english), expected);
    }
}

// A text from the message file is filled in one pass, without a warning for
// a place it leaves out: a value is never read as a place of its own.
struct FillCase {
    // The format is given as UTF-8 and read with QString::fromUtf8, like the expected text.
    const char *format;
    QStringList values;
    const char *expected;
};

void PrintTo(const FillCase &fillCase, std::ostream *out) {
    *out << fillCase.format;
}

class FormatTextTest : public testing::TestWithParam<FillCase> {};

TEST_P(FormatTextTest, FillsEachPlaceOnceAndLeavesTheRestAsWritten) {
    EXPECT_EQ(FormatText::fill(QString::fromUtf8(GetParam().format), GetParam().values),
              QString::fromUtf8(GetParam().expected));
}

// The rows fix the fill rules. Places are matched by their number, not their position (%2 before
// %1). A value is put in as it stands, so the "%2" inside "50%2" stays. A place with no value (%3
// with one value), %0, %% and a trailing % are all left untouched. A repeated place is filled each
// time. An empty format stays empty.
INSTANTIATE_TEST_SUITE_P(
    Formats, FormatTextTest,
    testing::Values(
        FillCase{"%1 and %2 more", {u"CPU 40 %"_s, u"2"_s}, "CPU 40 % and 2 more"},
        FillCase{"%2 before %1", {u"a"_s, u"b"_s}, "b before a"},
        FillCase{"no places", {u"a"_s}, "no places"},
        FillCase{"only %2", {u"a"_s, u"b"_s}, "only b"},
        FillCase{"value with %2 inside: %1", {u"50%2"_s, u"x"_s}, "value with x inside: 50%2"},
        FillCase{"%3 has no value", {u"a"_s}, "%3 has no value"},
        FillCase{"%0, %% and a last %", {u"a"_s}, "%0, %% and a last %"},
        FillCase{"%1%1", {u"ab"_s}, "abab"}, FillCase{"", {u"a"_s}, ""}));

struct RateCase {
    double bytesPerSecond;
    const char *expected;
};

// Prints the input rate, so a failing row shows which figure went wrong.
void PrintTo(const RateCase &rateCase, std::ostream *out) {
    *out << rateCase.bytesPerSecond << " B/s";
}

class RateTextTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateTextTest, ShowsTwoDigitsBelowTenAndWholeUnitsAbove) {
    EXPECT_EQ(RateText::perSecond(GetParam().bytesPerSecond),
              QString::fromUtf8(GetParam().expected));
}

// Units step up by 1000. Below 1 KB the figure still reads 0 KB/s (499). 9.94 MB/s reads 9.9,
// while 9.96 MB/s rounds up to 10 and drops the decimal. A negative rate reads as 0 KB/s.
INSTANTIATE_TEST_SUITE_P(Rates, RateTextTest,
                         testing::Values(RateCase{0, "0 KB/s"}, RateCase{499, "0 KB/s"},
                                         RateCase{50001, "50 KB/s"}, RateCase{999000, "999 KB/s"},
                                         RateCase{2100000, "2.1 MB/s"},
                                         RateCase{9940000, "9.9 MB/s"},
                                         RateCase{9960000, "10 MB/s"},
                                         RateCase{35000000, "35 MB/s"},
                                         RateCase{1200000000, "1.2 GB/s"}, RateCase{-5, "0 KB/s"}));

} // namespace
