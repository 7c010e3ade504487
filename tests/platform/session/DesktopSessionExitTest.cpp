// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: every request here goes to
// the fake logind on a private system bus, or to fake session managers on a
// private session bus.

#include "platform/session/DesktopSessionExit.h"

#include "ExitAnswer.h"
#include "FakeLogind.h"
#include "FakeSessionManager.h"
#include "PrivateBus.h"
#include "QtGTestPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

using platform::DesktopSessionExit;
using platform::ExitAction;
using platform::ExitBlocker;

namespace {

using Request = ExitAction;

// Request is ExitAction. These short constants keep the case tables below readable.
const Request powerOff = ExitAction::PowerOff;
const Request logOff = ExitAction::LogOff;
const Request reBoot = ExitAction::Reboot;
const Request suspend = ExitAction::Suspend;
const Request hibernate = ExitAction::Hibernate;

// D-Bus error names that the fake logind is made to return in the refusal cases.
const QString accessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
const QString interactiveAuthorizationRequired =
    QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired");
// mayStillHappen is the ending of a reason when a call went out and got no answer. stillRuns marks
// a session manager that accepted while the session stayed.
const QString mayStillHappen = QStringLiteral("the system may still carry out the request");
const QString stillRuns = QStringLiteral("accepted the request, but the session still runs");

// Set in main to the single FakeLogind of the process. Every test reads its log of calls.
FakeLogind *logind = nullptr;

// Short enough for tests; the program's own are seconds and minutes.
DesktopSessionExit::Timeouts quick() {
    // Values in ms. The tests bound elapsed time with them; for example, a silent bus must answer
    // within connectMs + 1500 = 3500.
    DesktopSessionExit::Timeouts timeouts;
    timeouts.connectMs = 2000;
    timeouts.callMs = 1500;
    timeouts.sessionEndMs = 300;
    return timeouts;
}

class ExitRequests : public testing::Test {
protected:
    // Resets the fake before each test, so its call log and any failures set up by an earlier test
    // are cleared.
    void SetUp() override { logind->reset(); }

    // Makes one exit request on this fixture's platform and collects the answer as an ExitAnswer.
    ExitAnswer send(const Request &request, bool force) {
        return ExitAnswer::of(platform, request, force);
    }

    // A fresh platform for each test, built with the short timeouts.
    DesktopSessionExit platform{quick()};
};

// expectedCalls is the fake logind's log in order, each call written as method(arguments).
struct MethodCase {
    const char *name;
    Request request;
    bool force;
    QStringList expectedCalls;
};

class LogindMethods : public ExitRequests, public testing::WithParamInterface<MethodCase> {};

// A session manager as the desktops have them, with the methods Zelk calls.
struct ManagerCase {
    const char *name;
    QString service;
    QString path;
    QString interface;
    Request request;
    QString method;
    QString signature;
    QString expectedCall;
};

class SessionManagers : public ExitRequests, public testing::WithParamInterface<ManagerCase> {};

// A fake GNOME manager offering Shutdown, Reboot and Logout taking a "u". It stays registered only
// while the returned pointer lives, so tests keep it for their whole body.
std::unique_ptr<FakeSessionManager> gnomeSessionManager() {
    auto manager = std::make_unique<FakeSessionManager>(QStringLiteral("org.gnome.SessionManager"),
                                                        QStringLiteral("/org/gnome/SessionManager"),
                                                        QStringLiteral("org.gnome.SessionManager"));
    manager->addMethod(QStringLiteral("Shutdown"), QString());
    manager->addMethod(QStringLiteral("Reboot"), QString());
    manager->addMethod(QStringLiteral("Logout"), QStringLiteral("u"));
    return manager;
}

} // namespace

// From the cases: unforced power off, reboot, suspend and hibernate first call ListInhibitors,
// then the WithFlags method with 1. Forced requests skip the listing and pass 0. Log off calls
// TerminateSession("auto") either way, with no listing.
TEST_P(LogindMethods, WithoutASessionManagerEachRequestCallsLogindWithItsFlags) {
    const MethodCase &c = GetParam();
    const ExitAnswer answer = send(c.request, c.force);
    EXPECT_EQ(logind->callTexts(), c.expectedCalls);
    EXPECT_TRUE(answer.accepted());
    EXPECT_EQ(answer.outcome.provider, u"systemd-logind"_s);
}

