// Runs under tests/support/with-fake-logind only: the countdown sends its
// request to the fake logind on a private bus.

#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "platform/LogindExitPlatform.h"

#include "FakeLogind.h"
#include "NoticeWatcher.h"

#include <QTest>

class tst_frmCountDownLogind : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void modalCountdownEndsInAnAcceptedPowerOff();
    void modalCountdownToARestartByForce();
    void blockLockRefusesAndTheProgramGoesOn();

private:
    CountDownServices services() {
        return CountDownServices{addin, platform, [this] { ++programEnds; }};
    }

    std::unique_ptr<FakeLogind> logind;
    MessageAddin addin;
    LogindExitPlatform platform;
    int programEnds = 0;
    QWidget mainWindow;
};

void tst_frmCountDownLogind::initTestCase() {
    logind = std::make_unique<FakeLogind>(); // aborts unless the system bus is the fake one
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
    QCOMPARE(notice.text, QStringLiteral("終了できませんでした\n\"Backup\" (PID 123456) blocks "
                                         "shutdown: Nightly backup running"));
}

QTEST_MAIN(tst_frmCountDownLogind)
#include "tst_frmCountDownLogind.moc"
