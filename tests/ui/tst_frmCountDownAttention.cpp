// SPDX-License-Identifier: GPL-3.0-or-later
// How the countdown calls for attention, on the offscreen platform: on top,
// the keyboard left alone when the monitor opened it, Cancel ready for the
// keyboard, and its desktop notice (a fake here) shown, kept true as the count
// goes down, answered and withdrawn. Under the rules of native Wayland, the
// countdown that the monitor opened leaves no button ready for a stray key.

#include "core/ExitWay.h"
#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"

#include "CountDownFixture.h"
#include "FakeDesktopNotice.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QWindow>
#include <optional>

class tst_frmCountDownAttention : public QObject, private CountDownFixture {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void keptOnTopWithCancelReadyForTheKeyboard();
    void whoOpenedItDecidesAboutTheFocus_data();
    void whoOpenedItDecidesAboutTheFocus();
    void noticeActionCancelsAsTheButtonDoes();
    void noticeIsWithdrawnWhenTheCountRunsOut();
    void noticeGoesWithTheWindow();
    void withdrawnCountdownTakesItsNoticeAndShowsNone();
    void withdrawingOrCancellingFromOutsideOnceTheRequestIsOut();
    void withoutANoticeNothingIsShown();
    void restoredMainWindowTakesTheFocusAgain();
    void noticeCountsDownWithTheWindow_data();
    void noticeCountsDownWithTheWindow();
    void nativeWaylandLeavesNoButtonReady_data();
    void nativeWaylandLeavesNoButtonReady();
    void nativeWaylandCancelAfterTabbing_data();
    void nativeWaylandCancelAfterTabbing();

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
    dialog.doCountDown(30, ExitWay::fromHowToExit(1, false));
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
    dialog.doCountDown(30, ExitWay::fromHowToExit(2, false));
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
    frmCountDown::startSequence(&mainWindow, services(&notice), 1,
                                ExitWay::fromHowToExit(3, false));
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
        dialog.doCountDown(30, ExitWay::fromHowToExit(1, false));
        dialog.callForAttention(frmCountDown::OpenedBy::Monitor);
        QCOMPARE(notice.withdrawn, 0);
    }
    QCOMPARE(notice.withdrawn, 1);
}

// Withdrawn because someone is at the machine: the window and its desktop
// notice go without a message box, and nothing is requested.
void tst_frmCountDownAttention::withdrawnCountdownTakesItsNoticeAndShowsNone() {
    FakeDesktopNotice notice;
    NoticeWatcher watcher;
    bool withdrawn = false;
    onModal<frmCountDown>([&](frmCountDown *dialog) { withdrawn = dialog->withdraw(); });
    frmCountDown::startSequence(&mainWindow, services(&notice), 30,
                                ExitWay::fromHowToExit(1, true));
    QVERIFY(withdrawn);
    QCOMPARE(notice.withdrawn, 1);
    QVERIFY(watcher.notices.isEmpty());
    QVERIFY(platform.requests.empty());
}

// The request cannot be called back: the countdown stays, waiting for the
// answer, whoever asks.
void tst_frmCountDownAttention::withdrawingOrCancellingFromOutsideOnceTheRequestIsOut() {
    platform.answerAtOnce = false;
    NoticeWatcher watcher;
    std::optional<bool> withdrawn;
    std::optional<frmCountDown::StopResult> cancelled;
    QTimer whenSent;
    connect(&whenSent, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<frmCountDown *>(QApplication::activeModalWidget());
        if (dialog && !platform.requests.empty()) {
            whenSent.stop();
            withdrawn = dialog->withdraw();
            cancelled = dialog->cancelFromCommandLine();
            platform.answerPending(platform::ExitOutcome{platform::ExitOutcome::Kind::Refused,
                                                         QStringLiteral("systemd-logind: no")});
        }
    });
    whenSent.start(20);
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(1, true));
    QCOMPARE(withdrawn, std::optional(false));
    QCOMPARE(cancelled, std::optional(frmCountDown::StopResult::RequestOut));
    QCOMPARE(platform.requests.size(), std::size_t(1));
    QCOMPARE(watcher.notices.size(), 1);
}

void tst_frmCountDownAttention::withoutANoticeNothingIsShown() {
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(3, false),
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
    frmCountDown::startSequence(&mainWindow, services(), 30, ExitWay::fromHowToExit(1, false));
    QVERIFY(!mainWindow.isMinimized());
    QVERIFY(!mainWindow.windowHandle()->flags().testFlag(Qt::WindowDoesNotAcceptFocus));
    QCOMPARE(watcher.notices.size(), 1);
    mainWindow.hide();
}

