// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/RemoteCommand.h"

#include "core/MonitorStatus.h"

#include "QtGTestPrinters.h"

#include <QDBusConnection>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// What scripts read: the keys in their order, and the words of the values.
TEST(RemoteCommand, StatusIsOneKeyAndValueALine) {
    MonitorStatus status;
    status.armed = true;
    status.usagePercent = 4;
    status.lowSeconds = 7.5;
    status.startExitSec = 600;
    status.holding = {{u"network"_s, u"ネットワーク 2.1 MB/s"_s, u"network 2.1 MB/s"_s},
                      {u"user input"_s, u"キーボード"_s, u"user input"_s}};
    status.howToExit = 5;
    status.forced = false;
    EXPECT_EQ(RemoteCommand::statusText(RemoteCommand::stateOf(status)),
              u"running: yes\narmed: yes\nusage: 4\nlow-seconds: 7.5\nstart-exit-seconds: 600\n"
              "holding: network,user input\nexit-mode: hibernate\nhow-to-exit: 5\nforced: no\n"_s);

    const QString idle = RemoteCommand::statusText(RemoteCommand::stateOf(MonitorStatus()));
    EXPECT_TRUE(idle.contains(u"\nusage: none\n"_s)) << qPrintable(idle);
    EXPECT_TRUE(idle.contains(u"\nholding: none\n"_s)) << qPrintable(idle);
}

TEST(RemoteCommand, ExitModeWords) {
    const std::pair<double, const char *> words[] = {
        {1, "shutdown"},  {2, "restart"}, {3, "test"},     {4, "suspend"},
        {5, "hibernate"}, {0, "invalid"}, {4.5, "invalid"}};
    for (const auto &[how, word] : words) {
        EXPECT_EQ(RemoteCommand::exitModeWord(how), QLatin1String(word)) << how;
    }
}

TEST(RemoteCommand, WithoutASessionBusEachOptionSaysSoAndFails) {
    const QDBusConnection none(u"zelk-test-no-bus"_s);
    for (const CommandLine::Remote remote :
         {CommandLine::Remote::Arm, CommandLine::Remote::Disarm, CommandLine::Remote::Status}) {
        const RemoteCommand::Result result =
            RemoteCommand::run(remote, none, u"io.github.zelk.Zelk"_s);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_FALSE(result.startArmed);
        EXPECT_TRUE(result.standardError.contains(u"no session bus"_s));
    }
}
