// SPDX-License-Identifier: GPL-3.0-or-later
// Who may arm and disarm a running Zelk: its own user, and nobody else, on a
// session bus that lets other users in. The bus is a dbus-daemon of this
// test's own, and the callers are dbus-send, once as this user and once as
// user 65534; only root can start the second.
#include "platform/desktop/ReservationControl.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::ReservationControl;

namespace {

// The name the test's own connection takes on the daemon, so that dbus-send can reach the control
// through --dest.
const QString serviceName = u"io.github.zelk.ZelkCallersTest"_s;

} // namespace

class tst_ReservationCallers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Starting a caller as another user needs root. Running as root also makes Zelk's own user
        // 0, which the refusal text checked below names.
        if (geteuid() != 0) {
            QSKIP("a call from another user needs root, to run dbus-send as user 65534");
        }
        for (const char *tool : {"dbus-daemon", "dbus-send", "setpriv"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
                QSKIP(qPrintable(QLatin1String(tool) + QLatin1String(" is missing")));
            }
        }
        // --print-address=1 makes the daemon write its address on standard output, and that first
        // line is read below. The configuration file is the one that lets other users connect.
        m_daemon.start(u"dbus-daemon"_s,
                       {u"--nofork"_s, u"--print-address=1"_s,
                        u"--config-file="_s + QFINDTESTDATA("other-users-bus.conf")});
        QVERIFY(m_daemon.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(m_daemon.canReadLine(), 10000);
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        m_bus = QDBusConnection::connectToBus(m_address, u"other-users-bus"_s);
        QVERIFY2(m_bus.isConnected(), qPrintable(m_address));
        QVERIFY(m_bus.registerService(serviceName));
        // The control is served on m_bus for every row, and a false return fails the whole suite
        // before any row runs.
        QVERIFY(m_control.publish(m_bus));
    }

    void cleanupTestCase() {
        QDBusConnection::disconnectFromBus(u"other-users-bus"_s);
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.terminate();
            m_daemon.waitForFinished(5000);
        }
    }

    void onlyZelksOwnUserArmsAndDisarms_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("asAnotherUser");
        QTest::newRow("Arm, this user") << u"Arm"_s << false;
        QTest::newRow("Disarm, this user") << u"Disarm"_s << false;
        QTest::newRow("Arm, user 65534") << u"Arm"_s << true;
        QTest::newRow("Disarm, user 65534") << u"Disarm"_s << true;
    }

    void onlyZelksOwnUserArmsAndDisarms() {
        QFETCH(QString, method);
        QFETCH(bool, asAnotherUser);
        // m_asked outlives each row, so it is cleared here, while refused is a fresh spy for each
        // row.
        m_asked.clear();
        QSignalSpy refused(&m_control, &ReservationControl::callRefused);
        QStringList command{u"dbus-send"_s,
                            u"--bus="_s + m_address,
                            u"--print-reply"_s,
                            u"--dest="_s + serviceName,
                            ReservationControl::objectPath,
                            ReservationControl::interfaceName + u'.' + method};
        if (asAnotherUser) {
            // setpriv runs dbus-send with real and effective uid and gid 65534 and no
            // supplementary groups, so the bus sees a caller from another user.
            command = QStringList{u"setpriv"_s, u"--reuid=65534"_s, u"--regid=65534"_s,
                                  u"--clear-groups"_s} +
                      command;
        }
        QProcess caller;
        // takeFirst splits the program, dbus-send or setpriv, from its arguments.
        caller.start(command.takeFirst(), command);
        QVERIFY(caller.waitForStarted(10000));
        // This thread serves the call while the caller waits for its answer.
        QTRY_VERIFY_WITH_TIMEOUT(caller.state() == QProcess::NotRunning, 20000);
        const QString errors = QString::fromLocal8Bit(caller.readAllStandardError());
        if (asAnotherUser) {
            QVERIFY(caller.exitCode() != 0);
            QVERIFY2(errors.contains(u"org.freedesktop.DBus.Error.AccessDenied"_s),
                     qPrintable(errors));
            // The refusal names the only user allowed, which is 0 here because the test runs as
            // root.
            QVERIFY2(errors.contains(u"not as user 0"_s), qPrintable(errors));
            // A refused call never reaches the callback, and callRefused fires exactly once for
            // it.
            QVERIFY(m_asked.isEmpty());
            QCOMPARE(refused.size(), 1);
        } else {
            QVERIFY2(caller.exitCode() == 0, qPrintable(errors));
            // An accepted call reaches the callback exactly once: [true] for Arm, [false] for
            // Disarm.
            QCOMPARE(m_asked, QList<bool>{method == u"Arm"_s});
            QCOMPARE(refused.size(), 0);
        }
    }

private:
    QProcess m_daemon;
    QString m_address;
    // Constructed with an empty name and left unconnected until initTestCase assigns the daemon
    // connection.
    QDBusConnection m_bus{QString()};
    // What reached the program: true for Arm, false for Disarm.
    QList<bool> m_asked;
    // Each call that gets through is recorded and answered Done, which is the reply that lets
    // dbus-send exit with 0.
    ReservationControl m_control{[this](bool arm) {
        m_asked.append(arm);
        return ReservationControl::Answer::Done;
    }};
};

QTEST_GUILESS_MAIN(tst_ReservationCallers)
#include "tst_ReservationCallers.moc"
