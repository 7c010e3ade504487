// SPDX-License-Identifier: GPL-3.0-or-later
// The bus sources of the activity readings against python3-dbusmock fakes
// on the private buses of with-fake-logind: logind's locks and sessions,
// GNOME's and KDE's inhibitions, and a Wayland desktop's idle monitors.
// Each source is used as the sampler's worker uses it, from a thread that
// may wait.
#include "platform/desktop/DesktopInputIdle.h"
#include "platform/session/BusApplicationLocks.h"
#include "platform/session/LogindSessions.h"

#include "FakeLogind.h"
#include "FakeSessionManager.h"
#include "PrivateBus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>

#include <memory>

using namespace Qt::StringLiterals;

using platform::BusApplicationLocks;
using platform::DesktopInputIdle;
using platform::InputIdleReport;
using platform::LockReport;
using platform::LogindSessions;
using platform::RemoteLoginReport;

namespace {

using Lock = LockReport::State;

const QDeadlineTimer generous() {
    return QDeadlineTimer(5000);
}

QList<LockReport> locksNow(BusApplicationLocks &locks,
                           const QDeadlineTimer &deadline = generous()) {
    locks.ask(deadline);
    return locks.answers(deadline);
}

LockReport placeIn(const QList<LockReport> &reports, const QString &place) {
    for (const LockReport &report : reports) {
        if (report.place == place) {
            return report;
        }
    }
    ADD_FAILURE() << "no report of " << place.toStdString();
    return {};
}

// Both buses are proved private before anything is sent.
void startTests() {
    static int argc = 1;
    static char name[] = "tst_ActivityBuses";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    PrivateBus::systemBus();
    PrivateBus::sessionBus();
}

class ActivityBusesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startTests(); }

    void SetUp() override { logind.reset(); }

    FakeLogind logind;
};

struct LockCase {
    const char *name;
    const char *what;
    const char *mode;
    Lock expected;
};

void PrintTo(const LockCase &lockCase, std::ostream *out) {
    *out << lockCase.name;
}

class LogindLockTest : public ActivityBusesTest, public testing::WithParamInterface<LockCase> {};

