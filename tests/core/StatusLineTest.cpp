// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/StatusLine.h"
#include "core/MonitorStatus.h"
#include "core/RateText.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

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

MonitorStatus::Hold hold(const QString &detail) {
    return {u"name"_s, detail, u"log"_s};
}

struct LineCase {
    const char *name;
    MonitorStatus status;
    const char *expected;
};

void PrintTo(const LineCase &lineCase, std::ostream *out) {
    *out << lineCase.name;
}

class StatusLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(StatusLineTest, SaysInOneLineWhatTheMonitorWaitsFor) {
    EXPECT_EQ(StatusLine::text(GetParam().status), QString::fromUtf8(GetParam().expected));
}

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

struct RateCase {
    double bytesPerSecond;
    const char *expected;
};

void PrintTo(const RateCase &rateCase, std::ostream *out) {
    *out << rateCase.bytesPerSecond << " B/s";
}

class RateTextTest : public testing::TestWithParam<RateCase> {};

TEST_P(RateTextTest, ShowsTwoDigitsBelowTenAndWholeUnitsAbove) {
    EXPECT_EQ(RateText::perSecond(GetParam().bytesPerSecond),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Rates, RateTextTest,
                         testing::Values(RateCase{0, "0 KB/s"}, RateCase{499, "0 KB/s"},
                                         RateCase{50001, "50 KB/s"}, RateCase{999000, "999 KB/s"},
                                         RateCase{2100000, "2.1 MB/s"},
                                         RateCase{9940000, "9.9 MB/s"},
                                         RateCase{9960000, "10 MB/s"},
                                         RateCase{35000000, "35 MB/s"},
                                         RateCase{1200000000, "1.2 GB/s"}, RateCase{-5, "0 KB/s"}));

} // namespace