INSTANTIATE_TEST_SUITE_P(
    AllRequests, LogindMethods,
    testing::Values(
        MethodCase{"PowerOff", powerOff, false, {u"ListInhibitors()"_s, u"PowerOffWithFlags(1)"_s}},
        MethodCase{"PowerOffForced", powerOff, true, {u"PowerOffWithFlags(0)"_s}},
        MethodCase{"ReBoot", reBoot, false, {u"ListInhibitors()"_s, u"RebootWithFlags(1)"_s}},
        MethodCase{"ReBootForced", reBoot, true, {u"RebootWithFlags(0)"_s}},
        MethodCase{"LogOff", logOff, false, {u"TerminateSession(auto)"_s}},
        MethodCase{"LogOffForced", logOff, true, {u"TerminateSession(auto)"_s}},
        MethodCase{"Suspend", suspend, false, {u"ListInhibitors()"_s, u"SuspendWithFlags(1)"_s}},
        MethodCase{"SuspendForced", suspend, true, {u"SuspendWithFlags(0)"_s}},
        MethodCase{
            "Hibernate", hibernate, false, {u"ListInhibitors()"_s, u"HibernateWithFlags(1)"_s}},
        MethodCase{"HibernateForced", hibernate, true, {u"HibernateWithFlags(0)"_s}}),
    [](const testing::TestParamInfo<MethodCase> &info) { return std::string(info.param.name); });

// The fake manager is registered for this test only. No logind call shows that an unforced request
// stops at the manager, with no listing of inhibitors either.
TEST_P(SessionManagers, AnUnforcedRequestGoesToTheSessionManagerAndNotToLogind) {
    const ManagerCase &c = GetParam();
    FakeSessionManager manager(c.service, c.path, c.interface);
    manager.addMethod(c.method, c.signature);
    const ExitAnswer answer = send(c.request, false);
    EXPECT_EQ(manager.callTexts(), QStringList{c.expectedCall});
    EXPECT_EQ(logind->callTexts(), QStringList());
    // The manager accepted, which the caller hears at once; a session still
    // running after that counts as a cancelled logout.
    EXPECT_TRUE(answer.sessionEnding);
    EXPECT_TRUE(answer.answered);
    EXPECT_FALSE(answer.accepted());
    EXPECT_FALSE(answer.noAnswer());
    EXPECT_TRUE(answer.outcome.sessionWentOn);
    EXPECT_TRUE(answer.outcome.reason.contains(stillRuns)) << qPrintable(answer.outcome.reason);
    // The outcome comes only after sessionEndMs (300 ms here) has passed with the session still
    // running.
    EXPECT_GE(answer.elapsedMs, quick().sessionEndMs);
}

namespace {

const QString gnome = QStringLiteral("org.gnome.SessionManager");
const QString gnomePath = QStringLiteral("/org/gnome/SessionManager");
const QString kde = QStringLiteral("org.kde.Shutdown");
const QString kdePath = QStringLiteral("/Shutdown");
const QString xfce = QStringLiteral("org.xfce.SessionManager");
const QString xfcePath = QStringLiteral("/org/xfce/SessionManager");
const QString xfceInterface = QStringLiteral("org.xfce.Session.Manager");
const QString lxqt = QStringLiteral("org.lxqt.session");
const QString lxqtPath = QStringLiteral("/LXQtSession");

} // namespace

