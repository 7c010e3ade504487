// SPDX-License-Identifier: GPL-3.0-or-later
// The bus sources of the activity readings against python3-dbusmock fakes
// on the private buses of with-fake-logind: logind's locks and sessions,
// GNOME's and KDE's inhibitions, and a Wayland desktop's idle monitors.
// Each source is used as the sampler's worker uses it, from a thread that
// may wait.
#include "platform/dbus/BusConnector.h"
#include "platform/desktop/DesktopInputIdle.h"
#include "platform/session/BusApplicationLocks.h"
#include "platform/session/ChangeSignals.h"
#include "platform/session/LogindSessions.h"

#include "FakeLogind.h"
#include "FakeSessionManager.h"
#include "PrivateBus.h"
#include "QtGTestPrinters.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace Qt::StringLiterals;

using platform::BusApplicationLocks;
using platform::BusConnector;
using platform::ChangeSignals;
using platform::DesktopInputIdle;
using platform::InputIdleReport;
using platform::LockReport;
using platform::LogindSessions;
using platform::RemoteLoginReport;

namespace {

using Lock = LockReport::State;

// A 5-second deadline for readings whose timing is not under test. Each call makes a fresh timer.
const QDeadlineTimer generous() {
    return QDeadlineTimer(5000);
}

// One reading as the sampler makes it: ask sends the questions, and answers waits for the replies
// under the same deadline. The whole reading is therefore bounded by one deadline, as
// SilentLogindFailsByTheDeadline relies on.
QList<LockReport> locksNow(BusApplicationLocks &locks,
                           const QDeadlineTimer &deadline = generous()) {
    locks.ask(deadline);
    return locks.answers(deadline);
}

// Picks the report of one place by its name. A missing place records a non-fatal failure and
// returns a default report, so the test goes on to its other checks.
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
    // QCoreApplication keeps references to argc and argv, so they are static and outlive this
    // call. The application is created only once, so each suite's SetUpTestSuite may call this,
    // and it is kept for the rest of the process.
    static int argc = 1;
    static char name[] = "tst_ActivityBuses";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
    PrivateBus::systemBus();
    PrivateBus::sessionBus();
}

// Fixture for the tests that need a fake logind on the private system bus.
class ActivityBusesTest : public testing::Test {
protected:
    static void SetUpTestSuite() { startTests(); }

    // Resetting the fake before each test keeps the calls, locks and sessions of one test from
    // reaching the next.
    void SetUp() override { logind.reset(); }

    FakeLogind logind;
};

// what is logind's colon-separated list of items to inhibit, and mode is the lock mode. expected
// is the state the systemd-logind report must show.
struct LockCase {
    const char *name;
    const char *what;
    const char *mode;
    Lock expected;
};

// Lets gtest print a case by its name.
void PrintTo(const LockCase &lockCase, std::ostream *out) {
    *out << lockCase.name;
}

class LogindLockTest : public ActivityBusesTest, public testing::WithParamInterface<LockCase> {};

// Block locks on idle, sleep or shutdown keep the machine on; a delay lock
// only postpones, and the keys and the lid are other items.
TEST_P(LogindLockTest, OnlyABlockOnIdleSleepOrShutdownHolds) {
    // The descriptor is held until the end of the test, which keeps the inhibition in place during
    // the reading. A held lock names its holder as "who (why)".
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
    // The fake's IsInhibited is true when its argument shares a bit with 12. The source must ask
    // with 12, as the last check shows. Of the two inhibitors, only Inhibitor7's flags 1 miss 12
    // (1 & 12 = 0), while Inhibitor8's flags 8 match. So the holder reported is Inhibitor8's app
    // id and reason.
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

// A D-Bus error from IsInhibited makes the place Failed, not Absent, and the error text reaches
// problem.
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

// For KDE, HasInhibit returning true is enough for Held.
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
    // The fake takes 3 s to reply, while the reading allows 500 ms. Finishing well under 2500 ms
    // shows the reading gives up at its deadline instead of waiting for the reply.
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
    // Unlike locksNow, ask and answer each get their own 5-second deadline here.
    sessions.ask(generous());
    return sessions.answer(generous());
}

