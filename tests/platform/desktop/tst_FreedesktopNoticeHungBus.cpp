// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that takes connections and never answers (a socket of the
// test's own): the notice holds up neither its caller nor QtDBus.

#include "platform/desktop/FreedesktopNotice.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

using platform::FreedesktopNotice;

class tst_FreedesktopNoticeHungBus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void nothingWaitsForASilentBus();

private:
    QTemporaryDir folder;
    QLocalServer silentBus;
};

// The bus address is read when the first session bus connection is made,
// which is the notice's.
void tst_FreedesktopNoticeHungBus::initTestCase() {
    QVERIFY(folder.isValid());
    const QString socket = folder.filePath(QStringLiteral("bus"));
    QVERIFY(silentBus.listen(socket));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + socket.toUtf8());
}

void tst_FreedesktopNoticeHungBus::nothingWaitsForASilentBus() {
    QList<QLocalSocket *> held;
    connect(&silentBus, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket *connection = silentBus.nextPendingConnection()) {
            held << connection;
        }
    });
    QElapsedTimer clock;
    clock.start();
    {
        FreedesktopNotice notice;
        notice.show({QStringLiteral("Zelk"), QStringLiteral("one"), QStringLiteral("中止")}, [] {});
        QTRY_VERIFY2(!held.isEmpty(), "the notice never tried the bus");
        notice.update(QStringLiteral("two"));
        notice.withdraw();
        // A connection made on this thread would have held it for as long as
        // the bus library waits for an answer (25 s).
        QVERIFY2(clock.elapsed() < 10000,
                 qPrintable(QStringLiteral("the notice took %1 ms").arg(clock.elapsed())));
        clock.restart();
    }
    // The notice goes without waiting for the bus, which is still silent.
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("the notice took %1 ms to go").arg(clock.elapsed())));
    // QtDBus itself was never left waiting for the silent bus: its thread,
    // which makes every connection of the process, is free at once.
    clock.restart();
    QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/zelk-test-bus"),
                                  QStringLiteral("elsewhere"));
    QDBusConnection::disconnectFromBus(QStringLiteral("elsewhere"));
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("QtDBus was held for %1 ms").arg(clock.elapsed())));
    qDeleteAll(held);
}

QTEST_GUILESS_MAIN(tst_FreedesktopNoticeHungBus)
#include "tst_FreedesktopNoticeHungBus.moc"
