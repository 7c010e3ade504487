// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: logind is the fake one on a
// private system bus, and the session bus is private too.

#include "platform/desktop/ReservationClient.h"
#include "platform/desktop/ReservationControl.h"
#include "platform/session/LogindSleepAvailability.h"

#include "FakeLogind.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <functional>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;
using platform::LogindSleepAvailability;
using platform::ReservationClient;
using platform::ReservationControl;
using platform::SleepAvailability;

// A client waits for its answer, so it asks from a thread of its own while
// this one serves the interface.
ReservationClient::Result offThread(std::function<ReservationClient::Result()> ask) {
    // The worker writes result, and it is read only after join, which orders the write before the
    // read.
    ReservationClient::Result result;
    // done is atomic because the worker sets it while this thread polls it.
    std::atomic<bool> done{false};
    // The lambda captures ask, result and done by reference. All three live until join returns.
    std::thread asking([&] {
        result = ask();
        done = true;
    });
    // The call's own timeout ends the thread in any case.
    if (!QTest::qWaitFor([&] { return done.load(); }, 10000)) {
        // A timeout only warns. join below still waits, and result keeps whatever ask finally
        // returns.
        qWarning("the client had no answer in time");
    }
    // The join must happen on every path: destroying a thread that is still joinable would
    // terminate the process.
    asking.join();
    return result;
}