// The source is made for session c1, which is left out. A second session marked true by addSession
// makes the report Someone with that session's user. Setting its State to "closing" brings the
// report back to Nobody.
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
    // Session c5 is left out for the source made for c5, even though it is marked true. A source
    // made for c1 counts the same session as Someone.
    logind.addSession(u"c5"_s, 1000, u"me"_s, true);
    LogindSessions own(u"c5"_s);
    EXPECT_EQ(sessionsNow(own).state, RemoteLoginReport::State::Nobody);
    LogindSessions other(u"c1"_s);
    EXPECT_EQ(sessionsNow(other).state, RemoteLoginReport::State::Someone);
}

// An error from ListSessions makes the report Failed with the error text in problem.
TEST_F(ActivityBusesTest, SessionsThatCannotBeListedAreNoAnswer) {
    logind.failMethod(u"ListSessions"_s, QString(), u"org.freedesktop.DBus.Error.AccessDenied"_s,
                      u"not for you"_s);
    LogindSessions sessions;
    const RemoteLoginReport report = sessionsNow(sessions);
    EXPECT_EQ(report.state, RemoteLoginReport::State::Failed);
    EXPECT_TRUE(report.problem.contains(u"not for you"_s));
}

// ---- what the places tell: asked again only after a signal ---------------------

// The signals sent before this point have reached the sources: the bus keeps
// their order with a reply on the same connection, and QtDBus posts each to
// its receiver before it takes the reply.
void signalsArrived() {
    // Each named connection is looked up by BusConnector::nameOf, so the round trip goes over the
    // same connection the sources listen on. A bus that is not connected is skipped.
    for (const BusConnector::Bus bus : {BusConnector::Bus::System, BusConnector::Bus::Session}) {
        QDBusConnection connection(BusConnector::nameOf(bus));
        if (connection.isConnected()) {
            connection.call(QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s,
                                                           u"/org/freedesktop/DBus"_s,
                                                           u"org.freedesktop.DBus"_s, u"GetId"_s));
        }
    }
}

// The lines Zelk logs meanwhile (the zelk.platform category).
class LogLines {
public:
    // The list and its mutex are static and shared by every instance, so only one LogLines should
    // exist at a time. The constructor clears the list, and the destructor puts back the handler
    // it replaced.
    LogLines() {
        lines().clear();
        m_previous = qInstallMessageHandler(&LogLines::take);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    QStringList taken() const {
        const std::lock_guard lock(mutex());
        return lines();
    }
    // True when any taken line contains part as a substring.
    bool contains(const QString &part) const { return !taken().filter(part).isEmpty(); }

private:
    // The handler can run on a worker thread as well as the test thread, hence the lock. Messages
    // of other categories are dropped rather than passed to the previous handler.
    static void take(QtMsgType, const QMessageLogContext &context, const QString &message) {
        if (QLatin1String(context.category) == QLatin1String("zelk.platform")) {
            const std::lock_guard lock(mutex());
            lines().append(message);
        }
    }
    static QStringList &lines() {
        static QStringList taken;
        return taken;
    }
    static std::mutex &mutex() {
        static std::mutex guard;
        return guard;
    }

    QtMessageHandler m_previous = nullptr;
};

// Where the scenario runs. A std::thread never runs a Qt event loop, so the worker case checks
// that signals reach a source without one.
enum class Where { TestThread, WorkerWithoutEventLoop };

class LockSignalsTest : public ActivityBusesTest, public testing::WithParamInterface<Where> {};

// Used as the sampler uses it, on its worker too, a source sees a lock taken
// or dropped after its first reading at the next one, and asks only then.
TEST_P(LockSignalsTest, ALockTakenOrDroppedIsSeenAtTheNextReading) {
    // The first reading asks logind. After clearCalls, a second reading with nothing changed must
    // send no call at all. A new inhibition, once its signal has arrived, must lead to exactly one
    // ListInhibitors at the next reading.
    const auto scenario = [this] {
        BusApplicationLocks locks;
        EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Free);
        logind.clearCalls();
        EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Free);
        EXPECT_EQ(logind.callTexts(), QStringList());

