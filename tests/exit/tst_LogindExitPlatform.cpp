// Runs under tests/support/with-fake-logind only: every request here goes to
// the fake logind on a private bus.

#include "exit/clsExitWindows.h"
#include "platform/LogindExitPlatform.h"

#include "FakeLogind.h"
#include "QtGTestPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Request = std::function<std::int32_t(clsExitWindows &)>;

// The four requests, wrapped so the case tables can hold and call any of them.
const Request shutDown = &clsExitWindows::ShutDown;
const Request logOff = &clsExitWindows::LogOff;
const Request reBoot = &clsExitWindows::ReBoot;
const Request powerOff = &clsExitWindows::PowerOff;

const QString accessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString interactiveAuthorizationRequired =
    QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");

// Set by main() before the tests run and dereferenced by every test, so the tests only work under
// this main().
FakeLogind *logind = nullptr;

class LogindRequest : public testing::Test {
protected:
    // Resets the fake before each test, so each starts from the fake's reset state with its own
    // list of calls.
    void SetUp() override { logind->reset(); }

    // Sends the request through the exit class, as the countdown does.
    clsExitWindows send(const Request &request, bool force) {
        // The tests read lastResult and refusalReason straight after this returns, with no event
        // loop turned, so with this platform the answer is in by the time the request returns.
        clsExitWindows exitWindows(platform);
        exitWindows.setForce(force);
        EXPECT_EQ(request(exitWindows), 0);
        return exitWindows;
    }

    // One platform per test, built with its default; every send() in a test shares it.
    LogindExitPlatform platform;
};

struct MethodCase {
    const char *name;
    Request request;
    bool force;
    // The calls the fake records, in order, as method and arguments.
    QStringList expectedCalls;
};

class LogindMethods : public LogindRequest, public testing::WithParamInterface<MethodCase> {};

} // namespace

// A nonzero result with an empty reason marks an accepted request.
TEST_P(LogindMethods, EachRequestCallsItsMethodWithItsFlags) {
    const MethodCase &c = GetParam();
    const clsExitWindows exitWindows = send(c.request, c.force);
    EXPECT_EQ(logind->callTexts(), c.expectedCalls);
    EXPECT_NE(exitWindows.lastResult(), 0);
    EXPECT_TRUE(exitWindows.refusalReason().isEmpty());
}

// An unforced shut down, reboot or power off lists inhibitors first and passes 1; a forced one
// skips the listing and passes 0. ShutDown and PowerOff call the same method, and LogOff calls
// TerminateSession(auto) whether forced or not.
INSTANTIATE_TEST_SUITE_P(
    AllRequests, LogindMethods,
    testing::Values(
        MethodCase{"ShutDown", shutDown, false, {"ListInhibitors()", "PowerOffWithFlags(1)"}},
        MethodCase{"ShutDownForced", shutDown, true, {"PowerOffWithFlags(0)"}},
        MethodCase{"ReBoot", reBoot, false, {"ListInhibitors()", "RebootWithFlags(1)"}},
        MethodCase{"ReBootForced", reBoot, true, {"RebootWithFlags(0)"}},
        MethodCase{"PowerOff", powerOff, false, {"ListInhibitors()", "PowerOffWithFlags(1)"}},
        MethodCase{"PowerOffForced", powerOff, true, {"PowerOffWithFlags(0)"}},
        MethodCase{"LogOff", logOff, false, {"TerminateSession(auto)"}},
        MethodCase{"LogOffForced", logOff, true, {"TerminateSession(auto)"}}),
    [](const testing::TestParamInfo<MethodCase> &info) { return std::string(info.param.name); });

TEST_F(LogindRequest, BlockLockRefusesAnUnforcedShutdownAndRestart) {
    // The lock's "what" holds several kinds joined by colons, and shutdown among them is enough to
    // block. The descriptor is kept for the whole loop.
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("sleep:shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    for (const Request &request : {shutDown, reBoot, powerOff}) {
        logind->clearCalls();
        const clsExitWindows exitWindows = send(request, false);
        // Only the listing reaches the fake: the refusal comes before any power-off or reboot
        // call, and its reason names the holder in quotes and gives its why.
        EXPECT_EQ(logind->callTexts(), QStringList{"ListInhibitors()"});
        EXPECT_EQ(exitWindows.lastResult(), 0);
        EXPECT_TRUE(exitWindows.refusalReason().contains(QStringLiteral("\"Backup\"")));
        EXPECT_TRUE(exitWindows.refusalReason().contains(QStringLiteral("Nightly backup running")));
    }
}

TEST_F(LogindRequest, BlockLockDoesNotStopAForcedShutdown) {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    logind->clearCalls();
    // A forced request skips the listing, so the lock is never seen.
    const clsExitWindows exitWindows = send(shutDown, true);
    EXPECT_EQ(logind->callTexts(), QStringList{"PowerOffWithFlags(0)"});
    EXPECT_NE(exitWindows.lastResult(), 0);
}

