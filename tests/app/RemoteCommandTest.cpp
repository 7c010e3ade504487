// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RemoteCommand.h"

#include "core/ExitWay.h"
#include "core/MonitorStatus.h"
#include "exit/ExitWords.h"

#include "QtGTestPrinters.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What scripts read: the keys in their order, and the words of the values.
TEST(RemoteCommand, StatusIsOneKeyAndValueALine) {
    // Every field is set, so that every line of the status text has a value to check.
    MonitorStatus status;
    status.armed = true;
    status.usagePercent = 4;
    status.lowSeconds = 7.5;
    status.startExitSec = 600;
    // Each entry holds three texts, but the expected line takes only the first of each, joined by
    // a comma with no space: "network,user input".
    status.holding = {{u"network"_s, u"ネットワーク 2.1 MB/s"_s, u"network 2.1 MB/s"_s},
                      {u"user input"_s, u"キーボード"_s, u"user input"_s}};
    // In the expected text 5 gives "exit-mode: hibernate", and the number itself also stands in
    // "how-to-exit: 5".
    status.howToExit = 5;
    status.forced = false;
    EXPECT_EQ(RemoteCommand::statusText(RemoteCommand::stateOf(status)),
              u"running: yes\narmed: yes\nusage: 4\nlow-seconds: 7.5\nstart-exit-seconds: 600\n"
              "holding: network,user input\nexit-mode: hibernate\nhow-to-exit: 5\nforced: no\n"
              "countdown: none\ncountdown-opened-by: none\npaused: no\n"_s);

    // A status left at its defaults has no usage figure and nothing holding, and each line then
    // says "none".
    const QString idle = RemoteCommand::statusText(RemoteCommand::stateOf(MonitorStatus()));
    EXPECT_TRUE(idle.contains(u"\nusage: none\n"_s)) << qPrintable(idle);
    EXPECT_TRUE(idle.contains(u"\nholding: none\n"_s)) << qPrintable(idle);
}

// A countdown, the name of a paused dialog and a usage figure, with the four lines they should
// give.
struct CountdownCase {
    const char *name;
    std::optional<MonitorStatus::Countdown> countdown;
    QString paused;
    std::optional<int> usage;
    QString lines; // usage, then the last three lines
};

// Without this, gtest would print a failing case as the raw bytes of the struct; this prints its
// name.
void PrintTo(const CountdownCase &countdownCase, std::ostream *out) {
    *out << countdownCase.name;
}

class RemoteCommandCountdownTest : public testing::TestWithParam<CountdownCase> {};

// A countdown that shows, and a monitor that rests for a dialog, in the
// words scripts read; the figure of a resting monitor is stale, and says so.
TEST_P(RemoteCommandCountdownTest, StatusTellsTheCountdownAndThePause) {
    MonitorStatus status;
    status.usagePercent = GetParam().usage;
    status.countdown = GetParam().countdown;
    status.paused = GetParam().paused;
    const QStringList lines =
        RemoteCommand::statusText(RemoteCommand::stateOf(status)).split(u'\n');
    // There are twelve lines, and the final newline leaves an empty thirteenth after the split.
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ((QStringList{lines[2]} + lines.mid(9, 3)).join(u'\n'), GetParam().lines);
}

// "SetupDialog" shows that a pause turns the usage line to "paused" even though a figure of 40 is
// set.
INSTANTIATE_TEST_SUITE_P(
    States, RemoteCommandCountdownTest,
    testing::Values(
        CountdownCase{"None", std::nullopt, QString(), 3,
                      u"usage: 3\ncountdown: none\ncountdown-opened-by: none\npaused: no"_s},
        CountdownCase{"Monitor", MonitorStatus::Countdown{7, 1, true, u"monitor"_s}, QString(), 2,
                      u"usage: 2\ncountdown: 7 s, power off, forced\n"
                      "countdown-opened-by: monitor\npaused: no"_s},
        CountdownCase{"RunNow", MonitorStatus::Countdown{0.5, 4, false, u"run-now"_s}, QString(),
                      std::nullopt,
                      u"usage: none\ncountdown: 0.5 s, suspend, not forced\n"
                      "countdown-opened-by: run-now\npaused: no"_s},
        CountdownCase{"SetupDialog", std::nullopt, u"setup"_s, 40,
                      u"usage: paused\ncountdown: none\ncountdown-opened-by: none\n"
                      "paused: setup dialog"_s},
        CountdownCase{"VersionDialog", std::nullopt, u"version"_s, std::nullopt,
                      u"usage: paused\ncountdown: none\ncountdown-opened-by: none\n"
                      "paused: version dialog"_s}),
    [](const testing::TestParamInfo<CountdownCase> &info) { return std::string(info.param.name); });

TEST(RemoteCommand, ExitModeWords) {
    // 0, which is outside 1 to 5, and 4.5, which is not a whole number, both give "invalid".
    const std::pair<double, const char *> words[] = {
        {1, "shutdown"},  {2, "restart"}, {3, "test"},     {4, "suspend"},
        {5, "hibernate"}, {0, "invalid"}, {4.5, "invalid"}};
    for (const auto &[how, word] : words) {
        EXPECT_EQ(ExitWords::forScripts(ExitWay::fromHowToExit(how)), QLatin1String(word)) << how;
    }
}

TEST(RemoteCommand, WithoutASessionBusEachOptionSaysSoAndFails) {
    // A QDBusConnection made from a name that was never connected is not connected, so it stands
    // for having no session bus.
    const QDBusConnection none(u"zelk-test-no-bus"_s);
    for (const CommandLine::Remote remote :
         {CommandLine::Remote::Arm, CommandLine::Remote::Disarm, CommandLine::Remote::Status}) {
        const RemoteCommand::Result result =
            RemoteCommand::run(remote, none, u"io.github.zelk.Zelk"_s);
        // Status 1, the status a failed request should give, and nothing that would start the
        // monitor armed.
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(result.startArmed);
        EXPECT_TRUE(result.standardError.contains(u"no session bus"_s));
    }
}