        std::optional<QDBusUnixFileDescriptor> lock =
            logind.inhibit(u"idle"_s, u"Videos"_s, u"Playing video"_s, u"block"_s);
        signalsArrived();
        const LockReport held = placeIn(locksNow(locks), u"systemd-logind"_s);
        EXPECT_EQ(held.state, Lock::Held);
        EXPECT_EQ(held.holder, u"Videos (Playing video)"_s);
        EXPECT_EQ(logind.callTexts().filter(u"ListInhibitors"_s).size(), 1);

        // Closing the descriptor drops the lock. The test waits until logind lists no inhibitor
        // and the signal has arrived, so the next reading can see Free.
        lock.reset();
        logind.waitForNoInhibitors();
        signalsArrived();
        EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Free);
    };
    if (GetParam() == Where::TestThread) {
        scenario();
    } else {
        std::thread worker(scenario);
        worker.join();
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, LockSignalsTest,
                         testing::Values(Where::TestThread, Where::WorkerWithoutEventLoop),
                         [](const testing::TestParamInfo<Where> &info) {
                             return info.param == Where::TestThread ? "TestThread"
                                                                    : "WorkerWithoutEventLoop";
                         });

// Stores the fake in the caller's pointer, so it lives as long as the caller keeps it, and returns
// a raw pointer to it. IsInhibited answers a fixed value whatever flags it is given.
FakeSessionManager *startGnome(std::unique_ptr<FakeSessionManager> &gnome, bool inhibited) {
    gnome = std::make_unique<FakeSessionManager>(u"org.gnome.SessionManager"_s,
                                                 u"/org/gnome/SessionManager"_s,
                                                 u"org.gnome.SessionManager"_s);
    gnome->addMethod(u"IsInhibited"_s, u"u"_s, u"b"_s,
                     inhibited ? u"ret = True"_s : u"ret = False"_s);
    return gnome.get();
}

// hasInhibit is Python text appended to "ret = ", so "True" or "False" becomes the fixed answer of
// HasInhibit.
std::unique_ptr<FakeSessionManager> startKde(const QString &hasInhibit) {
    auto kde = std::make_unique<FakeSessionManager>(u"org.freedesktop.PowerManagement"_s,
                                                    u"/org/freedesktop/PowerManagement/Inhibit"_s,
                                                    u"org.freedesktop.PowerManagement.Inhibit"_s);
    kde->addMethod(u"HasInhibit"_s, QString(), u"b"_s, u"ret = "_s + hasInhibit);
    return kde;
}

// Every place there, one remote session, nothing changing: after the first
// reading, the only question left is the remote session's State.
TEST_F(ActivityBusesTest, AReadingWithoutChangeSendsNoQuestion) {
    // The first readings ask every place, and the call counts are taken after them. Over three
    // more readings logind gets no method call, and only the remote session's State property is
    // read, once per reading. GNOME's and KDE's counts stay unchanged.
    std::unique_ptr<FakeSessionManager> gnome;
    startGnome(gnome, false);
    const std::unique_ptr<FakeSessionManager> kde = startKde(u"False"_s);
    const QDBusUnixFileDescriptor lock =
        logind.inhibit(u"sleep"_s, u"Backup"_s, u"Copying"_s, u"block"_s);
    logind.addSession(u"c2"_s, 1001, u"alice"_s, true);
    BusApplicationLocks locks;
    LogindSessions sessions(u"c1"_s);
    locksNow(locks);
    sessionsNow(sessions);
    const qsizetype gnomeCalls = gnome->callTexts().size();
    const qsizetype kdeCalls = kde->callTexts().size();
    logind.clearCalls();

    for (int reading = 0; reading < 3; ++reading) {
        const QList<LockReport> reports = locksNow(locks);
        EXPECT_EQ(placeIn(reports, u"systemd-logind"_s).state, Lock::Held);
        EXPECT_EQ(placeIn(reports, u"GNOME"_s).state, Lock::Free);
        EXPECT_EQ(placeIn(reports, u"KDE"_s).state, Lock::Free);
        EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Someone);
    }
    EXPECT_EQ(logind.callTexts(), QStringList());
    EXPECT_EQ(logind.propertyReads(), QStringList(3, u"/org/freedesktop/login1/session/c2 "
                                                     u"org.freedesktop.login1.Session.State"_s));
    EXPECT_EQ(gnome->callTexts().size(), gnomeCalls);
    EXPECT_EQ(kde->callTexts().size(), kdeCalls);
}

