// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateBus.h"
#include "platform/desktop/ScreenSaverBlanking.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

using platform::ScreenBlanking;
using platform::ScreenSaverBlanking;

// The screen saver's ActiveChanged on the private session bus, sent from a
// connection of the test's own, as a desktop's screen saver sends it.
class tst_ScreenSaverBlanking : public QObject {
    Q_OBJECT

private:
    static QDBusConnection screenSaver() {
        return QDBusConnection::connectToBus(PrivateBus::checkedAddress(PrivateBus::Kind::Session),
                                             u"screen saver"_s);
    }
    static void send(const QDBusConnection &from, const QString &path, const QString &interface,
                     bool active) {
        QDBusMessage signal = QDBusMessage::createSignal(path, interface, u"ActiveChanged"_s);
        signal << active;
        QVERIFY(from.send(signal));
    }
    // The bus answers in the order it was asked: once it has answered this,
    // the subscriptions asked for before are in place.
    static void roundTrip() {
        QVERIFY(
            PrivateBus::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.DBus"_s));
    }

private Q_SLOTS:
    void cleanup() { QDBusConnection::disconnectFromBus(u"screen saver"_s); }

    void followsTheScreenSaver_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::newRow("freedesktop")
            << u"/org/freedesktop/ScreenSaver"_s << u"org.freedesktop.ScreenSaver"_s;
        QTest::newRow("freedesktop, short path")
            << u"/ScreenSaver"_s << u"org.freedesktop.ScreenSaver"_s;
        QTest::newRow("GNOME") << u"/org/gnome/ScreenSaver"_s << u"org.gnome.ScreenSaver"_s;
    }
    void followsTheScreenSaver() {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        ScreenSaverBlanking blanking;
        QVERIFY(blanking.listen(PrivateBus::sessionBus()));
        roundTrip();
        QSignalSpy told(&blanking, &ScreenBlanking::blankedChanged);
        const QDBusConnection saver = screenSaver();
        QVERIFY(!blanking.isBlanked());

        send(saver, path, interface, true);
        QTRY_VERIFY(blanking.isBlanked());
        send(saver, path, interface, false);
        QTRY_VERIFY(!blanking.isBlanked());
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.at(0).value(0).toBool(), true);
        QCOMPARE(told.at(1).value(0).toBool(), false);
    }

    // A screen saver that ends while active never says false: the screen
    // counts as seen again, or the window would stop showing for good.
    void aScreenSaverThatLeavesWhileActiveLeavesTheScreenSeen() {
        ScreenSaverBlanking blanking;
        QVERIFY(blanking.listen(PrivateBus::sessionBus()));
        roundTrip();
        send(screenSaver(), u"/ScreenSaver"_s, u"org.freedesktop.ScreenSaver"_s, true);
        QTRY_VERIFY(blanking.isBlanked());
        roundTrip();
        QDBusConnection::disconnectFromBus(u"screen saver"_s);
        QTRY_VERIFY(!blanking.isBlanked());
    }

    // A signal of another interface is no word on the screen.
    void otherSignalsAreNotTaken() {
        ScreenSaverBlanking blanking;
        QVERIFY(blanking.listen(PrivateBus::sessionBus()));
        roundTrip();
        const QDBusConnection saver = screenSaver();
        send(saver, u"/ScreenSaver"_s, u"org.example.Other"_s, true);
        QTest::qWait(200);
        QVERIFY(!blanking.isBlanked());
    }

    void withoutABusItCannotTell() {
        ScreenSaverBlanking blanking;
        QVERIFY(!blanking.listen(QDBusConnection(u"not connected"_s)));
        QVERIFY(!blanking.isBlanked());
    }
};

QTEST_GUILESS_MAIN(tst_ScreenSaverBlanking)
#include "tst_ScreenSaverBlanking.moc"