// From the expected calls: Xfce's methods get false for each argument, GNOME's Logout gets 1, and
// the rest take no argument.
INSTANTIATE_TEST_SUITE_P(
    Desktops, SessionManagers,
    testing::Values(
        ManagerCase{"GnomeShutDown", gnome, gnomePath, gnome, powerOff, u"Shutdown"_s, u""_s,
                    u"Shutdown()"_s},
        ManagerCase{"GnomeReBoot", gnome, gnomePath, gnome, reBoot, u"Reboot"_s, u""_s,
                    u"Reboot()"_s},
        ManagerCase{"GnomeLogOff", gnome, gnomePath, gnome, logOff, u"Logout"_s, u"u"_s,
                    u"Logout(1)"_s},
        ManagerCase{"KdeShutDown", kde, kdePath, kde, powerOff, u"logoutAndShutdown"_s, u""_s,
                    u"logoutAndShutdown()"_s},
        ManagerCase{"KdeReBoot", kde, kdePath, kde, reBoot, u"logoutAndReboot"_s, u""_s,
                    u"logoutAndReboot()"_s},
        ManagerCase{"KdeLogOff", kde, kdePath, kde, logOff, u"logout"_s, u""_s, u"logout()"_s},
        ManagerCase{"XfceShutDown", xfce, xfcePath, xfceInterface, powerOff, u"Shutdown"_s, u"b"_s,
                    u"Shutdown(false)"_s},
        ManagerCase{"XfceReBoot", xfce, xfcePath, xfceInterface, reBoot, u"Restart"_s, u"b"_s,
                    u"Restart(false)"_s},
        ManagerCase{"XfceLogOff", xfce, xfcePath, xfceInterface, logOff, u"Logout"_s, u"bb"_s,
                    u"Logout(false,false)"_s},
        ManagerCase{"LxqtPowerOff", lxqt, lxqtPath, lxqt, powerOff, u"powerOff"_s, u""_s,
                    u"powerOff()"_s},
        ManagerCase{"LxqtReBoot", lxqt, lxqtPath, lxqt, reBoot, u"reboot"_s, u""_s, u"reboot()"_s},
        ManagerCase{"LxqtLogOff", lxqt, lxqtPath, lxqt, logOff, u"logout"_s, u""_s, u"logout()"_s}),
    [](const testing::TestParamInfo<ManagerCase> &info) { return std::string(info.param.name); });

// Forced power off and reboot go straight to logind with flags 0. They skip both the running
// manager and the inhibitor listing.
TEST_F(ExitRequests, AForcedRequestGoesToLogindAlsoWhenASessionManagerRuns) {
    const auto manager = gnomeSessionManager();
    for (const Request &request : {powerOff, reBoot}) {
        EXPECT_TRUE(send(request, true).accepted());
    }
    EXPECT_EQ(manager->callTexts(), QStringList());
    EXPECT_EQ(logind->callTexts(),
              (QStringList{u"PowerOffWithFlags(0)"_s, u"RebootWithFlags(0)"_s}));
}

// A manager's error refuses the request. The reason reads "the GNOME session manager: " followed
// by the error name, ": " and the message, and logind is not tried afterwards.
TEST_F(ExitRequests, ASessionManagerThatSaysNoRefusesWithItsReason) {
    FakeSessionManager manager(gnome, gnomePath, gnome);
    manager.addFailingMethod(QStringLiteral("Shutdown"), QString(),
                             QStringLiteral("org.gnome.SessionManager.NotInRunning"),
                             QStringLiteral("Logout interface is only available during the "
                                            "Running phase"));
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_FALSE(answer.accepted());
    EXPECT_FALSE(answer.noAnswer());
    EXPECT_EQ(answer.outcome.reason,
              QStringLiteral("the GNOME session manager: org.gnome.SessionManager.NotInRunning: "
                             "Logout interface is only available during the Running phase"));
    EXPECT_EQ(logind->callTexts(), QStringList());
}

// The fake's method sleeps 3 s, longer than callMs (1500). An elapsed time under 3000 shows the
// wait ended at the timeout, not at the late reply. The call had gone out, so the reason ends with
// mayStillHappen.
TEST_F(ExitRequests, ASessionManagerThatDoesNotAnswerIsReportedAsNoAnswer) {
    FakeSessionManager manager(kde, kdePath, kde);
    manager.addMethod(QStringLiteral("logoutAndReboot"), QString(),
                      QStringLiteral("import time; time.sleep(3)"));
    const ExitAnswer answer = send(reBoot, false);
    EXPECT_FALSE(answer.accepted());
    EXPECT_TRUE(answer.noAnswer());
    EXPECT_TRUE(answer.outcome.reason.startsWith(QStringLiteral("the KDE Plasma session manager")));
    EXPECT_TRUE(answer.outcome.reason.endsWith(mayStillHappen))
        << qPrintable(answer.outcome.reason);
    EXPECT_LT(answer.elapsedMs, 3000);
    EXPECT_EQ(logind->callTexts(), QStringList());
}