// A session that starts or ends is seen at the next reading; a remote one's
// State is asked only while one is there.
TEST_F(ActivityBusesTest, ASessionNewOrRemovedIsSeenAtTheNextReading) {
    // After SessionNew, exactly one ListSessions is sent. After the session is removed, one
    // reading sees Nobody. A further reading sends no call and reads no State, since no remote
    // session is left.
    LogindSessions sessions(u"c1"_s);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);

    logind.addSession(u"c2"_s, 1001, u"alice"_s, true);
    signalsArrived();
    logind.clearCalls();
    const RemoteLoginReport someone = sessionsNow(sessions);
    EXPECT_EQ(someone.state, RemoteLoginReport::State::Someone);
    EXPECT_EQ(someone.user, u"alice"_s);
    EXPECT_EQ(logind.callTexts(), QStringList{u"ListSessions()"_s});

    logind.removeSession(u"c2"_s);
    signalsArrived();
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);
    logind.clearCalls();
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);
    EXPECT_EQ(logind.callTexts(), QStringList());
    EXPECT_EQ(logind.propertyReads(), QStringList());
}

// GNOME is asked again, with who holds its inhibition, once per inhibitor
// added or removed.
TEST_F(ActivityBusesTest, GnomeInhibitorAddedOrRemovedIsSeenAtTheNextReading) {
    // GetInhibitors and the inhibitor object are in place from the start, but IsInhibited answers
    // false, so the place is Free.
    std::unique_ptr<FakeSessionManager> gnome;
    startGnome(gnome, false);
    gnome->addMethod(u"GetInhibitors"_s, QString(), u"ao"_s,
                     u"ret = [dbus.ObjectPath('/org/gnome/SessionManager/Inhibitor3')]"_s);
    gnome->addObject(u"/org/gnome/SessionManager/Inhibitor3"_s,
                     u"org.gnome.SessionManager.Inhibitor"_s,
                     {{u"GetFlags"_s, QString(), u"u"_s, u"ret = dbus.UInt32(8)"_s},
                      {u"GetAppId"_s, QString(), u"s"_s, u"ret = 'org.gnome.Totem'"_s},
                      {u"GetReason"_s, QString(), u"s"_s, u"ret = 'Playing a film'"_s}});
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"GNOME"_s).state, Lock::Free);

    // The answer is changed before the signal is sent, so the reading that the signal triggers
    // sees the new answer.
    gnome->addMethod(u"IsInhibited"_s, u"u"_s, u"b"_s, u"ret = True"_s);
    gnome->emitSignal(
        u"InhibitorAdded"_s, u"o"_s,
        {QVariant::fromValue(QDBusObjectPath(u"/org/gnome/SessionManager/Inhibitor3"_s))});
    signalsArrived();
    const LockReport held = placeIn(locksNow(locks), u"GNOME"_s);
    EXPECT_EQ(held.state, Lock::Held);
    EXPECT_EQ(held.holder, u"org.gnome.Totem (Playing a film)"_s);
    // A further reading with no new signal makes no GNOME call and still reports the same holder.
    const qsizetype calls = gnome->callTexts().size();
    EXPECT_EQ(placeIn(locksNow(locks), u"GNOME"_s).holder, u"org.gnome.Totem (Playing a film)"_s);
    EXPECT_EQ(gnome->callTexts().size(), calls);

    gnome->addMethod(u"IsInhibited"_s, u"u"_s, u"b"_s, u"ret = False"_s);
    gnome->emitSignal(
        u"InhibitorRemoved"_s, u"o"_s,
        {QVariant::fromValue(QDBusObjectPath(u"/org/gnome/SessionManager/Inhibitor3"_s))});
    signalsArrived();
    EXPECT_EQ(placeIn(locksNow(locks), u"GNOME"_s).state, Lock::Free);
}

