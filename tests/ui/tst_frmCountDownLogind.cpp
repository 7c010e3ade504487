// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the countdown sends its
// request to the fake logind on a private system bus, or to a fake session
// manager on a private session bus.

#include "core/ExitWay.h"
#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "exit/ExitJob.h"
#include "exit/RefusalText.h"
#include "platform/session/DesktopSessionExit.h"

#include "FakeLogind.h"
#include "FakeSessionManager.h"
#include "NoticeWatcher.h"
#include "PrivateBus.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using platform::DesktopSessionExit;

namespace {

DesktopSessionExit::Timeouts quick() {
    DesktopSessionExit::Timeouts timeouts;
    timeouts.connectMs = 2000;
    timeouts.callMs = 1500;
    timeouts.sessionEndMs = 500;
    return timeouts;
}

} // namespace

class tst_frmCountDownLogind : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void modalCountdownEndsInAnAcceptedPowerOff();
    void modalCountdownToARestartByForce();
    void blockLockRefusesAndTheProgramGoesOn();
    void sessionManagerIsAskedAndTheProgramWaitsToBeClosed();
    void cancelledLogoutLeavesTheProgramRunning();
    void windowAnswersWhileLogindDoesNot();

private:
    CountDownServices services() {
        CountDownServices services{addin, platform, [this] { ++programEnds; }};
        services.awaitSessionEnd = [this](std::unique_ptr<ExitJob> request) {
            awaited = std::move(request);
        };
        return services;
    }

    std::unique_ptr<FakeLogind> logind;
    platform::LocalFileStore files;
    MessageAddin addin{files};
    DesktopSessionExit platform{quick()};
    int programEnds = 0;
    // A request a session manager accepted, as the main window takes it over.
    std::unique_ptr<ExitJob> awaited;
    QWidget mainWindow;
};

void tst_frmCountDownLogind::initTestCase() {
    logind = std::make_unique<FakeLogind>(); // aborts unless the system bus is the fake one
    PrivateBus::sessionBus();
}

void tst_frmCountDownLogind::init() {
    logind->reset();
    programEnds = 0;
    awaited.reset();
}

void tst_frmCountDownLogind::modalCountdownEndsInAnAcceptedPowerOff() {
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(1, false));
    QCOMPARE(logind->callTexts(), QStringList({QStringLiteral("ListInhibitors()"),
                                               QStringLiteral("PowerOffWithFlags(1)")}));
    QCOMPARE(programEnds, 1);
    QVERIFY(watcher.notices.isEmpty());
}

void tst_frmCountDownLogind::modalCountdownToARestartByForce() {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown"), QStringLiteral("Backup"),
                        QStringLiteral("Copying"), QStringLiteral("block"));
    logind->clearCalls();
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(2, true));
    QCOMPARE(logind->callTexts(), QStringList{QStringLiteral("RebootWithFlags(0)")});
    QCOMPARE(programEnds, 1);
}

void tst_frmCountDownLogind::blockLockRefusesAndTheProgramGoesOn() {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown:sleep"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    logind->clearCalls();
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(1, false));
    QCOMPARE(logind->callTexts(), QStringList{QStringLiteral("ListInhibitors()")});
    QCOMPARE(programEnds, 0);
    QCOMPARE(watcher.notices.size(), 1);
    const NoticeWatcher::Notice &notice = watcher.notices.first();
    QCOMPARE(notice.title, QStringLiteral("Zelk"));
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QCOMPARE(notice.text,
             QStringLiteral("終了できませんでした\n次のアプリケーションが終了を止めています:\n"
                            "・Backup (PID 123456): Nightly backup running"));
}