TEST_F(ExitRequests, BlockLockRefusesAnUnforcedShutdownAndRestart) {
    // A lock on "sleep:shutdown" includes shutdown, so it blocks both power off and reboot.
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("sleep:shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    for (const Request &request : {powerOff, reBoot}) {
        // The log is cleared each round, so it shows only this request's calls: the listing, and
        // nothing after it.
        logind->clearCalls();
        const ExitAnswer answer = send(request, false);
        EXPECT_EQ(logind->callTexts(), QStringList{u"ListInhibitors()"_s});
        EXPECT_FALSE(answer.accepted());
        EXPECT_TRUE(answer.outcome.reason.contains(QStringLiteral("\"Backup\"")));
        EXPECT_TRUE(answer.outcome.reason.contains(QStringLiteral("Nightly backup running")));
    }
}

// Forced: no listing is made, so the lock is never seen, and flags 0 go out.
TEST_F(ExitRequests, BlockLockDoesNotStopAForcedShutdown) {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    logind->clearCalls();
    const ExitAnswer answer = send(powerOff, true);
    EXPECT_EQ(logind->callTexts(), QStringList{u"PowerOffWithFlags(0)"_s});
    EXPECT_TRUE(answer.accepted());
}

// None of these locks counts: one only delays shutdown, one blocks only sleep and idle, and one
// holds only the power key. Power off is listed and then sent.
TEST_F(ExitRequests, OnlyBlockLocksOnShutdownRefuse) {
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
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_EQ(logind->callTexts(), (QStringList{u"ListInhibitors()"_s, u"PowerOffWithFlags(1)"_s}));
    EXPECT_TRUE(answer.accepted());
}

// Every blocking holder appears, in listing order, joined by "; ". Each reads "\"Who\" (PID n)
// blocks shutdown: why", and blockers carries the same holders as structured data.
TEST_F(ExitRequests, EveryBlockingHolderIsNamed) {
    const QDBusUnixFileDescriptor first =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    const QDBusUnixFileDescriptor second =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Burner"),
                        QStringLiteral("Writing a disc"), QStringLiteral("block"));
    const ExitAnswer answer = send(reBoot, false);
    EXPECT_EQ(answer.outcome.reason,
              QStringLiteral("systemd-logind: \"Backup\" (PID 123456) blocks shutdown: Copying; "
                             "\"Burner\" (PID 123456) blocks shutdown: Writing a disc"));
    EXPECT_EQ(answer.outcome.blockers,
              (QList<ExitBlocker>{{u"Backup"_s, u"Copying"_s, 123456},
                                  {u"Burner"_s, u"Writing a disc"_s, 123456}}));
    EXPECT_EQ(answer.outcome.provider, u"systemd-logind"_s);
}

// A holder names itself: its words are shown as written, never taken for
// the places of the text they are put into.
TEST_F(ExitRequests, AHolderNamedLikeThePlacesOfTheTextIsNamedAsItIs) {
    // The expected text keeps %1, %2 and %3 exactly where the holder wrote them. A reason filled
    // in by successive QString::arg calls would replace them.
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("%1 %2"),
                        QStringLiteral("%3 of %1"), QStringLiteral("block"));
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_EQ(answer.outcome.reason,
              QStringLiteral("systemd-logind: \"%1 %2\" (PID 123456) blocks shutdown: %3 of %1"));
    EXPECT_EQ(answer.outcome.blockers, (QList<ExitBlocker>{{u"%1 %2"_s, u"%3 of %1"_s, 123456}}));
}

// Log off makes no listing, so a shutdown lock never holds it back.
TEST_F(ExitRequests, LogOffIsNotHeldBackByAShutdownLock) {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    logind->clearCalls();
    const ExitAnswer answer = send(logOff, false);
    EXPECT_EQ(logind->callTexts(), QStringList{u"TerminateSession(auto)"_s});
    EXPECT_TRUE(answer.accepted());
}

namespace {

// method and signature name the logind method the fake makes fail. errorName and errorMessage are
// what that method replies with.
struct RefusalCase {
    const char *name;
    Request request;
    bool force;
    const char *method;
    const char *signature;
    QString errorName;
    QString errorMessage;
};

class LogindRefusals : public ExitRequests, public testing::WithParamInterface<RefusalCase> {};

} // namespace