// Block locks on idle, sleep or shutdown keep the machine on; a delay lock
// only postpones, and the keys and the lid are other items.
TEST_P(LogindLockTest, OnlyABlockOnIdleSleepOrShutdownHolds) {
    const QDBusUnixFileDescriptor lock =
        logind.inhibit(QLatin1String(GetParam().what), u"Videos"_s, u"Playing video"_s,
                       QLatin1String(GetParam().mode));
    BusApplicationLocks locks;
    const LockReport report = placeIn(locksNow(locks), u"systemd-logind"_s);
    EXPECT_EQ(report.state, GetParam().expected);
    if (GetParam().expected == Lock::Held) {
        EXPECT_EQ(report.holder, u"Videos (Playing video)"_s);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locks, LogindLockTest,
    testing::Values(LockCase{"IdleAndSleep", "idle:sleep", "block", Lock::Held},
                    LockCase{"Shutdown", "shutdown", "block", Lock::Held},
                    LockCase{"SleepDelayed", "sleep", "delay", Lock::Free},
                    LockCase{"SuspendKey", "handle-suspend-key", "block", Lock::Free},
                    LockCase{"LidAndPowerKey", "handle-lid-switch:handle-power-key", "block",
                             Lock::Free}),
    [](const testing::TestParamInfo<LockCase> &info) { return std::string(info.param.name); });

// Without a desktop on the session bus, GNOME and KDE are simply not there.
TEST_F(ActivityBusesTest, WithoutLocksLogindIsFreeAndTheDesktopsAbsent) {
    BusApplicationLocks locks;
    const QList<LockReport> reports = locksNow(locks);
    EXPECT_EQ(placeIn(reports, u"systemd-logind"_s).state, Lock::Free);
    EXPECT_EQ(placeIn(reports, u"GNOME"_s).state, Lock::Absent);
    EXPECT_EQ(placeIn(reports, u"KDE"_s).state, Lock::Absent);
}

// GNOME tells whether something inhibits idle or suspend, and who.
TEST_F(ActivityBusesTest, GnomeInhibitionNamesItsHolder) {
    FakeSessionManager gnome(u"org.gnome.SessionManager"_s, u"/org/gnome/SessionManager"_s,
                             u"org.gnome.SessionManager"_s);
    gnome.addMethod(u"IsInhibited"_s, u"u"_s, u"b"_s, u"ret = (args[0] & 12) != 0"_s);
    gnome.addMethod(u"GetInhibitors"_s, QString(), u"ao"_s,
                    u"ret = [dbus.ObjectPath('/org/gnome/SessionManager/Inhibitor7'), "
                    u"dbus.ObjectPath('/org/gnome/SessionManager/Inhibitor8')]"_s);
    const QString inhibitor = u"org.gnome.SessionManager.Inhibitor"_s;
    gnome.addObject(u"/org/gnome/SessionManager/Inhibitor7"_s, inhibitor,
                    {{u"GetFlags"_s, QString(), u"u"_s, u"ret = dbus.UInt32(1)"_s}});
    gnome.addObject(u"/org/gnome/SessionManager/Inhibitor8"_s, inhibitor,
                    {{u"GetFlags"_s, QString(), u"u"_s, u"ret = dbus.UInt32(8)"_s},
                     {u"GetAppId"_s, QString(), u"s"_s, u"ret = 'org.gnome.Totem'"_s},
                     {u"GetReason"_s, QString(), u"s"_s, u"ret = 'Playing a film'"_s}});
    BusApplicationLocks locks;
    const LockReport report = placeIn(locksNow(locks), u"GNOME"_s);
    EXPECT_EQ(report.state, Lock::Held);
    EXPECT_EQ(report.holder, u"org.gnome.Totem (Playing a film)"_s);
    EXPECT_TRUE(gnome.callTexts().contains(u"IsInhibited(12)"_s))
        << gnome.callTexts().join(u' ').toStdString();
}

TEST_F(ActivityBusesTest, GnomeThatFailsIsNoAnswer) {
    FakeSessionManager gnome(u"org.gnome.SessionManager"_s, u"/org/gnome/SessionManager"_s,
                             u"org.gnome.SessionManager"_s);
    gnome.addFailingMethod(u"IsInhibited"_s, u"u"_s, u"org.gnome.SessionManager.Error"_s,
                           u"broken"_s);
    BusApplicationLocks locks;
    const LockReport report = placeIn(locksNow(locks), u"GNOME"_s);
    EXPECT_EQ(report.state, Lock::Failed);
    EXPECT_TRUE(report.problem.contains(u"broken"_s));
}

TEST_F(ActivityBusesTest, KdeInhibitionHolds) {
    FakeSessionManager kde(u"org.freedesktop.PowerManagement"_s,
                           u"/org/freedesktop/PowerManagement/Inhibit"_s,
                           u"org.freedesktop.PowerManagement.Inhibit"_s);
    kde.addMethod(u"HasInhibit"_s, QString(), u"b"_s, u"ret = True"_s);
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Held);
}

// A logind that does not answer is no answer, within the reading's deadline.
TEST_F(ActivityBusesTest, SilentLogindFailsByTheDeadline) {
    logind.replaceMethod(u"ListInhibitors"_s, QString(), u"import time; time.sleep(3)"_s);
    BusApplicationLocks locks;
    QElapsedTimer clock;
    clock.start();
    const LockReport report = placeIn(locksNow(locks, QDeadlineTimer(500)), u"systemd-logind"_s);
    EXPECT_EQ(report.state, Lock::Failed);
    EXPECT_LT(clock.elapsed(), 2500);
    logind.reset(); // waits for the fake to be done sleeping
}

// ---- remote logins -----------------------------------------------------------

RemoteLoginReport sessionsNow(LogindSessions &sessions) {
    sessions.ask(generous());
    return sessions.answer(generous());
}

TEST_F(ActivityBusesTest, OnlyASessionFromElsewhereThatIsOnHolds) {
    LogindSessions sessions(u"c1"_s);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);

    logind.addSession(u"c1"_s, 1000, u"me"_s, false);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);

    const QString alice = logind.addSession(u"c2"_s, 1001, u"alice"_s, true);
    const RemoteLoginReport someone = sessionsNow(sessions);
    EXPECT_EQ(someone.state, RemoteLoginReport::State::Someone);
    EXPECT_EQ(someone.user, u"alice"_s);

    logind.setSessionProperty(alice, u"State"_s, u"closing"_s);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);
}