// After HasInhibitChanged arrives, the next reading asks HasInhibit again and sees the new answer.
TEST_F(ActivityBusesTest, KdeHasInhibitChangedIsSeenAtTheNextReading) {
    const std::unique_ptr<FakeSessionManager> kde = startKde(u"False"_s);
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Free);
    kde->addMethod(u"HasInhibit"_s, QString(), u"b"_s, u"ret = True"_s);
    kde->emitSignal(u"HasInhibitChanged"_s, u"b"_s, {true});
    signalsArrived();
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Held);
}

// A service that leaves the bus or is restarted may have changed without a
// signal: it is asked again at once, and the log says so.
TEST_F(ActivityBusesTest, AServiceRestartedIsAskedAgainAndLogged) {
    // Removing the fake takes its name off the bus, so the next reading finds KDE Absent and logs
    // the change of owner. A new fake on the same name is asked HasInhibit exactly once, and the
    // log says the signals are followed again.
    const LogLines log;
    std::unique_ptr<FakeSessionManager> kde = startKde(u"True"_s);
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Held);

    kde.reset();
    signalsArrived();
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Absent);
    EXPECT_TRUE(log.contains(u"org.freedesktop.PowerManagement changed hands"_s))
        << log.taken().join(u'\n').toStdString();

    kde = startKde(u"False"_s);
    signalsArrived();
    EXPECT_EQ(placeIn(locksNow(locks), u"KDE"_s).state, Lock::Free);
    EXPECT_EQ(kde->callTexts(), QStringList{u"HasInhibit()"_s});
    EXPECT_TRUE(log.contains(u"KDE's inhibitions: following the signals"_s))
        << log.taken().join(u'\n').toStdString();
}

// Signals sent while a connection was down are lost: one made anew is no
// reason to trust the last answer.
TEST_F(ActivityBusesTest, AConnectionMadeAnewIsAskedAgainAndLogged) {
    // Drives ChangeSignals directly. mustAsk is true until answered is called, and false
    // afterwards on the same connection. A second connection to the same bus address makes it true
    // again and logs why; answering once more makes it false and logs that the signals are
    // followed again.
    const LogLines log;
    const QString manager = QLatin1String(FakeLogind::managerInterface);
    ChangeSignals changes(u"org.freedesktop.login1"_s, u"the sessions"_s,
                          {{u"/org/freedesktop/login1"_s, manager, u"SessionNew"_s, {}}});
    const QDBusConnection first = PrivateBus::systemBus();
    EXPECT_TRUE(changes.mustAsk(first));
    changes.answered();
    EXPECT_FALSE(changes.mustAsk(first));

    const QDBusConnection anew = QDBusConnection::connectToBus(
        PrivateBus::checkedAddress(PrivateBus::Kind::System), u"made-anew"_s);
    EXPECT_TRUE(changes.mustAsk(anew));
    EXPECT_TRUE(log.contains(u"the sessions: the bus connection was made anew"_s))
        << log.taken().join(u'\n').toStdString();
    changes.answered();
    EXPECT_FALSE(changes.mustAsk(anew));
    EXPECT_TRUE(
        log.contains(u"the sessions: following the signals of org.freedesktop.login1 again"_s));
    // The extra named connection is closed so it does not outlast the test.
    QDBusConnection::disconnectFromBus(u"made-anew"_s);
}