class tst_SleepAndReservationBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_logind = std::make_unique<FakeLogind>(); // aborts unless the buses are private
        // This replaces the unconnected placeholder given to m_session at its declaration.
        m_session = PrivateBus::sessionBus();
    }

    // Each test that listens to the changes subscribes anew.
    void cleanup() {
        // This runs after each test and removes the match that aChangeIsToldAsPropertiesChanged
        // and aNewFigureIsNotTold add, so a later connect does not add a second delivery. Tests
        // that never connected have nothing to remove.
        m_session.disconnect(QString(), ReservationControl::objectPath,
                             u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                             SIGNAL(propertiesChanged(QString, QVariantMap, QStringList)));
    }

    // Each row gives the strings logind returns and whether allows() counts them as offered. "yes"
    // and "challenge" count, "na" and "no" do not.
    void logindAnswersWhetherTheMachineMaySleep_data() {
        QTest::addColumn<QString>("canSuspend");
        QTest::addColumn<QString>("canHibernate");
        QTest::addColumn<bool>("suspendOffered");
        QTest::addColumn<bool>("hibernateOffered");
        QTest::newRow("yes") << u"yes"_s << u"yes"_s << true << true;
        QTest::newRow("challenge") << u"challenge"_s << u"na"_s << true << false;
        QTest::newRow("no") << u"no"_s << u"yes"_s << false << true;
    }

    void logindAnswersWhetherTheMachineMaySleep() {
        QFETCH(QString, canSuspend);
        QFETCH(QString, canHibernate);
        QFETCH(bool, suspendOffered);
        QFETCH(bool, hibernateOffered);
        // reset comes first, so each row starts from the fake's defaults before its two methods
        // are replaced.
        m_logind->reset();
        // The method takes no arguments (an empty input signature) and returns one string, "s",
        // which is the row's text.
        m_logind->replaceMethod(u"CanSuspend"_s, QString(), u"ret = '%1'"_s.arg(canSuspend),
                                u"s"_s);
        m_logind->replaceMethod(u"CanHibernate"_s, QString(), u"ret = '%1'"_s.arg(canHibernate),
                                u"s"_s);
        LogindSleepAvailability availability;
        QSignalSpy changed(&availability, &SleepAvailability::changed);
        // refresh does not answer at once. answer() is read only after changed has fired.
        availability.refresh();
        QVERIFY(changed.wait(10000));
        QCOMPARE(availability.answer().canSuspend, canSuspend);
        QCOMPARE(availability.answer().canHibernate, canHibernate);
        QCOMPARE(SleepAvailability::allows(availability.answer().canSuspend), suspendOffered);
        QCOMPARE(SleepAvailability::allows(availability.answer().canHibernate), hibernateOffered);
    }

    // Another program of the session reads the state, arms and disarms; the
    // interface only passes the wish on.
    void anotherProgramReadsArmsAndDisarms() {
        QList<bool> asked;
        // The callback records each wish it receives, true for arm and false for disarm, and
        // always reports Done.
        ReservationControl control([&asked](bool arm) {
            asked.append(arm);
            return ReservationControl::Answer::Done;
        });
        // This registers the name that the client addresses. It is released at the end of the test
        // so later tests can take it again.
        QVERIFY(m_session.registerService(u"io.github.zelk.ZelkTest"_s));
        QVERIFY(control.publish(m_session));
        // Every field gets a non-default value, so the comparison after status() shows the whole
        // state crossed the bus unchanged.
        ReservationControl::State state;
        state.armed = true;
        state.usage = 7;
        state.lowSeconds = 6;
        state.startExitSec = 10;
        state.holding = QStringList{u"network"_s, u"user input"_s};
        state.howToExit = 4;
        state.forced = false;
        state.countdownSecondsLeft = 7;
        state.countdownHowToExit = 2;
        state.countdownForced = true;
        state.countdownOpenedBy = u"monitor"_s;
        state.paused = u"version"_s;
        control.setState(state);

        // A second, named connection makes the calls travel through the bus. It is closed by the
        // same name at the end.
        QDBusConnection client = QDBusConnection::connectToBus(
            PrivateBus::checkedAddress(PrivateBus::Kind::Session), u"reservation-client"_s);
        const ReservationClient reservation(client, u"io.github.zelk.ZelkTest"_s);

        // status() waits for its reply, so it runs through offThread while this thread serves the
        // call.
        const ReservationClient::Result status = offThread([&] { return reservation.status(); });
        QCOMPARE(int(status.kind), int(ReservationClient::Result::Kind::Done));
        QCOMPARE(status.state, state);

        QCOMPARE(int(offThread([&] { return reservation.arm(); }).kind),
                 int(ReservationClient::Result::Kind::Done));
        QCOMPARE(int(offThread([&] { return reservation.disarm(); }).kind),
                 int(ReservationClient::Result::Kind::Done));
        // The order of the wishes is checked as well: arm first, then disarm.
        QCOMPARE(asked, (QList<bool>{true, false}));
        QDBusConnection::disconnectFromBus(u"reservation-client"_s);
        m_session.unregisterService(u"io.github.zelk.ZelkTest"_s);
    }

    // What the program made of the call reaches the caller: a refusal is an
    // error of its own with words for people, never a plain success.
    void theCallerLearnsWhatCameOfArmAndDisarm_data() {
        QTest::addColumn<bool>("arm");
        // The answer and the kind are carried as plain ints and cast back in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail");
        using Answer = ReservationControl::Answer;
        using Kind = ReservationClient::Result::Kind;
        QTest::newRow("armed") << true << int(Answer::Done) << int(Kind::Done) << QString();
        QTest::newRow("countdown running")
            << true << int(Answer::CountdownRunning) << int(Kind::Refused)
            << u"a countdown is running; it was not armed again"_s;
        QTest::newRow("disarmed") << false << int(Answer::Done) << int(Kind::Done) << QString();
        QTest::newRow("request sent")
            << false << int(Answer::RequestSent) << int(Kind::Refused)
            << u"disarmed, but the countdown had already sent its exit request, which cannot be "
               "called back"_s;
    }

    void theCallerLearnsWhatCameOfArmAndDisarm() {
        QFETCH(bool, arm);
        QFETCH(int, answer);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        // The control returns the row's answer whether it is asked to arm or to disarm.
        ReservationControl control(
            [answer](bool) { return static_cast<ReservationControl::Answer>(answer); });
        QVERIFY(m_session.registerService(u"io.github.zelk.ZelkTest"_s));
        QVERIFY(control.publish(m_session));
        QDBusConnection client = QDBusConnection::connectToBus(
            PrivateBus::checkedAddress(PrivateBus::Kind::Session), u"reservation-client"_s);
        const ReservationClient reservation(client, u"io.github.zelk.ZelkTest"_s);

        const ReservationClient::Result result =
            offThread([&] { return arm ? reservation.arm() : reservation.disarm(); });
        QCOMPARE(int(result.kind), kind);
        QCOMPARE(result.detail, detail);
        QDBusConnection::disconnectFromBus(u"reservation-client"_s);
        m_session.unregisterService(u"io.github.zelk.ZelkTest"_s);
    }

    void aChangeIsToldAsPropertiesChanged() {
        ReservationControl control;
        QVERIFY(control.publish(m_session));
        QSignalSpy told(this, &tst_SleepAndReservationBus::propertiesChanged);
        // The connect happens after publish. An empty service matches any sender, and the bus
        // signal is forwarded to this object's own propertiesChanged so that QSignalSpy can watch
        // it.
        QVERIFY(m_session.connect(QString(), ReservationControl::objectPath,
                                  u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s,
                                  this,
                                  SIGNAL(propertiesChanged(QString, QVariantMap, QStringList))));
        ReservationControl::State state = control.state();
        state.armed = true;
        control.setState(state);
        QVERIFY(told.wait(5000));
        // The first signal names the control's interface and carries only the property that
        // changed.
        QCOMPARE(told.first().at(0).toString(), ReservationControl::interfaceName);
        QCOMPARE(told.first().at(1).toMap(), (QVariantMap{{u"Armed"_s, true}}));

        // Two fields changed in one setState arrive together in a single signal. The seconds
        // arrive as a double, 9.0.
        state.countdownSecondsLeft = 9;
        state.countdownOpenedBy = u"run-now"_s;
        control.setState(state);
        QVERIFY(told.wait(5000));
        QCOMPARE(told.last().at(1).toMap(), (QVariantMap{{u"CountdownSecondsLeft"_s, 9.0},
                                                         {u"CountdownOpenedBy"_s, u"run-now"_s}}));
    }

    // The figure moves with nearly every tick: it is read on request (as
    // above), and only the change of Armed that follows it is told.
    void aNewFigureIsNotTold() {
        ReservationControl control;
        QVERIFY(control.publish(m_session));
        QSignalSpy told(this, &tst_SleepAndReservationBus::propertiesChanged);
        QVERIFY(m_session.connect(QString(), ReservationControl::objectPath,
                                  u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s,
                                  this,
                                  SIGNAL(propertiesChanged(QString, QVariantMap, QStringList))));
        ReservationControl::State state = control.state();
        // Changing usage alone sends nothing. The only signal expected here is the one for Armed.
        state.usage = 42;
        control.setState(state);
        state.armed = true;
        control.setState(state);
        QVERIFY(told.wait(5000));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().at(1).toMap(), (QVariantMap{{u"Armed"_s, true}}));
    }

    // Nobody owns this name, so both calls report NotRunning. They can run on this thread because
    // nothing here has to serve them.
    void noZelkOnTheNameIsNotRunning() {
        const ReservationClient reservation(m_session, u"io.github.zelk.Nobody"_s);
        QCOMPARE(int(reservation.status().kind), int(ReservationClient::Result::Kind::NotRunning));
        QCOMPARE(int(reservation.arm().kind), int(ReservationClient::Result::Kind::NotRunning));
    }

Q_SIGNALS:
    // This signal exists only as the target for the D-Bus PropertiesChanged connection. Its three
    // arguments match that signal: the interface, the changed values, and the invalidated names.
    void propertiesChanged(const QString &interface, const QVariantMap &changed,
                           const QStringList &invalidated);

private:
    std::unique_ptr<FakeLogind> m_logind;
    // This starts as an unconnected connection with an empty name. initTestCase replaces it before
    // any test runs.
    QDBusConnection m_session{QString()};
};

QTEST_GUILESS_MAIN(tst_SleepAndReservationBus)
#include "tst_SleepAndReservationBus.moc"
