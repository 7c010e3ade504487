// SPDX-License-Identifier: GPL-3.0-or-later
// A session bus that takes the connection and never answers: the countdown
// runs and ends as usual, its notice is skipped, and nothing waits for the
// bus. The bus is a socket of this test's own; no real bus is reached.

#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "platform/desktop/FreedesktopNotice.h"

#include "NoticeWatcher.h"
#include "RecordingSessionExit.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

using platform::FreedesktopNotice;

class tst_DesktopNoticeHungBus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void countdownRunsWhileTheBusIsSilent();

private:
    QTemporaryDir folder;
    QLocalServer silentBus;
};

// The bus address is read when the first session bus connection is made,
// which is the notice's.
void tst_DesktopNoticeHungBus::initTestCase() {
    QVERIFY(folder.isValid());
    const QString socket = folder.filePath(QStringLiteral("bus"));
    QVERIFY(silentBus.listen(socket));
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + socket.toUtf8());
}

void tst_DesktopNoticeHungBus::countdownRunsWhileTheBusIsSilent() {
    QList<QLocalSocket *> held;
    connect(&silentBus, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket *connection = silentBus.nextPendingConnection()) {
            held << connection;
        }
    });
    platform::LocalFileStore files;
    MessageAddin addin(files);
    RecordingSessionExit platform;
    int programEnds = 0;
    QWidget mainWindow;
    QElapsedTimer clock;
    {
        FreedesktopNotice notice;
        NoticeWatcher watcher;
        clock.start();
        frmCountDown::startSequence(
            &mainWindow, CountDownServices{addin, platform, [&] { ++programEnds; }, &notice}, 2, 3,
            false);
        QCOMPARE(watcher.notices.size(), 1);
        QCOMPARE(watcher.notices.first().text, QStringLiteral("終了します。"));
        QVERIFY2(!held.isEmpty(), "the notice never tried the bus");
        // A connection made on this thread would have held the count for as
        // long as the bus library waits for an answer (25 s).
        QVERIFY2(clock.elapsed() < 10000,
                 qPrintable(QStringLiteral("the count took %1 ms").arg(clock.elapsed())));
        clock.restart();
    }
    // The notice goes without waiting for the bus, which is still silent.
    QVERIFY2(clock.elapsed() < 1000,
             qPrintable(QStringLiteral("the notice took %1 ms to go").arg(clock.elapsed())));
    QCOMPARE(programEnds, 0);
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

QTEST_MAIN(tst_DesktopNoticeHungBus)
#include "tst_DesktopNoticeHungBus.moc"