TEST_F(LogindRequest, OnlyBlockLocksOnShutdownRefuse) {
    // None of these counts: a delay lock on shutdown, a block lock on sleep and idle only, and a
    // block lock on handle-power-key, whose name is not shutdown.
    const QDBusUnixFileDescriptor delay =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Editor"),
                        QStringLiteral("Saving files"), QStringLiteral("delay"));
    const QDBusUnixFileDescriptor sleep =
        logind->inhibit(QStringLiteral("sleep:idle"), QStringLiteral("Player"),
                        QStringLiteral("Playing a film"), QStringLiteral("block"));
    const QDBusUnixFileDescriptor shutdownLike =
        logind->inhibit(QStringLiteral("handle-power-key"), QStringLiteral("Desktop"),
                        QStringLiteral("Handles the power key"), QStringLiteral("block"));
    logind->clearCalls();
    const clsExitWindows exitWindows = send(shutDown, false);
    EXPECT_EQ(logind->callTexts(), (QStringList{"ListInhibitors()", "PowerOffWithFlags(1)"}));
    EXPECT_NE(exitWindows.lastResult(), 0);
}

TEST_F(LogindRequest, EveryBlockingHolderIsNamed) {
    const QDBusUnixFileDescriptor first =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    const QDBusUnixFileDescriptor second =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Burner"),
                        QStringLiteral("Writing a disc"), QStringLiteral("block"));
    const clsExitWindows exitWindows = send(reBoot, false);
    // Every blocking holder is named in the order taken, each as "who" (PID) blocks shutdown: why,
    // joined by a semicolon and a space.
    EXPECT_EQ(exitWindows.refusalReason(),
              QStringLiteral("\"Backup\" (PID 123456) blocks shutdown: Copying; "
                             "\"Burner\" (PID 123456) blocks shutdown: Writing a disc"));
}

// Logging off does not list inhibitors at all, so a shutdown lock does not hold it back.
TEST_F(LogindRequest, LogOffIsNotHeldBackByAShutdownLock) {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    logind->clearCalls();
    const clsExitWindows exitWindows = send(logOff, false);
    EXPECT_EQ(logind->callTexts(), QStringList{"TerminateSession(auto)"});
    EXPECT_NE(exitWindows.lastResult(), 0);
}

struct RefusalCase {
    const char *name;
    Request request;
    bool force;
    // method and signature name the fake method made to fail: "t" for the flag methods, "s" for
    // TerminateSession and empty for ListInhibitors.
    const char *method;
    const char *signature;
    QString errorName;
    QString errorMessage;
};