// Zelk's own session, even a remote desktop, is the user at this desktop.
TEST_F(ActivityBusesTest, OwnSessionIsLeftOut) {
    logind.addSession(u"c5"_s, 1000, u"me"_s, true);
    LogindSessions own(u"c5"_s);
    EXPECT_EQ(sessionsNow(own).state, RemoteLoginReport::State::Nobody);
    LogindSessions other(u"c1"_s);
    EXPECT_EQ(sessionsNow(other).state, RemoteLoginReport::State::Someone);
}

TEST_F(ActivityBusesTest, SessionsThatCannotBeListedAreNoAnswer) {
    logind.failMethod(u"ListSessions"_s, QString(), u"org.freedesktop.DBus.Error.AccessDenied"_s,
                      u"not for you"_s);
    LogindSessions sessions;
    const RemoteLoginReport report = sessionsNow(sessions);
    EXPECT_EQ(report.state, RemoteLoginReport::State::Failed);
    EXPECT_TRUE(report.problem.contains(u"not for you"_s));
}

// ---- a Wayland desktop's idle monitors ----------------------------------------

InputIdleReport idleNow(DesktopInputIdle &idle) {
    idle.ask(generous());
    return idle.answer(generous());
}

TEST_F(ActivityBusesTest, MutterTellsTheIdleTime) {
    FakeSessionManager mutter(u"org.gnome.Mutter.IdleMonitor"_s,
                              u"/org/gnome/Mutter/IdleMonitor/Core"_s,
                              u"org.gnome.Mutter.IdleMonitor"_s);
    mutter.addMethod(u"GetIdletime"_s, QString(), u"t"_s, u"ret = dbus.UInt64(1234)"_s);
    DesktopInputIdle idle;
    const InputIdleReport report = idleNow(idle);
    EXPECT_EQ(report.state, InputIdleReport::State::Known);
    EXPECT_EQ(report.idle, std::chrono::milliseconds(1234));
}

TEST_F(ActivityBusesTest, ScreenSaverTellsTheIdleTime) {
    FakeSessionManager screenSaver(u"org.freedesktop.ScreenSaver"_s,
                                   u"/org/freedesktop/ScreenSaver"_s,
                                   u"org.freedesktop.ScreenSaver"_s);
    screenSaver.addMethod(u"GetSessionIdleTime"_s, QString(), u"u"_s, u"ret = dbus.UInt32(5000)"_s);
    DesktopInputIdle idle;
    const InputIdleReport report = idleNow(idle);
    EXPECT_EQ(report.state, InputIdleReport::State::Known);
    EXPECT_EQ(report.idle, std::chrono::milliseconds(5000));
    EXPECT_EQ(idleNow(idle).idle, std::chrono::milliseconds(5000));
}

TEST_F(ActivityBusesTest, WithoutAnIdleMonitorInputIsUnavailable) {
    DesktopInputIdle idle;
    EXPECT_EQ(idleNow(idle).state, InputIdleReport::State::Absent);
}

TEST_F(ActivityBusesTest, MonitorThatFailsIsNoAnswer) {
    FakeSessionManager mutter(u"org.gnome.Mutter.IdleMonitor"_s,
                              u"/org/gnome/Mutter/IdleMonitor/Core"_s,
                              u"org.gnome.Mutter.IdleMonitor"_s);
    mutter.addFailingMethod(u"GetIdletime"_s, QString(), u"org.gnome.Mutter.Error"_s, u"no"_s);
    DesktopInputIdle idle;
    EXPECT_EQ(idleNow(idle).state, InputIdleReport::State::Failed);
}

// ---- no logind at all (with-fake-logind --no-logind) ----------------------------

class WithoutLogind : public testing::Test {
protected:
    static void SetUpTestSuite() { startTests(); }
};

TEST_F(WithoutLogind, LocksAndSessionsAreAbsent) {
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Absent);
    LogindSessions sessions;
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Absent);
}

} // namespace