TEST_P(LogindRefusals, AnErrorFromLogindIsARefusalWithItsReason) {
    const RefusalCase &c = GetParam();
    logind->failMethod(QLatin1String(c.method), QLatin1String(c.signature), c.errorName,
                       c.errorMessage);
    const ExitAnswer answer = send(c.request, c.force);
    EXPECT_FALSE(answer.accepted());
    EXPECT_FALSE(answer.noAnswer());
    // For example, AccessDenied gives "systemd-logind: org.freedesktop.DBus.Error.AccessDenied:
    // Permission denied". The error name is also kept apart in errorName.
    EXPECT_EQ(answer.outcome.reason, QStringLiteral("systemd-logind: ") + c.errorName +
                                         QStringLiteral(": ") + c.errorMessage);
    EXPECT_EQ(answer.outcome.errorName, c.errorName);
    // A refusal by logind itself is final: no second try by the old method.
    const QStringList calls = logind->callTexts();
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_TRUE(calls.constLast().startsWith(QLatin1String(c.method)));
}

// InhibitorsNotListed makes the listing itself fail. An unforced reboot is then refused, and
// ListInhibitors is the last call made.
INSTANTIATE_TEST_SUITE_P(
    Errors, LogindRefusals,
    testing::Values(RefusalCase{"AccessDenied", powerOff, false, "PowerOffWithFlags", "t",
                                accessDenied, u"Permission denied"_s},
                    RefusalCase{"AccessDeniedForced", reBoot, true, "RebootWithFlags", "t",
                                accessDenied, u"Permission denied"_s},
                    RefusalCase{"InteractiveAuthorizationRequired", powerOff, false,
                                "PowerOffWithFlags", "t", interactiveAuthorizationRequired,
                                u"Interactive authentication required."_s},
                    RefusalCase{"InteractiveAuthorizationRequiredForced", powerOff, true,
                                "PowerOffWithFlags", "t", interactiveAuthorizationRequired,
                                u"Interactive authentication required."_s},
                    RefusalCase{"LogOffWithoutSession", logOff, false, "TerminateSession", "s",
                                u"org.freedesktop.login1.NoSessionForPID"_s,
                                u"PID 4242 does not belong to any known session"_s},
                    RefusalCase{"InhibitorsNotListed", reBoot, false, "ListInhibitors", "",
                                accessDenied, u"Not allowed"_s}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return std::string(info.param.name); });

// With no WithFlags methods on the fake, requests fall back to PowerOff(false) and Reboot(false).
// Unforced requests still list inhibitors first; the forced one does not.
TEST_F(ExitRequests, WithoutTheFlagMethodsTheOldOnesAreUsed) {
    logind->setWithFlagsMethods(false);
    const ExitAnswer shutdown = send(powerOff, false);
    const ExitAnswer forced = send(powerOff, true);
    const ExitAnswer restart = send(reBoot, false);
    EXPECT_EQ(logind->callTexts(),
              (QStringList{u"ListInhibitors()"_s, u"PowerOff(false)"_s, u"PowerOff(false)"_s,
                           u"ListInhibitors()"_s, u"Reboot(false)"_s}));
    EXPECT_TRUE(shutdown.accepted());
    EXPECT_TRUE(forced.accepted());
    EXPECT_TRUE(restart.accepted());
}

// Suspend and hibernate also fall back to the old methods with false. Only the unforced suspend
// lists inhibitors first.
TEST_F(ExitRequests, WithoutTheFlagMethodsSleepUsesTheOldMethodsWithoutInteraction) {
    logind->setWithFlagsMethods(false);
    EXPECT_TRUE(send(suspend, false).accepted());
    EXPECT_TRUE(send(hibernate, true).accepted());
    EXPECT_EQ(logind->callTexts(),
              (QStringList{u"ListInhibitors()"_s, u"Suspend(false)"_s, u"Hibernate(false)"_s}));
}

