// Runs under tests/support/with-fake-logind only: the countdown sends its
// request to the fake logind on a private system bus, or to a fake session
// manager on a private session bus.

#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "platform/DesktopSessionExit.h"

#include "FakeLogind.h"
#include "FakeSessionManager.h"
#include "NoticeWatcher.h"
#include "PrivateBus.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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

private slots:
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
        return CountDownServices{addin, platform, [this] { ++programEnds; }};
    }

    std::unique_ptr<FakeLogind> logind;
    MessageAddin addin;
    DesktopSessionExit platform{quick()};
    int programEnds = 0;
    QWidget mainWindow;
};

void tst_frmCountDownLogind::initTestCase() {
    logind = std::make_unique<FakeLogind>(); // aborts unless the system bus is the fake one
    PrivateBus::sessionBus();
}

void tst_frmCountDownLogind::init() {
    logind->reset();
    programEnds = 0;
}

void tst_frmCountDownLogind::modalCountdownEndsInAnAcceptedPowerOff() {
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, 1, false);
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
    frmCountDown::startSequence(&mainWindow, services(), 1, 2, true);
    QCOMPARE(logind->callTexts(), QStringList{QStringLiteral("RebootWithFlags(0)")});
    QCOMPARE(programEnds, 1);
}

void tst_frmCountDownLogind::blockLockRefusesAndTheProgramGoesOn() {
    const QDBusUnixFileDescriptor lock =
        logind->inhibit(QStringLiteral("shutdown:sleep"), QStringLiteral("Backup"),
                        QStringLiteral("Nightly backup running"), QStringLiteral("block"));
    logind->clearCalls();
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, 1, false);
    QCOMPARE(logind->callTexts(), QStringList{QStringLiteral("ListInhibitors()")});
    QCOMPARE(programEnds, 0);
    QCOMPARE(watcher.notices.size(), 1);
    const NoticeWatcher::Notice &notice = watcher.notices.first();
    QCOMPARE(notice.title, QStringLiteral("Zelk"));
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QCOMPARE(notice.text, QStringLiteral("終了できませんでした\nsystemd-logind: \"Backup\" (PID "
                                         "123456) blocks shutdown: Nightly backup running"));
}

// After the manager accepted, the program does not end by itself: the
// manager closes it (closeOnRequest in the program).
void tst_frmCountDownLogind::sessionManagerIsAskedAndTheProgramWaitsToBeClosed() {
    FakeSessionManager manager(QStringLiteral("org.gnome.SessionManager"),
                               QStringLiteral("/org/gnome/SessionManager"),
                               QStringLiteral("org.gnome.SessionManager"));
    manager.addMethod(QStringLiteral("Shutdown"), QString());
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(1, 1, false);
    dialog.show();
    QTRY_COMPARE(manager.callTexts(), QStringList{QStringLiteral("Shutdown()")});
    QTest::qWait(200);
    QVERIFY(dialog.isVisible());
    QCOMPARE(programEnds, 0);
    QVERIFY(logind->callTexts().isEmpty());
    dialog.done(QDialog::Rejected); // as closeOnRequest does
}

void tst_frmCountDownLogind::cancelledLogoutLeavesTheProgramRunning() {
    FakeSessionManager manager(QStringLiteral("org.kde.Shutdown"), QStringLiteral("/Shutdown"),
                               QStringLiteral("org.kde.Shutdown"));
    manager.addMethod(QStringLiteral("logoutAndReboot"), QString());
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, 2, false);
    QCOMPARE(manager.callTexts(), QStringList{QStringLiteral("logoutAndReboot()")});
    QCOMPARE(programEnds, 0);
    QCOMPARE(watcher.notices.size(), 1);
    QVERIFY2(watcher.notices.first().text.startsWith(
                 QStringLiteral("終了できませんでした\nthe KDE Plasma session manager: it "
                                "accepted the request, but the session still runs")),
             qPrintable(watcher.notices.first().text));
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
    dialog.doCountDown(1, 1, true);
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
    QVERIFY2(watcher.notices.first().text.startsWith(
                 QStringLiteral("終了の要求に応答がありませんでした\nsystemd-logind: ")),
             qPrintable(watcher.notices.first().text));
    QVERIFY(watcher.notices.first().text.endsWith(
        QStringLiteral("the system may still carry out the request")));
    QTest::qWait(1600); // the fake's sleep ends before the next test
}

QTEST_MAIN(tst_frmCountDownLogind)
#include "tst_frmCountDownLogind.moc"
