// SPDX-License-Identifier: GPL-3.0-or-later
// The test environment points both buses at paths that do not exist. There
// an exit request must simply be refused, with a reason, at once, and the
// program goes on.

#include "platform/session/DesktopSessionExit.h"

#include "ExitAnswer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using platform::DesktopSessionExit;
using platform::ExitAction;

TEST(LogindDefaultBus, ARequestIsRefusedAndNothingElseHappens) {
    for (const char *variable : {"DBUS_SYSTEM_BUS_ADDRESS", "DBUS_SESSION_BUS_ADDRESS"}) {
        const QByteArray address = qgetenv(variable);
        ASSERT_TRUE(address.startsWith("unix:path=/nonexistent/"))
            << "refusing to send an exit request to " << address.constData();
    }

    int argc = 1;
    char name[] = "tst_LogindDefaultBus";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    DesktopSessionExit platform;
    for (const bool force : {true, false}) {
        for (const ExitAction action : {ExitAction::PowerOff, ExitAction::Reboot}) {
            const ExitAnswer answer = ExitAnswer::of(platform, action, force);
            EXPECT_TRUE(answer.answered);
            EXPECT_FALSE(answer.accepted());
            EXPECT_FALSE(answer.noAnswer());
            EXPECT_TRUE(answer.outcome.reason.contains(QLatin1String("/nonexistent/")))
                << qPrintable(answer.outcome.reason);
            EXPECT_LT(answer.elapsedMs, 2000);
        }
    }
}