// A sleep goes to logind even where a session manager runs: the desktops
// have no call of their own for it.
TEST_F(ExitRequests, ASleepGoesToLogindAlsoWhenASessionManagerRuns) {
    // A running GNOME manager is passed over: suspend goes to logind and the manager's log stays
    // empty.
    const auto manager = gnomeSessionManager();
    EXPECT_TRUE(send(suspend, false).accepted());
    EXPECT_EQ(manager->callTexts(), QStringList());
    EXPECT_EQ(logind->callTexts(), (QStringList{u"ListInhibitors()"_s, u"SuspendWithFlags(1)"_s}));
}

// A sleep lock stops an unforced sleep and names the application; a
// shutdown lock does not, and a forced sleep passes every lock over.
TEST_F(ExitRequests, ASleepLockStopsAnUnforcedSleepAndNamesItsHolder) {
    // Only the sleep lock refuses hibernate, and only its holder is named. Because the log is
    // cleared first, it holds just the refused request's listing and the forced call that passes
    // both locks.
    const QDBusUnixFileDescriptor sleepLock =
        logind->inhibit(QStringLiteral("sleep"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    const QDBusUnixFileDescriptor shutdownLock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Burner"),
                        QStringLiteral("Writing a disc"), QStringLiteral("block"));
    logind->clearCalls();
    const ExitAnswer refused = send(hibernate, false);
    EXPECT_FALSE(refused.accepted());
    EXPECT_TRUE(refused.outcome.reason.contains(u"\"Backup\" (PID"_s))
        << qPrintable(refused.outcome.reason);
    EXPECT_TRUE(refused.outcome.reason.contains(u"blocks sleep: Copying"_s));
    EXPECT_FALSE(refused.outcome.reason.contains(u"Burner"_s));
    EXPECT_TRUE(send(hibernate, true).accepted());
    EXPECT_EQ(logind->callTexts(),
              (QStringList{u"ListInhibitors()"_s, u"HibernateWithFlags(0)"_s}));
}

// A block lock still refuses when only the old methods exist; only the listing is made.
TEST_F(ExitRequests, WithoutTheFlagMethodsABlockLockStillRefuses) {
    logind->setWithFlagsMethods(false);
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    logind->clearCalls();
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_EQ(logind->callTexts(), QStringList{u"ListInhibitors()"_s});
    EXPECT_FALSE(answer.accepted());
}

// When the bus itself denies a WithFlags method, that call never reaches the fake's log and the
// old method is used instead. This differs from a refusal by logind, which LogindRefusals shows is
// final.
TEST_F(ExitRequests, WhenTheBusDeniesTheFlagMethodsTheOldOnesAreUsed) {
    logind->denyAtBus(QStringLiteral("PowerOffWithFlags"));
    logind->denyAtBus(QStringLiteral("RebootWithFlags"));
    const ExitAnswer shutdown = send(powerOff, true);
    const ExitAnswer restart = send(reBoot, false);
    EXPECT_EQ(logind->callTexts(),
              (QStringList{u"PowerOff(false)"_s, u"ListInhibitors()"_s, u"Reboot(false)"_s}));
    EXPECT_TRUE(shutdown.accepted());
    EXPECT_TRUE(restart.accepted());
}

// With both the new and the old method denied at the bus, only the listing reaches the fake, and
// the reason starts with the AccessDenied name.
TEST_F(ExitRequests, WhenTheBusDeniesBothMethodsTheRequestIsRefused) {
    logind->denyAtBus(QStringLiteral("PowerOffWithFlags"));
    logind->denyAtBus(QStringLiteral("PowerOff"));
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_EQ(logind->callTexts(), QStringList{u"ListInhibitors()"_s});
    EXPECT_FALSE(answer.accepted());
    EXPECT_TRUE(answer.outcome.reason.startsWith(QStringLiteral("systemd-logind: ") + accessDenied +
                                                 QStringLiteral(": ")));
}

TEST_F(ExitRequests, ALogindThatDoesNotAnswerIsReportedAsNoAnswer) {
    logind->replaceMethod(QStringLiteral("PowerOffWithFlags"), QStringLiteral("t"),
                          QStringLiteral("import time; time.sleep(3)"));
    // Forced and unforced both time out at callMs. answered is true, yet noAnswer holds, and the
    // reason names the method that went unanswered.
    for (const bool force : {true, false}) {
        const ExitAnswer answer = send(powerOff, force);
        EXPECT_TRUE(answer.answered);
        EXPECT_FALSE(answer.accepted());
        EXPECT_TRUE(answer.noAnswer());
        EXPECT_TRUE(answer.outcome.reason.startsWith(
            QStringLiteral("systemd-logind: org.freedesktop.DBus.Error.NoReply: "
                           "org.freedesktop.login1 did not answer PowerOffWithFlags within")))
            << qPrintable(answer.outcome.reason);
        EXPECT_TRUE(answer.outcome.reason.endsWith(mayStillHappen));
        EXPECT_LT(answer.elapsedMs, 3000);
        QThread::msleep(1600); // let the fake finish its sleep
    }
}

// The listing hangs, so the power off is never sent. The reason ends "; nothing was sent" instead
// of mayStillHappen.
TEST_F(ExitRequests, ALookUpThatIsNotAnsweredSaysThatNothingWasSent) {
    logind->replaceMethod(QStringLiteral("ListInhibitors"), QString(),
                          QStringLiteral("import time; time.sleep(3)"));
    const ExitAnswer answer = send(powerOff, false);
    EXPECT_TRUE(answer.noAnswer());
    EXPECT_FALSE(answer.outcome.requestSent);
    EXPECT_TRUE(answer.outcome.reason.endsWith(QStringLiteral("; nothing was sent")))
        << qPrintable(answer.outcome.reason);
    EXPECT_FALSE(answer.outcome.reason.contains(mayStillHappen));
    QThread::msleep(1600); // let the fake finish its sleep
    // Checked after the fake has finished its sleep: no power off was sent late.
    EXPECT_EQ(logind->callTexts(), QStringList{u"ListInhibitors()"_s});
}

namespace {

// Runs the event loop until condition holds, for at most timeoutMs.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

} // namespace

// The countdown was called off (a resume) while logind still looked up the
// locks: nothing more is asked, logind's late answer included.
TEST_F(ExitRequests, ARequestNobodyWaitsForTakesNoFurtherStep) {
    logind->replaceMethod(QStringLiteral("ListInhibitors"), QString(),
                          QStringLiteral("import time; time.sleep(1)"));
    // The receiver's lifetime is how the caller says it still waits; destroying it drops the
    // request.
    auto receiver = std::make_unique<QObject>();
    platform.requestExit({ExitAction::PowerOff, false}, receiver.get(), [](const auto &) {});
    // A logged ListInhibitors shows the request is under way, with the listing's answer still a
    // second off.
    ASSERT_TRUE(waitUntil([] { return !logind->callTexts().isEmpty(); }, 5000));
    // stderr is captured only around the reset, so the drop message must be written while the
    // receiver is destroyed.
    testing::internal::CaptureStderr();
    receiver.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("power off request dropped before it was sent"), std::string::npos) << said;
    // The condition is never true, so this runs the event loop for the full 2.5 s. That outlasts
    // the fake's 1 s sleep, giving a late answer its chance to trigger a power off.
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(logind->callTexts(), QStringList{u"ListInhibitors()"_s});
}