class LogindRefusals : public LogindRequest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(LogindRefusals, AnErrorFromLogindIsARefusalWithItsReason) {
    const RefusalCase &c = GetParam();
    logind->failMethod(QLatin1String(c.method), QLatin1String(c.signature), c.errorName,
                       c.errorMessage);
    const clsExitWindows exitWindows = send(c.request, c.force);
    EXPECT_EQ(exitWindows.lastResult(), 0);
    // The reason is the error name, a colon and a space, then the message.
    EXPECT_EQ(exitWindows.refusalReason(), c.errorName + QStringLiteral(": ") + c.errorMessage);
    // A refusal by logind itself is final: no second try by the old method.
    const QStringList calls = logind->callTexts();
    ASSERT_FALSE(calls.isEmpty());
    // The failing method is the last call made; for a failed listing that means the reboot itself
    // is never called.
    EXPECT_TRUE(calls.constLast().startsWith(QLatin1String(c.method)));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LogindRefusals,
    testing::Values(RefusalCase{"AccessDenied", shutDown, false, "PowerOffWithFlags", "t",
                                accessDenied, "Permission denied"},
                    RefusalCase{"AccessDeniedForced", reBoot, true, "RebootWithFlags", "t",
                                accessDenied, "Permission denied"},
                    RefusalCase{"InteractiveAuthorizationRequired", shutDown, false,
                                "PowerOffWithFlags", "t", interactiveAuthorizationRequired,
                                "Interactive authentication required."},
                    RefusalCase{"InteractiveAuthorizationRequiredForced", shutDown, true,
                                "PowerOffWithFlags", "t", interactiveAuthorizationRequired,
                                "Interactive authentication required."},
                    RefusalCase{"LogOffWithoutSession", logOff, false, "TerminateSession", "s",
                                "org.freedesktop.login1.NoSessionForPID",
                                "PID 4242 does not belong to any known session"},
                    RefusalCase{"InhibitorsNotListed", reBoot, false, "ListInhibitors", "",
                                accessDenied, "Not allowed"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// When the fake has no flag methods, the old ones take each request with false, forced or not; the
// forced shut down still skips the listing, and no flag-method call is recorded.
TEST_F(LogindRequest, WithoutTheFlagMethodsTheOldOnesAreUsed) {
    logind->setWithFlagsMethods(false);
    const clsExitWindows shutdown = send(shutDown, false);
    const clsExitWindows forced = send(shutDown, true);
    const clsExitWindows restart = send(reBoot, false);
    EXPECT_EQ(logind->callTexts(),
              (QStringList{"ListInhibitors()", "PowerOff(false)", "PowerOff(false)",
                           "ListInhibitors()", "Reboot(false)"}));
    EXPECT_NE(shutdown.lastResult(), 0);
    EXPECT_NE(forced.lastResult(), 0);
    EXPECT_NE(restart.lastResult(), 0);
}

TEST_F(LogindRequest, WithoutTheFlagMethodsABlockLockStillRefuses) {
    logind->setWithFlagsMethods(false);
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    logind->clearCalls();
    // The listing still comes first and still refuses, so no old power-off call is made.
    const clsExitWindows exitWindows = send(shutDown, false);
    EXPECT_EQ(logind->callTexts(), QStringList{"ListInhibitors()"});
    EXPECT_EQ(exitWindows.lastResult(), 0);
}

// A denial by the bus, unlike an error from logind, sends the request on to the old method: the
// forced shut down goes to PowerOff(false), the unforced reboot lists inhibitors and then calls
// Reboot(false).
TEST_F(LogindRequest, WhenTheBusDeniesTheFlagMethodsTheOldOnesAreUsed) {
    logind->denyAtBus(QStringLiteral("PowerOffWithFlags"));
    logind->denyAtBus(QStringLiteral("RebootWithFlags"));
    const clsExitWindows shutdown = send(shutDown, true);
    const clsExitWindows restart = send(reBoot, false);
    EXPECT_EQ(logind->callTexts(),
              (QStringList{"PowerOff(false)", "ListInhibitors()", "Reboot(false)"}));
    EXPECT_NE(shutdown.lastResult(), 0);
    EXPECT_NE(restart.lastResult(), 0);
}

TEST_F(LogindRequest, WhenTheBusDeniesBothMethodsTheRequestIsRefused) {
    logind->denyAtBus(QStringLiteral("PowerOffWithFlags"));
    logind->denyAtBus(QStringLiteral("PowerOff"));
    // With both denied, only the listing reaches the fake and the refusal carries the AccessDenied
    // name.
    const clsExitWindows exitWindows = send(shutDown, false);
    EXPECT_EQ(logind->callTexts(), QStringList{"ListInhibitors()"});
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_TRUE(exitWindows.refusalReason().startsWith(accessDenied + QStringLiteral(": ")));
}

TEST_F(LogindRequest, ALogindThatDoesNotAnswerInTimeRefuses) {
    // PowerOffWithFlags is made to sleep 1.5 s, and a platform built with 300 instead of the
    // default gives up first; its refusal carries the NoReply name.
    logind->replaceMethod(QStringLiteral("PowerOffWithFlags"), QStringLiteral("t"),
                          QStringLiteral("import time; time.sleep(1.5)"));
    LogindExitPlatform impatient(300);
    clsExitWindows exitWindows(impatient);
    exitWindows.ShutDown();
    EXPECT_EQ(exitWindows.lastResult(), 0);
    EXPECT_TRUE(exitWindows.refusalReason().startsWith(
        QStringLiteral("org.freedesktop.DBus.Error.NoReply")));
}

// Run with with-fake-logind --no-logind.
TEST(WithoutLogind, EveryRequestIsRefusedWithTheReason) {
    // Guards the run mode: this test is only meaningful with no fake logind on the bus.
    ASSERT_FALSE(logind->isRunning());
    LogindExitPlatform platform;
    for (bool force : {false, true}) {
        // Every request, log off included, forced or not, is refused with ServiceUnknown; a new
        // object per request shares the one platform.
        for (const Request &request : {shutDown, reBoot, logOff, powerOff}) {
            clsExitWindows exitWindows(platform);
            exitWindows.setForce(force);
            EXPECT_EQ(request(exitWindows), 0);
            EXPECT_EQ(exitWindows.lastResult(), 0);
            EXPECT_TRUE(exitWindows.refusalReason().startsWith(
                QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown: ")))
                << qPrintable(exitWindows.refusalReason());
        }
    }
}

int main(int argc, char **argv) {
    // The application object comes first, then GoogleTest takes its own arguments, then the fake
    // starts; it lives on main's stack until every test has run.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    FakeLogind fakeLogind; // aborts unless the system bus is the fake one
    logind = &fakeLogind;
    return RUN_ALL_TESTS();
}
