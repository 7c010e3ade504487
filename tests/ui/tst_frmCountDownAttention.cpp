// How the countdown calls for attention, on the offscreen platform: on top,
// the keyboard left alone when the monitor opened it, Cancel ready for the
// keyboard, and its desktop notice (a fake here) shown, answered and withdrawn.

#include "ui/frmCountDown.h"

#include "platform/DesktopNotice.h"

#include "CountDownFixture.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

class FakeDesktopNotice : public DesktopNotice {
public:
    QList<Content> shown;
    int withdrawn = 0;
    std::function<void()> action;

    void show(const Content &content, std::function<void()> onAction) override {
        shown << content;
        action = std::move(onAction);
    }
    void withdraw() override {
        ++withdrawn;
        action = nullptr;
    }
};

} // namespace

class tst_frmCountDownAttention : public QObject, private CountDownFixture {
    Q_OBJECT

private slots:
    void init();

    void keptOnTopWithCancelReadyForTheKeyboard();
    void whoOpenedItDecidesAboutTheFocus_data();
    void whoOpenedItDecidesAboutTheFocus();
    void noticeActionCancelsAsTheButtonDoes();
    void noticeIsWithdrawnWhenTheCountRunsOut();
    void noticeGoesWithTheWindow();
    void withoutANoticeNothingIsShown();
    void restoredMainWindowTakesTheFocusAgain();

private:
    static QPushButton *cancelButton(const QWidget &dialog) {
        return dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    }
};

void tst_frmCountDownAttention::init() {
    resetCountDown();
}

void tst_frmCountDownAttention::keptOnTopWithCancelReadyForTheKeyboard() {
    frmCountDown dialog(services(), &mainWindow);
    QVERIFY(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(cancelButton(dialog)->isDefault());
    QCOMPARE(dialog.focusWidget(), cancelButton(dialog));
}

void tst_frmCountDownAttention::whoOpenedItDecidesAboutTheFocus_data() {
    QTest::addColumn<frmCountDown::OpenedBy>("openedBy");
    QTest::addColumn<bool>("leavesTheKeyboard");
    QTest::newRow("monitor") << frmCountDown::OpenedBy::Monitor << true;
    QTest::newRow("person") << frmCountDown::OpenedBy::Person << false;
}

// Left alone, the keyboard stays only until the window is on the screen:
// then the window takes the focus again for the person who comes to it.
void tst_frmCountDownAttention::whoOpenedItDecidesAboutTheFocus() {
    QFETCH(frmCountDown::OpenedBy, openedBy);
    QFETCH(bool, leavesTheKeyboard);
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(30, 1, false);
    dialog.callForAttention(openedBy);
    QCOMPARE(dialog.testAttribute(Qt::WA_ShowWithoutActivating), leavesTheKeyboard);
    QWindow *window = dialog.windowHandle();
    QVERIFY(window);
    QCOMPARE(window->flags().testFlag(Qt::WindowDoesNotAcceptFocus), leavesTheKeyboard);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_VERIFY(!window->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
}

void tst_frmCountDownAttention::noticeActionCancelsAsTheButtonDoes() {
    FakeDesktopNotice notice;
    frmCountDown dialog(services(&notice), &mainWindow);
    dialog.doCountDown(30, 2, false);
    dialog.callForAttention(frmCountDown::OpenedBy::Monitor);
    QCOMPARE(notice.shown.size(), 1);
    QCOMPARE(notice.shown.first().title, QStringLiteral("Zelk"));
    QCOMPARE(notice.shown.first().text, QStringLiteral("あと30秒で再起動します"));
    QCOMPARE(notice.shown.first().actionLabel, QStringLiteral("中止"));

    NoticeWatcher watcher;
    notice.action();
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("中止しました"));
    QVERIFY(!dialog.findChild<QTimer *>(QStringLiteral("cdTimer"))->isActive());
    QCOMPARE(notice.withdrawn, 1);
    QVERIFY(!notice.action);
    QTest::qWait(1200);
    QVERIFY(platform.requests.empty());
}

void tst_frmCountDownAttention::noticeIsWithdrawnWhenTheCountRunsOut() {
    FakeDesktopNotice notice;
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(&notice), 1, 3, false);
    QCOMPARE(notice.shown.size(), 1);
    QCOMPARE(notice.withdrawn, 1);
    QCOMPARE(watcher.notices.size(), 1);
}

// A countdown closed from outside (the program ends on request) takes its
// notice with it.
void tst_frmCountDownAttention::noticeGoesWithTheWindow() {
    FakeDesktopNotice notice;
    {
        frmCountDown dialog(services(&notice), &mainWindow);
        dialog.doCountDown(30, 1, false);
        dialog.callForAttention(frmCountDown::OpenedBy::Monitor);
        QCOMPARE(notice.withdrawn, 0);
    }
    QCOMPARE(notice.withdrawn, 1);
}

void tst_frmCountDownAttention::withoutANoticeNothingIsShown() {
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, 3, false,
                                frmCountDown::OpenedBy::Person);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(programEnds, 0);
}

// Restored for the monitor's countdown, the main window refuses the focus
// only until the countdown is on the screen (the refusal itself is seen under
// a window manager, in the end-to-end tests).
void tst_frmCountDownAttention::restoredMainWindowTakesTheFocusAgain() {
    mainWindow.showMinimized();
    QVERIFY(mainWindow.isMinimized());
    NoticeWatcher watcher;
    onModal<frmCountDown>([&](frmCountDown *dialog) {
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        cancelButton(*dialog)->click();
    });
    frmCountDown::startSequence(&mainWindow, services(), 30, 1, false);
    QVERIFY(!mainWindow.isMinimized());
    QVERIFY(!mainWindow.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(watcher.notices.size(), 1);
    mainWindow.hide();
}

QTEST_MAIN(tst_frmCountDownAttention)
#include "tst_frmCountDownAttention.moc"