// ---- a Wayland desktop's idle monitors ----------------------------------------

InputIdleReport idleNow(DesktopInputIdle &idle) {
    idle.ask(generous());
    return idle.answer(generous());
}

// Mutter's GetIdletime value is taken as milliseconds: 1234 gives 1234 ms.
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

// ScreenSaver's GetSessionIdleTime value is taken as milliseconds as well. A second reading gives
// the same 5000 ms.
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

// With neither idle monitor on the session bus, the report is Absent rather than Failed.
TEST_F(ActivityBusesTest, WithoutAnIdleMonitorInputIsUnavailable) {
    DesktopInputIdle idle;
    EXPECT_EQ(idleNow(idle).state, InputIdleReport::State::Absent);
}

// A D-Bus error from GetIdletime makes the report Failed.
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

// This suite has no FakeLogind. Run without logind on the bus, both the locks and the sessions
// report Absent rather than Failed.
TEST_F(WithoutLogind, LocksAndSessionsAreAbsent) {
    BusApplicationLocks locks;
    EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Absent);
    LogindSessions sessions;
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Absent);
}

} // namespace

// ---- logind restarted (a run of its own: the fake that replaces it stays) -------

class LogindRestart : public testing::Test {
protected:
    static void SetUpTestSuite() { startTests(); }
};

// Asks the bus daemon which connection owns the login1 name. If the reply carries no argument,
// value(0) yields an empty QVariant, so the result is an empty string.
QString logindOwner() {
    QDBusMessage ask =
        QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                       u"org.freedesktop.DBus"_s, u"GetNameOwner"_s);
    ask << u"org.freedesktop.login1"_s;
    return PrivateBus::systemBus().call(ask).arguments().value(0).toString();
}

// A new logind takes the name, as after a restart, with no lock held: both
// sources ask it again at once and say so.
TEST_F(LogindRestart, LocksAndSessionsAreAskedAgainAndLogged) {
    FakeLogind logind;
    const LogLines log;
    // A lock is held on the first fake, so the first reading is Held. Only a fresh question to the
    // new owner can turn it to Free.
    const QDBusUnixFileDescriptor lock =
        logind.inhibit(u"idle"_s, u"Videos"_s, u"Playing video"_s, u"block"_s);
    BusApplicationLocks locks;
    LogindSessions sessions(u"c1"_s);
    EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Held);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);

    const QString before = logindOwner();
    QProcess restarted;
    restarted.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A second dbusmock process started from the same template takes the login1 name, as a
    // restarted logind would.
    restarted.start(u"/usr/bin/python3"_s, {u"-m"_s, u"dbusmock"_s, u"--system"_s, u"--template"_s,
                                            qEnvironmentVariable("ZELK_FAKE_LOGIND_TEMPLATE")});
    const QDeadlineTimer started(10000);
    // Polls every 20 ms, for up to 10 s, until the owner of the name changes.
    while (logindOwner() == before && !started.hasExpired()) {
        QThread::msleep(20);
    }
    ASSERT_NE(logindOwner(), before) << "the second fake logind did not take the name";
    signalsArrived();

    // The new owner holds no lock, so the locks read Free. Each source asks exactly once after the
    // change of owner: one ListInhibitors and one ListSessions.
    EXPECT_EQ(placeIn(locksNow(locks), u"systemd-logind"_s).state, Lock::Free);
    EXPECT_EQ(sessionsNow(sessions).state, RemoteLoginReport::State::Nobody);
    EXPECT_EQ(logind.callTexts(), (QStringList{u"ListInhibitors()"_s, u"ListSessions()"_s}));
    for (const QString &source : {u"systemd-logind's locks"_s, u"systemd-logind's sessions"_s}) {
        EXPECT_TRUE(log.contains(source + u": org.freedesktop.login1 changed hands"_s))
            << log.taken().join(u'\n').toStdString();
    }
    // The replacement is stopped and waited for, so its process does not outlive the test.
    restarted.terminate();
    restarted.waitForFinished();
}
