// The test environment points the system bus at a path that does not exist.
// There an exit request must simply be refused, with a reason, and the
// program goes on.

#include "exit/clsExitWindows.h"
#include "platform/LogindExitPlatform.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(LogindDefaultBus, ARequestIsRefusedAndNothingElseHappens) {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    ASSERT_TRUE(address.startsWith("unix:path=/nonexistent/"))
        << "refusing to send an exit request to " << address.constData();

    int argc = 1;
    char name[] = "tst_LogindDefaultBus";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    LogindExitPlatform platform;
    clsExitWindows exitWindows(platform);
    exitWindows.setForce(true);
    EXPECT_EQ(exitWindows.ShutDown(), 0);
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_FALSE(exitWindows.refusalReason().isEmpty());
    EXPECT_EQ(exitWindows.ReBoot(), 0);
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_TRUE(exitWindows.refusalReason().contains(QLatin1String("/nonexistent/")))
        << qPrintable(exitWindows.refusalReason());
}