void tst_frmCountDownAttention::noticeCountsDownWithTheWindow_data() {
    QTest::addColumn<bool>("englishAddin");
    QTest::addColumn<double>("how");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("shutdown") << false << 1.0
                              << QStringList{QStringLiteral("あと3秒でWindowsを終了します"),
                                             QStringLiteral("あと2秒でWindowsを終了します"),
                                             QStringLiteral("あと1秒でWindowsを終了します")};
    QTest::newRow("English restart")
        << true << 2.0
        << QStringList{QStringLiteral("In 3 s: restart"), QStringLiteral("In 2 s: restart"),
                       QStringLiteral("In 1 s: restart")};
    // The English file has a word for the test mode too.
    QTest::newRow("English test mode") << true << 3.0
                                       << QStringList{QStringLiteral("In 3 s: pretend to end"),
                                                      QStringLiteral("In 2 s: pretend to end"),
                                                      QStringLiteral("In 1 s: pretend to end")};
}

// Shown with the first text, then each tick's text, until the count runs out
// and the notice is withdrawn with it.
void tst_frmCountDownAttention::noticeCountsDownWithTheWindow() {
    QFETCH(bool, englishAddin);
    QFETCH(double, how);
    QFETCH(QStringList, texts);
    platform::LocalFileStore files;
    MessageAddin messages(files);
    if (englishAddin) {
        messages.InitMessages(QStringLiteral(ZELK_EXAMPLES_DIR "/english/"));
        QVERIFY(messages.msgFileLoaded());
    }
    FakeDesktopNotice notice;
    const CountDownServices withMessages{messages, platform, [this] { ++programEnds; }, &notice};
    QStringList windowSentences;
    onModal<frmCountDown>([&](frmCountDown *dialog) {
        windowSentences << dialog->sentence();
        QTRY_COMPARE_WITH_TIMEOUT(notice.updates.size(), 2, 5000);
    });
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, withMessages, 3, ExitWay::fromHowToExit(how, false));

    QCOMPARE(notice.shown.size(), 1);
    QCOMPARE(QStringList{notice.shown.first().text} + notice.updates, texts);
    QCOMPARE(notice.withdrawn, 1);
    // Where the window has an action, the notice says just what it says.
    if (how != 3) {
        QCOMPARE(windowSentences, QStringList{texts.first()});
    }
}

void tst_frmCountDownAttention::nativeWaylandLeavesNoButtonReady_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

// The compositor may hand the countdown the keyboard of a person typing
// elsewhere: no key they meant for their application presses Cancel.
void tst_frmCountDownAttention::nativeWaylandLeavesNoButtonReady() {
    QFETCH(int, key);
    CountDownServices native = services();
    native.windowing = WindowingRules::forPlatform(QStringLiteral("wayland"));
    frmCountDown dialog(native, &mainWindow);
    dialog.doCountDown(30, ExitWay::fromHowToExit(1, false));
    dialog.callForAttention(frmCountDown::OpenedBy::Monitor);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(!cancelButton(dialog)->isDefault());
    QVERIFY(!cancelButton(dialog)->hasFocus());

    NoticeWatcher watcher;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTest::qWait(50);
    QVERIFY(watcher.notices.isEmpty());
    QVERIFY(dialog.isVisible());
    QVERIFY(dialog.findChild<QTimer *>(QStringLiteral("cdTimer"))->isActive());
    QVERIFY(!cancelButton(dialog)->hasFocus());
}

void tst_frmCountDownAttention::nativeWaylandCancelAfterTabbing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
}

// Once the person tabs to Cancel, the keyboard presses it.
void tst_frmCountDownAttention::nativeWaylandCancelAfterTabbing() {
    QFETCH(int, key);
    CountDownServices native = services();
    native.windowing = WindowingRules::forPlatform(QStringLiteral("wayland"));
    NoticeWatcher watcher;
    onModal<frmCountDown>([&](frmCountDown *dialog) {
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(cancelButton(*dialog)->hasFocus());
        QTest::keyClick(cancelButton(*dialog), Qt::Key(key));
    });
    frmCountDown::startSequence(&mainWindow, native, 30, ExitWay::fromHowToExit(1, false));
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("中止しました"));
    QVERIFY(platform.requests.empty());
}

QTEST_MAIN(tst_frmCountDownAttention)
#include "tst_frmCountDownAttention.moc"