TEST_F(ExitRequests, ARequestSentAndNotAwaitedIsLoggedAsPending) {
    logind->replaceMethod(QStringLiteral("PowerOffWithFlags"), QStringLiteral("t"),
                          QStringLiteral("import time; time.sleep(1)"));
    auto receiver = std::make_unique<QObject>();
    // Forced, so there is no listing; the first logged call is the power off itself, which is
    // still pending when the receiver goes.
    platform.requestExit({ExitAction::PowerOff, true}, receiver.get(), [](const auto &) {});
    ASSERT_TRUE(waitUntil([] { return !logind->callTexts().isEmpty(); }, 5000));
    testing::internal::CaptureStderr();
    receiver.reset();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("power off request still pending at systemd-logind as Zelk stops "
                        "waiting: it was sent, so the system may still carry it out"),
              std::string::npos)
        << said;
    QThread::msleep(1100); // let the fake finish its sleep
}

// Run with with-fake-logind --no-logind.
TEST(WithoutLogind, EveryRequestIsRefusedWithTheReason) {
    // Under --no-logind no fake serves logind, so every request, forced or not, fails with
    // ServiceUnknown.
    ASSERT_FALSE(logind->isRunning());
    DesktopSessionExit platform(quick());
    for (bool force : {false, true}) {
        for (const Request &request : {powerOff, reBoot, logOff}) {
            const ExitAnswer answer = ExitAnswer::of(platform, request, force);
            EXPECT_FALSE(answer.accepted());
            EXPECT_TRUE(answer.outcome.reason.startsWith(
                QStringLiteral("systemd-logind: org.freedesktop.DBus.Error.ServiceUnknown: ")))
                << qPrintable(answer.outcome.reason);
        }
    }
}

