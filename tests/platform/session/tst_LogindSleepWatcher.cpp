// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the watcher listens on the
// private system bus, where the fake logind tells of sleeps and resumes.
#include "platform/session/LogindSleepWatcher.h"

#include "FakeLogind.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using platform::LogindSleepWatcher;
using platform::ResumeSignal;

class tst_LogindSleepWatcher : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_logind = std::make_unique<FakeLogind>(); // aborts unless the system bus is the fake one
    }

    // A suspend is told twice: true as the machine goes to sleep, false as
    // it wakes. Only the waking counts.
    void onlyAResumeIsTold() {
        LogindSleepWatcher watcher;
        QSignalSpy subscribed(&watcher, &LogindSleepWatcher::subscribed);
        QSignalSpy resumed(&watcher, &ResumeSignal::resumed);
        watcher.start();
        QVERIFY(subscribed.wait(10000));
        m_logind->emitPrepareForSleep(true);
        m_logind->emitPrepareForSleep(false);
        QTRY_COMPARE(resumed.size(), 1);
        QTest::qWait(200);
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(resumed.first().first().toString(),
                 QStringLiteral("systemd-logind (PrepareForSleep)"));
    }

    // Any program on the system bus may send a signal that looks like
    // logind's, and one that says logind's name is now its own: neither
    // cancels a countdown. logind's own resume still does.
    void aResumeFromAnyoneButLogindIsNotTaken() {
        LogindSleepWatcher watcher;
        QSignalSpy subscribed(&watcher, &LogindSleepWatcher::subscribed);
        QSignalSpy resumed(&watcher, &ResumeSignal::resumed);
        watcher.start();
        QVERIFY(subscribed.wait(10000));

        QDBusConnection forger = QDBusConnection::connectToBus(
            PrivateBus::checkedAddress(PrivateBus::Kind::System), u"forger"_s);
        QVERIFY(forger.isConnected());
        QDBusMessage owner = QDBusMessage::createSignal(
            u"/org/freedesktop/DBus"_s, u"org.freedesktop.DBus"_s, u"NameOwnerChanged"_s);
        owner << u"org.freedesktop.login1"_s << QString() << forger.baseService();
        QVERIFY(forger.send(owner));
        QDBusMessage forged =
            QDBusMessage::createSignal(u"/org/freedesktop/login1"_s,
                                       u"org.freedesktop.login1.Manager"_s, u"PrepareForSleep"_s);
        forged << false;
        QVERIFY(forger.send(forged));
        // The bus answers this call after it has passed both signals on, so
        // the watcher has them before logind's own below.
        QVERIFY(forger.interface()->isServiceRegistered(u"org.freedesktop.login1"_s).value());

        m_logind->emitPrepareForSleep(false);
        QTRY_COMPARE(resumed.size(), 1);
        QTest::qWait(200);
        QCOMPARE(resumed.size(), 1);
        QDBusConnection::disconnectFromBus(u"forger"_s);
    }

private:
    std::unique_ptr<FakeLogind> m_logind;
};

QTEST_GUILESS_MAIN(tst_LogindSleepWatcher)
#include "tst_LogindSleepWatcher.moc"