// Once the manager has accepted, the countdown closes and hands the request
// on; the program does not end by itself: the manager closes it.
void tst_frmCountDownLogind::sessionManagerIsAskedAndTheProgramWaitsToBeClosed() {
    FakeSessionManager manager(QStringLiteral("org.gnome.SessionManager"),
                               QStringLiteral("/org/gnome/SessionManager"),
                               QStringLiteral("org.gnome.SessionManager"));
    manager.addMethod(QStringLiteral("Shutdown"), QString());
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(1, false));
    QCOMPARE(manager.callTexts(), QStringList{QStringLiteral("Shutdown()")});
    QVERIFY(awaited);
    QVERIFY(awaited->sessionEnding());
    QCOMPARE(awaited->lastOutcome().provider, QStringLiteral("the GNOME session manager"));
    QVERIFY(watcher.notices.isEmpty());
    QCOMPARE(programEnds, 0);
    QVERIFY(logind->callTexts().isEmpty());
}

// The session goes on after the manager accepted: the request handed on
// hears so, in words a person understands.
void tst_frmCountDownLogind::cancelledLogoutLeavesTheProgramRunning() {
    FakeSessionManager manager(QStringLiteral("org.kde.Shutdown"), QStringLiteral("/Shutdown"),
                               QStringLiteral("org.kde.Shutdown"));
    manager.addMethod(QStringLiteral("logoutAndReboot"), QString());
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(2, false));
    QCOMPARE(manager.callTexts(), QStringList{QStringLiteral("logoutAndReboot()")});
    QVERIFY(awaited);
    QTRY_VERIFY(!awaited->pending());
    QCOMPARE(programEnds, 0);
    QCOMPARE(awaited->lastOutcome().kind, platform::ExitOutcome::Kind::Refused);
    QVERIFY2(awaited->lastOutcome().reason.startsWith(
                 QStringLiteral("the KDE Plasma session manager: it accepted the request, but "
                                "the session still runs")),
             qPrintable(awaited->lastOutcome().reason));
    QVERIFY(RefusalText::explain(awaited->lastOutcome())
                .startsWith(QStringLiteral("KDE Plasma session manager は受け付けましたが、"
                                           "セッションは続いています。")));
    QVERIFY(logind->callTexts().isEmpty());
}

// While logind sits on the request the window goes on answering, and the
// request ends as "no answer". A wait on the request would hold the thread
// for the fake's whole three seconds; a busy test machine can still delay the
// event loop by a hundred milliseconds or so, so the bar sits well between
// the two. bench/input_latency measures how quickly the window really answers.
void tst_frmCountDownLogind::windowAnswersWhileLogindDoesNot() {
    constexpr qint64 longestAllowedGapMs = 1000;
    logind->replaceMethod(QStringLiteral("PowerOffWithFlags"), QStringLiteral("t"),
                          QStringLiteral("import time; time.sleep(3)"));
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.doCountDown(1, ExitWay::fromHowToExit(1, true));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A heartbeat on the event loop: any wait on the thread shows as a gap.
    QElapsedTimer sinceLast;
    qint64 slowest = 0;
    int beats = 0;
    QTimer heartbeat;
    connect(&heartbeat, &QTimer::timeout, [&] {
        slowest = std::max(slowest, sinceLast.restart());
        ++beats;
    });
    heartbeat.start(10);
    sinceLast.start();
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 10000);
    heartbeat.stop();
    qInfo("%d heartbeats while the request was pending, the longest gap %lld ms", beats,
          static_cast<long long>(slowest));
    QCOMPARE(finished.size(), 1);
    QVERIFY(slowest < longestAllowedGapMs);
    QVERIFY(beats > 50); // the request was pending for more than a second
    QCOMPARE(programEnds, 0);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text,
             QStringLiteral("終了の要求に応答がありませんでした\nsystemd-logind から時間内に返事が"
                            "ありませんでした。要求は届いているかもしれず、システムがあとで実行する"
                            "ことがあります。"));
    QTest::qWait(1600); // the fake's sleep ends before the next test
}

QTEST_MAIN(tst_frmCountDownLogind)
#include "tst_frmCountDownLogind.moc"