namespace {

// A unix socket that takes every connection and never says a word: a bus
// that hangs.
class SilentSocket {
public:
    // Binds a listening unix socket inside a temporary folder. A thread accepts each connection
    // and keeps it open without ever reading or writing, so a D-Bus client's handshake never gets
    // a reply.
    SilentSocket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // address is zero-filled, so the path copied without its terminator still ends in a zero
        // byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(m_folder.filePath(QStringLiteral("silent")));
        std::memcpy(address.sun_path, path.constData(), path.size());
        ::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        ::listen(m_fd, 16);
        m_address = QStringLiteral("unix:path=") + QString::fromUtf8(path);
        // Only this thread adds to m_clients, and the destructor reads the list only after joining
        // it.
        m_acceptor = std::thread([this] {
            while (!m_stop) {
                const int client = ::accept(m_fd, nullptr, nullptr);
                if (client >= 0) {
                    m_clients.push_back(client);
                }
            }
        });
    }
    // shutdown wakes the accept call that blocks the thread, so the loop sees m_stop and ends.
    // Only after the join are the kept connections closed.
    ~SilentSocket() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_acceptor.join();
        for (const int client : m_clients) {
            ::close(client);
        }
        ::close(m_fd);
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    int m_fd;
    // The socket path in D-Bus address form, "unix:path=<path>".
    QString m_address;
    // Atomic because the destructor sets it on another thread while the acceptor reads it.
    std::atomic<bool> m_stop{false};
    std::vector<int> m_clients;
    std::thread m_acceptor;
};

} // namespace

// Run in a process of its own: the program keeps a bus connection once it
// has one, and these tests need the first connection to go to the silent
// socket.
TEST(SilentBus, ASystemBusThatNeverAnswersIsReportedAsNoAnswerInTime) {
    SilentSocket silent;
    // Set before the platform is built, so its first system bus connection goes to the silent
    // socket. The fake logind keeps its own connection, so its log stays empty.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", silent.address().toUtf8());
    DesktopSessionExit platform(quick());
    const ExitAnswer answer = ExitAnswer::of(platform, powerOff, true);
    EXPECT_TRUE(answer.answered);
    EXPECT_FALSE(answer.accepted());
    EXPECT_TRUE(answer.noAnswer());
    EXPECT_TRUE(answer.outcome.reason.contains(silent.address()))
        << qPrintable(answer.outcome.reason);
    // Bounded by connectMs + 1500 = 3500 ms.
    EXPECT_LT(answer.elapsedMs, quick().connectMs + 1500);
    EXPECT_EQ(logind->callTexts(), QStringList());
}

TEST(SilentBus, ASessionBusThatNeverAnswersIsReportedAsNoAnswerInTime) {
    // An unforced reboot looks for a session manager on the session bus, which here hangs. The
    // answer must name that bus's address.
    SilentSocket silent;
    qputenv("DBUS_SESSION_BUS_ADDRESS", silent.address().toUtf8());
    DesktopSessionExit platform(quick());
    const ExitAnswer answer = ExitAnswer::of(platform, reBoot, false);
    EXPECT_TRUE(answer.noAnswer());
    EXPECT_TRUE(answer.outcome.reason.contains(silent.address()))
        << qPrintable(answer.outcome.reason);
    EXPECT_LT(answer.elapsedMs, quick().connectMs + 1500);
}

int main(int argc, char **argv) {
    // The application is created before the fake logind and the private session bus, and both last
    // through every test in RUN_ALL_TESTS.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    FakeLogind fakeLogind; // aborts unless the system bus is the fake one
    logind = &fakeLogind;
    // Sets up the private session bus that the fake session managers register on.
    PrivateBus::sessionBus();
    return RUN_ALL_TESTS();
}
