// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ExitWay.h"
#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "platform/desktop/DesktopNotice.h"
#include "platform/log/DiagnosticsOutput.h"
#include "ui/Twips.h"

#include "CountDownFixture.h"
#include "FixedDialogCheck.h"
#include "NoticeWatcher.h"
#include "TestFiles.h"

#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <chrono>
#include <cmath>
#include <limits>
#include <unistd.h>

using platform::DesktopNotice;
using platform::ExitOutcome;

using Notice = NoticeWatcher::Notice;

using namespace Qt::StringLiterals;

namespace {

// Japanese captions the tests expect in lblToDo for modes 1, 2 and 3. invalidModeText is the
// notice text for a mode that is not accepted at zero.
const QString shutdownText = QStringLiteral("Windowsを終了");
const QString rebootText = QStringLiteral("再起動");
const QString pretendText = QStringLiteral("終了するふり");
const QString invalidModeText = QStringLiteral("終了方法内部パラメタが不正");

// Captures what the code under test writes to standard error.
class StderrCapture {
public:
    // stderr is flushed before fd 2 is redirected, so earlier buffered output does not land in the
    // capture. dup keeps the original descriptor so restore can put it back.
    StderrCapture() {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    // Restores stderr first, so pending output is flushed into the file and later writes go back
    // to the terminal. It then reads from the start. A second call finds the file unchanged and
    // returns the same text.
    QString text() {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    // Guarded by m_saved so the destructor does nothing after text() has already restored. Without
    // that guard, dup2 and close would run on -1.
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

} // namespace

// The members used below without a declaration, such as services(), mainWindow, platform and
// programEnds, come from CountDownFixture.
class tst_frmCountDown : public QObject, private CountDownFixture {
    Q_OBJECT

private Q_SLOTS:
    // Failures reach standard error the way the program prints them, not
    // QTest's log.
    void initTestCase() { platform::DiagnosticsOutput::install(); }
    void init();
    // QTRY_VERIFY waits for any notice or dialog a test left modal to close. If one stays open,
    // the failure is reported on that test rather than the next one.
    void cleanup();

    void loadLaysOutTheWindowInTwips();
    void loadUsesJapaneseFontsForTheCount();
    void loadTakesTheMainWindowsIconAndCentres();
    void loadHasAFixedFrameWithoutButtons();
    void doCountDownShowsTheCountAndActionText_data();
    void doCountDownShowsTheCountAndActionText();
    void ticksCountDownToTheExit_data();
    void ticksCountDownToTheExit();
    void outcomeAtZero_data();
    void outcomeAtZero();
    void cancelWithOneSecondLeftStopsForGood();
    void unsuccessfulRequestIsShownAndTheProgramGoesOn_data();
    void unsuccessfulRequestIsShownAndTheProgramGoesOn();
    void resumeCallsTheCountdownOff_data();
    void resumeCallsTheCountdownOff();
    void resumeWhileTheRequestIsPendingDropsIt();
    void acceptedBySessionManagerHandsTheRequestOn();
    void cancelIsRecordedWithWhatPressedIt_data();
    void cancelIsRecordedWithWhatPressedIt();
    void escapeAndCloseRequestsDoNotCloseIt();
    void messageAddinRecaptionsTheDialog();
    void startSequenceRunsModallyToTheExit();
    void startSequenceRestoresAMinimizedMainWindow();

private:
    // Calls the cdTimer_Timer slot by name through the meta-object, as a timer timeout would, so a
    // count needs no real seconds. A failed QVERIFY here only returns from tick.
    void tick(frmCountDown &dialog) {
        QVERIFY(QMetaObject::invokeMethod(&dialog, "cdTimer_Timer"));
    }
    static QString textOf(const QWidget &dialog, const char *name) {
        return dialog.findChild<QLabel *>(QLatin1String(name))->text();
    }
    static QTimer *timerOf(const QWidget &dialog) {
        return dialog.findChild<QTimer *>(QStringLiteral("cdTimer"));
    }
};

// Runs before every test, so counts, requests and outcomes from one row do not carry into the
// next.
void tst_frmCountDown::init() {
    resetCountDown();
}

void tst_frmCountDown::cleanup() {
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// Positions are written in twips and converted through Twips for the dialog's own screen, so the
// comparison holds at any DPI. The count and action labels start empty, and the timer exists but
// has interval 0 until doCountDown.
void tst_frmCountDown::loadLaysOutTheWindowInTwips() {
    frmCountDown dialog(services(), &mainWindow);
    const QScreen *screen = mainWindow.screen();
    QCOMPARE(dialog.size(), Twips::size(7080, 780, screen));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("カウントダウン"));

    struct Control {
        const char *name;
        QRect twips;
        QString text;
    };
    const QList<Control> controls = {
        {"lblCaptions0", QRect(120, 300, 495, 255), QStringLiteral("あと")},
        {"lblCountTime", QRect(720, 120, 855, 495), QString()},
        {"lblCaptions1", QRect(1680, 300, 375, 255), QStringLiteral("秒で")},
        {"lblToDo", QRect(2160, 180, 2535, 435), QString()},
        {"lblCaptions2", QRect(4800, 300, 735, 255), QStringLiteral("します")},
        {"btnCancel", QRect(5640, 180, 1215, 435), QStringLiteral("中止")},
    };
    for (const Control &control : controls) {
        const QWidget *widget = dialog.findChild<QWidget *>(QLatin1String(control.name));
        QVERIFY2(widget, control.name);
        const QRect &t = control.twips;
        QCOMPARE(widget->geometry(), Twips::rect(t.x(), t.y(), t.width(), t.height(), screen));
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            QCOMPARE(label->text(), control.text);
            QCOMPARE(label->textFormat(), Qt::PlainText);
        } else {
            QCOMPARE(qobject_cast<const QPushButton *>(widget)->text(), control.text);
        }
    }
    // Masks off the vertical bits so only the horizontal alignment is compared.
    const auto alignment = [&](const char *name) {
        return dialog.findChild<QLabel *>(QLatin1String(name))->alignment() &
               Qt::AlignHorizontal_Mask;
    };
    QCOMPARE(alignment("lblCaptions0"), Qt::AlignRight);
    QCOMPARE(alignment("lblCountTime"), Qt::AlignHCenter);
    QCOMPARE(alignment("lblToDo"), Qt::AlignHCenter);
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("lblCountTime"))->frameShape() !=
            QFrame::NoFrame);
    const QTimer *timer = timerOf(dialog);
    QVERIFY(timer);
    QVERIFY(!timer->isActive());
    QCOMPARE(timer->interval(), 0);
}

// The font asks first for the Japanese family name. QFontInfo reports what was actually resolved,
// which must be one of the four listed families, so one of them must be installed.
void tst_frmCountDown::loadUsesJapaneseFontsForTheCount() {
    frmCountDown dialog(services(), &mainWindow);
    const QStringList japanese = {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                                  QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")};
    const QFont countFont = dialog.findChild<QLabel *>(QStringLiteral("lblCountTime"))->font();
    const QFont toDoFont = dialog.findChild<QLabel *>(QStringLiteral("lblToDo"))->font();
    QCOMPARE(countFont.families().value(0), QStringLiteral("ＭＳ Ｐゴシック"));
    QCOMPARE(countFont.pointSizeF(), 20.25);
    QCOMPARE(toDoFont.pointSizeF(), 15.75);
    QVERIFY2(japanese.contains(QFontInfo(countFont).family()),
             qPrintable(QFontInfo(countFont).family()));
    QVERIFY2(japanese.contains(QFontInfo(toDoFont).family()),
             qPrintable(QFontInfo(toDoFont).family()));
}

// The dialog must take the main window's icon at construction. It is centred on the whole screen,
// not on the main window.
void tst_frmCountDown::loadTakesTheMainWindowsIconAndCentres() {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::magenta);
    mainWindow.setWindowIcon(QIcon(pixmap));
    frmCountDown dialog(services(), &mainWindow);
    QCOMPARE(dialog.windowIcon().pixmap(32, 32).toImage(), pixmap.toImage());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // With a window manager the frame is known a moment after the window
    // shows, and the window is centred again with it.
    const QRect screen = mainWindow.screen()->geometry();
    const auto whole = [&] { return dialog.frameGeometry(); };
    // QTRY_COMPARE re-evaluates whole() until it matches. For example, a 1920-pixel-wide screen
    // and a 500-pixel frame give a left edge of 710.
    QTRY_COMPARE(whole().left(), screen.left() + (screen.width() - whole().width()) / 2);
    QTRY_COMPARE(whole().top(), screen.top() + (screen.height() - whole().height()) / 2);
    // The icon is cleared because mainWindow is shared with later tests.
    mainWindow.setWindowIcon(QIcon());
}

void tst_frmCountDown::loadHasAFixedFrameWithoutButtons() {
    frmCountDown dialog(services(), &mainWindow);
    QCOMPARE(dialog.parentWidget(), &mainWindow); // transient: no taskbar entry
    // As in the about dialog, the currentTestFailed check stops this test after a failure inside
    // verifyFixedDialog.
    verifyFixedDialog(dialog);
    QVERIFY(!QTest::currentTestFailed());
}

// The caption follows the whole part of the mode, so 2.5 shows the reboot text and 1.4 the
// shutdown text. Yet outcomeAtZero expects those same values to be refused at zero. Modes 0, 6, 7,
// -3 and NaN leave the action blank. The count shows the value as given, including fractions and
// negatives.
void tst_frmCountDown::doCountDownShowsTheCountAndActionText_data() {
    QTest::addColumn<double>("val");
    QTest::addColumn<double>("how");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("action");
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("10 s shut down") << 10.0 << 1.0 << "10" << shutdownText;
    QTest::newRow("2.5 s mode 2.5") << 2.5 << 2.5 << "2.5" << rebootText;
    QTest::newRow("1 s mode 1.4") << 1.0 << 1.4 << "1" << shutdownText;
    QTest::newRow("0 s mode 0") << 0.0 << 0.0 << "0" << QString();
    QTest::newRow("-1 s pretend") << -1.0 << 3.0 << "-1" << pretendText;
    QTest::newRow("suspend") << 1.0 << 4.0 << "1" << u"スリープ"_s;
    QTest::newRow("hibernate") << 1.0 << 5.0 << "1" << u"休止状態に"_s;
    QTest::newRow("mode 6") << 1.0 << 6.0 << "1" << QString();
    QTest::newRow("mode 7") << 1.0 << 7.0 << "1" << QString();
    QTest::newRow("mode -3") << 1.0 << -3.0 << "1" << QString();
    QTest::newRow("mode NaN") << 1.0 << notANumber << "1" << QString();
}

void tst_frmCountDown::doCountDownShowsTheCountAndActionText() {
    QFETCH(double, val);
    QFETCH(double, how);
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(val, ExitWay::fromHowToExit(how, false));
    QTEST(textOf(dialog, "lblCountTime"), "count");
    QTEST(textOf(dialog, "lblToDo"), "action");
    QVERIFY(timerOf(dialog)->isActive());
    QCOMPARE(timerOf(dialog)->interval(), 1000);
}

// Each tick subtracts one, and the count ends on the first tick that leaves it at zero or below.
// For 2.5 that gives 1.5 and 0.5, which go on, then -0.5, which ends it. A start of 0 or -1 ends
// on its first tick.
void tst_frmCountDown::ticksCountDownToTheExit_data() {
    QTest::addColumn<double>("val");
    QTest::addColumn<QStringList>("shown"); // after each tick; the last one ends the count
    QTest::newRow("1") << 1.0 << QStringList{u"0"_s};
    QTest::newRow("0") << 0.0 << QStringList{u"-1"_s};
    QTest::newRow("-1") << -1.0 << QStringList{u"-2"_s};
    QTest::newRow("2.5") << 2.5 << QStringList{u"1.5"_s, u"0.5"_s, u"-0.5"_s};
}

void tst_frmCountDown::ticksCountDownToTheExit() {
    QFETCH(double, val);
    QFETCH(QStringList, shown);
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(val, ExitWay::fromHowToExit(1, false));
    dialog.show();
    for (const QString &count : shown) {
        QCOMPARE(programEnds, 0);
        tick(dialog);
        QCOMPARE(textOf(dialog, "lblCountTime"), count);
    }
    // The program end arrives after the tick returns, hence QTRY. Once ended, the timer is stopped
    // and its interval reset to 0.
    QTRY_COMPARE(programEnds, 1);
    QCOMPARE(platform.requestTexts(), QStringList{u"power off"_s});
    QVERIFY(!timerOf(dialog)->isActive());
    QCOMPARE(timerOf(dialog)->interval(), 0);
}

// Modes 1 and 2 send a request, marked "forced" when force is set, and end the program once. Mode
// 3 sends nothing and shows the notice with its own title. Modes 4 and 5 send a request but the
// program runs on. Modes 0, 6 and fractions only show the invalid-mode notice.
void tst_frmCountDown::outcomeAtZero_data() {
    QTest::addColumn<double>("how");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<int>("programEnds");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("title");
    using Flags = QStringList;
    QTest::newRow("0") << 0.0 << false << Flags{} << 0 << invalidModeText << "Zelk";
    QTest::newRow("1") << 1.0 << false << Flags{u"power off"_s} << 1 << QString() << QString();
    QTest::newRow("1 forced") << 1.0 << true << Flags{u"power off forced"_s} << 1 << QString()
                              << QString();
    QTest::newRow("2") << 2.0 << false << Flags{u"reboot"_s} << 1 << QString() << QString();
    QTest::newRow("2 forced") << 2.0 << true << Flags{u"reboot forced"_s} << 1 << QString()
                              << QString();
    QTest::newRow("3") << 3.0 << false << Flags{} << 0 << "終了します。"
                       << "終了テスト";
    QTest::newRow("3 forced") << 3.0 << true << Flags{} << 0 << "終了します。"
                              << "終了テスト";
    // A sleep ends nothing: the program runs on, without a notice.
    QTest::newRow("4") << 4.0 << false << Flags{u"suspend"_s} << 0 << QString() << QString();
    QTest::newRow("5 forced") << 5.0 << true << Flags{u"hibernate forced"_s} << 0 << QString()
                              << QString();
    QTest::newRow("6") << 6.0 << false << Flags{} << 0 << invalidModeText << "Zelk";
    QTest::newRow("1.4") << 1.4 << false << Flags{} << 0 << invalidModeText << "Zelk";
    QTest::newRow("2.5") << 2.5 << false << Flags{} << 0 << invalidModeText << "Zelk";
}

void tst_frmCountDown::outcomeAtZero() {
    QFETCH(double, how);
    QFETCH(bool, force);
    QFETCH(QString, notice);
    QFETCH(QString, title);
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    // Every row must finish the dialog exactly once, whatever the outcome.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.doCountDown(1, ExitWay::fromHowToExit(how, force));
    dialog.show();
    tick(dialog);
    QTRY_COMPARE(finished.size(), 1);
    QTEST(platform.requestTexts(), "requests");
    QTEST(programEnds, "programEnds");
    if (notice.isEmpty()) {
        QVERIFY(watcher.notices.isEmpty());
    } else {
        QCOMPARE(watcher.notices.size(), 1);
        const Notice &shown = watcher.notices.first();
        QCOMPARE(shown.text, notice);
        QCOMPARE(shown.title, title);
        QCOMPARE(shown.icon, QMessageBox::NoIcon);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog.isVisible());
}

// The notice stays open 2500 ms, longer than two ticks. The later 1200 ms wait proves the stopped
// timer sends no request and leaves the count at 1.
void tst_frmCountDown::cancelWithOneSecondLeftStopsForGood() {
    NoticeWatcher watcher(2500); // the notice stays open longer than two ticks
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(2, ExitWay::fromHowToExit(1, true));
    dialog.show();
    tick(dialog);
    QCOMPARE(textOf(dialog, "lblCountTime"), QStringLiteral("1"));
    bool timerStoppedWhileOpen = false;
    // whileOpen runs while the notice is on screen, so it sees the timer's state before the dialog
    // closes.
    watcher.whileOpen = [&] { timerStoppedWhileOpen = !timerOf(dialog)->isActive(); };

    // The click returns only after the notice is closed, so the checks below see it already
    // recorded.
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);

    QCOMPARE(watcher.notices.size(), 1);
    const Notice &notice = watcher.notices.first();
    QCOMPARE(notice.text, QStringLiteral("中止しました"));
    QCOMPARE(notice.title, QStringLiteral("Zelk"));
    QCOMPARE(notice.icon, QMessageBox::Information);
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(notice.textFormat, Qt::PlainText);
    QVERIFY(notice.openForMs >= 2500);
    QVERIFY(timerStoppedWhileOpen);
    QCOMPARE(timerOf(dialog)->interval(), 0);
    QCOMPARE(textOf(dialog, "lblCountTime"), QStringLiteral("1"));
    QVERIFY(!dialog.isVisible());
    QTest::qWait(1200);
    QVERIFY(platform.requests.empty());
    QCOMPARE(programEnds, 0);
}

// The notice says in words what the answer means; standard error has the
// answer as the bus gave it.
void tst_frmCountDown::unsuccessfulRequestIsShownAndTheProgramGoesOn_data() {
    // reason is the raw answer text that goes to stderr. heading and explanation make up the
    // notice. blocker, when set, is put into the outcome's blocker list with PID 7 and "Copying",
    // matching the "blocked" row's explanation.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<bool>("requestSent");
    QTest::addColumn<bool>("sessionWentOn");
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("explanation");
    QTest::newRow("blocked")
        << int(ExitOutcome::Kind::Refused)
        << u"systemd-logind: \"Backup\" (PID 7) blocks shutdown: Copying"_s << QString() << false
        << false << u"Backup"_s << u"終了できませんでした"_s
        << u"次のアプリケーションが終了を止めています:\n・Backup (PID 7): Copying"_s;
    QTest::newRow("not allowed")
        << int(ExitOutcome::Kind::Refused)
        << u"systemd-logind: org.freedesktop.DBus.Error.AccessDenied: Permission denied"_s
        << u"org.freedesktop.DBus.Error.AccessDenied"_s << true << false << QString()
        << u"終了できませんでした"_s << u"このユーザーには許可されていません (systemd-logind)。"_s;
    QTest::newRow("session went on")
        << int(ExitOutcome::Kind::Refused)
        << u"the GNOME session manager: it accepted the request, but the session still runs 120 "
           "s later"_s
        << QString() << true << true << QString() << u"終了できませんでした"_s
        << u"GNOME session manager は受け付けましたが、セッションは続いています。アプリケーション"
           "が止めたか、ログアウトが取り消されました。"_s;
    QTest::newRow("no answer")
        << int(ExitOutcome::Kind::NoAnswer)
        << u"systemd-logind: no reply; the system may still carry out the request"_s << QString()
        << true << false << QString() << u"終了の要求に応答がありませんでした"_s
        << u"systemd-logind から時間内に返事がありませんでした。要求は届いているかもしれず、"
           "システムがあとで実行することがあります。"_s;
}

void tst_frmCountDown::unsuccessfulRequestIsShownAndTheProgramGoesOn() {
    QFETCH(int, kind);
    QFETCH(QString, reason);
    QFETCH(QString, errorName);
    QFETCH(bool, requestSent);
    QFETCH(bool, sessionWentOn);
    QFETCH(QString, blocker);
    QFETCH(QString, heading);
    QFETCH(QString, explanation);
    // With answerAtOnce false, the answer is held until answerPending(), so the test can check the
    // waiting state first.
    platform.answerAtOnce = false;
    platform.outcome = {ExitOutcome::Kind(kind), reason};
    platform.outcome.errorName = errorName;
    platform.outcome.requestSent = requestSent;
    platform.outcome.sessionWentOn = sessionWentOn;
    // The provider is the text before the first colon of reason, e.g. "systemd-logind".
    platform.outcome.provider = reason.section(u':', 0, 0);
    if (!blocker.isEmpty()) {
        platform.outcome.blockers = {{blocker, u"Copying"_s, 7}};
    }
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.doCountDown(1, ExitWay::fromHowToExit(2, false));
    dialog.show();
    tick(dialog);
    // Waiting for the answer: the window stays, Cancel cannot call the
    // request back.
    QCOMPARE(platform.requestTexts(), QStringList{u"reboot"_s});
    // Lets events run to show the dialog does not close on its own while waiting.
    QTest::qWait(50);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->isEnabled());
    QCOMPARE(finished.size(), 0);

    // Capture starts only now, so stderr holds just the lines written for the answer.
    StderrCapture errors;
    platform.answerPending();
    QCOMPARE(errors.text(), heading + QLatin1Char('\n') + reason + QLatin1Char('\n'));
    QCOMPARE(programEnds, 0);
    QCOMPARE(watcher.notices.size(), 1);
    const Notice &notice = watcher.notices.first();
    QCOMPARE(notice.text, heading + QLatin1Char('\n') + explanation);
    QCOMPARE(notice.title, QStringLiteral("Zelk"));
    QCOMPARE(notice.icon, QMessageBox::Warning);
    QCOMPARE(notice.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(notice.staysOnTop);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!dialog.isVisible());
}

const QString resumedNotice =
    QStringLiteral("中止しました\nスリープから復帰したため、終了を取りやめました。");

// Whichever tells first: the suspend clock, read at every second, or logind.
void tst_frmCountDown::resumeCallsTheCountdownOff_data() {
    QTest::addColumn<bool>("byClock");
    QTest::addColumn<QString>("told");
    QTest::newRow("boot-time clock") << true << u"the boot-time clock: asleep for 3600 s"_s;
    QTest::newRow("logind") << false << u"systemd-logind (PrepareForSleep)"_s;
}

// Both rows first tick 30 to 29. In the clock row, one hour is added to the suspended time and the
// next tick sees the jump and cancels before counting down, so 29 stays shown. The logind row
// emits resumed, and its text appears in parentheses in the stderr line.
void tst_frmCountDown::resumeCallsTheCountdownOff() {
    QFETCH(bool, byClock);
    QFETCH(QString, told);
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(30, ExitWay::fromHowToExit(1, true));
    dialog.show();
    tick(dialog);
    StderrCapture errors;
    if (byClock) {
        suspendClock.suspended += std::chrono::hours(1);
        tick(dialog);
    } else {
        Q_EMIT resume.resumed(told);
    }
    QTRY_COMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, resumedNotice);
    QCOMPARE(watcher.notices.first().icon, QMessageBox::Information);
    QVERIFY(watcher.notices.first().staysOnTop);
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(errors.text().contains(u"countdown cancelled: the machine resumed from sleep ("_s +
                                   told + u")"_s));
    QCOMPARE(textOf(dialog, "lblCountTime"), QStringLiteral("29"));
    QVERIFY(!timerOf(dialog)->isActive());
    // Waiting past a second proves the stopped timer sends no request.
    QTest::qWait(1200);
    QVERIFY(platform.requests.empty());
    QCOMPARE(programEnds, 0);
}

// The request is out and its answer still to come: nobody waits for it any
// more, and its answer, should it come, changes nothing.
void tst_frmCountDown::resumeWhileTheRequestIsPendingDropsIt() {
    // After the single tick, no tick() is called, so the dialog must notice the clock jump by
    // itself; QTRY_COMPARE waits for that. The notice gains a sentence because a request is
    // already out. The late answer afterwards still leaves programEnds at 0 and one request.
    platform.answerAtOnce = false;
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(1, ExitWay::fromHowToExit(1, true));
    dialog.show();
    tick(dialog);
    QCOMPARE(platform.requestTexts(), QStringList{u"power off forced"_s});
    suspendClock.suspended += std::chrono::hours(1);
    QTRY_COMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text,
             resumedNotice + u"\nすでに出した終了の要求は取り消せないため、システムが実行"
                             "することがあります。"_s);
    QTRY_VERIFY(!dialog.isVisible());
    platform.answerPending();
    QCOMPARE(programEnds, 0);
    QCOMPARE(platform.requests.size(), std::size_t(1));
}

// The session manager accepted: the countdown closes without a notice and
// hands the request on, to wait for the session to end.
void tst_frmCountDown::acceptedBySessionManagerHandsTheRequestOn() {
    // A SessionEnding outcome closes the dialog without a notice and leaves the request in
    // awaited, pending and marked session-ending, with no program end yet.
    platform.outcome = {ExitOutcome::Kind::SessionEnding, QString()};
    platform.outcome.provider = u"the GNOME session manager"_s;
    NoticeWatcher watcher;
    frmCountDown dialog(services(), &mainWindow);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.doCountDown(1, ExitWay::fromHowToExit(1, false));
    dialog.show();
    tick(dialog);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(awaited);
    QVERIFY(awaited->sessionEnding());
    QVERIFY(awaited->pending());
    QVERIFY(watcher.notices.isEmpty());
    QCOMPARE(programEnds, 0);
}

namespace {

// A desktop that shows the notice and lets the test pick its action.
class PickableNotice : public DesktopNotice {
public:
    // show keeps the action callback so the test can trigger it as a click on the desktop
    // notification would. update and withdraw do nothing.
    void show(const Content &, std::function<void()> onAction) override { action = onAction; }
    void update(const QString &) override {}
    void withdraw() override {}
    std::function<void()> action;
};

} // namespace

// Each way of cancelling must write its own line to stderr. Every row still shows one cancel
// notice.
void tst_frmCountDown::cancelIsRecordedWithWhatPressedIt_data() {
    QTest::addColumn<QString>("by");
    QTest::addColumn<QString>("line");
    QTest::newRow("mouse") << u"mouse"_s << u"countdown cancelled with the 中止 button"_s;
    QTest::newRow("key") << u"key"_s << u"countdown cancelled with a key on the 中止 button"_s;
    QTest::newRow("notification") << u"notification"_s
                                  << u"countdown cancelled from the desktop notification"_s;
}

void tst_frmCountDown::cancelIsRecordedWithWhatPressedIt() {
    QFETCH(QString, by);
    QFETCH(QString, line);
    NoticeWatcher watcher;
    PickableNotice notice;
    frmCountDown dialog(services(&notice), &mainWindow);
    dialog.doCountDown(30, ExitWay::fromHowToExit(1, true));
    dialog.callForAttention(frmCountDown::OpenedBy::Person);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"));
    StderrCapture errors;
    if (by == u"mouse"_s) {
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else if (by == u"key"_s) {
        QTest::keyClick(cancel, Qt::Key_Space);
    } else {
        // Calls the action kept by PickableNotice::show, so the dialog must have shown the desktop
        // notice by this point.
        notice.action();
    }
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(watcher.notices.size(), 1);
    QVERIFY2(errors.text().contains(line), qPrintable(errors.text()));
}

// Escape, close() and reject() all leave the dialog open and counting. With no tick, the count
// still reads 30.
void tst_frmCountDown::escapeAndCloseRequestsDoNotCloseIt() {
    frmCountDown dialog(services(), &mainWindow);
    dialog.doCountDown(30, ExitWay::fromHowToExit(1, false));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.close());
    dialog.reject();
    QVERIFY(dialog.isVisible());
    QVERIFY(timerOf(dialog)->isActive());
    QCOMPARE(textOf(dialog, "lblCountTime"), QStringLiteral("30"));
}

// The ini uses CRLF line endings. msg1 to msg5 recaption the title, labels and button, and msg6
// the cancel notice, whose title stays the program name. msg7 and msg8 replace the mode 1 and 2
// actions. Mode 3 has no entry, so its action is blank.
void tst_frmCountDown::messageAddinRecaptionsTheDialog() {
    QTemporaryDir folder;
    TestFiles::write(folder.filePath(QStringLiteral("zelkmsg.ini")),
                     "[CountDownForm]\r\nmsg1=Countdown\r\nmsg2=In\r\nmsg3=s:\r\nmsg4=.\r\n"
                     "msg5=Stop\r\nmsg6=Stopped.\r\nmsg7=shut down\r\nmsg8=restart\r\n");
    platform::LocalFileStore files;
    MessageAddin loaded(files);
    loaded.InitMessages(QString(folder.path() + QLatin1Char('/')));
    QVERIFY(loaded.msgFileLoaded());
    // Services built by hand from the loaded add-in, the fixture's platform, and a lambda that
    // counts program ends.
    const CountDownServices addinServices{loaded, platform, [this] { ++programEnds; }};

    frmCountDown dialog(addinServices, &mainWindow);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Countdown"));
    QCOMPARE(textOf(dialog, "lblCaptions0"), QStringLiteral("In"));
    QCOMPARE(textOf(dialog, "lblCaptions1"), QStringLiteral("s:"));
    QCOMPARE(textOf(dialog, "lblCaptions2"), QStringLiteral("."));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel"))->text(),
             QStringLiteral("Stop"));
    dialog.doCountDown(5, ExitWay::fromHowToExit(1, false));
    QCOMPARE(textOf(dialog, "lblToDo"), QStringLiteral("shut down"));
    dialog.doCountDown(5, ExitWay::fromHowToExit(2, false));
    QCOMPARE(textOf(dialog, "lblToDo"), QStringLiteral("restart"));
    dialog.doCountDown(5, ExitWay::fromHowToExit(3, false));
    QCOMPARE(textOf(dialog, "lblToDo"), QString());

    NoticeWatcher watcher;
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("Stopped."));
    QCOMPARE(watcher.notices.first().title, QStringLiteral("Zelk"));
    QCOMPARE(watcher.notices.first().icon, QMessageBox::Information);
}

// startSequence blocks until the exit, yet runs an event loop. So with a 1-second count it takes
// at least 900 ms while the main window's 100 ms timer fires at least 5 times.
void tst_frmCountDown::startSequenceRunsModallyToTheExit() {
    // A timer of the main window keeps ticking while the countdown runs.
    int mainWindowTicks = 0;
    QTimer monitor;
    connect(&monitor, &QTimer::timeout, [&] { ++mainWindowTicks; });
    monitor.start(100);
    QElapsedTimer elapsed;
    elapsed.start();

    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(1, false));

    QVERIFY(elapsed.elapsed() >= 900);
    QVERIFY(mainWindowTicks >= 5);
    QCOMPARE(programEnds, 1);
    QCOMPARE(platform.requestTexts(), QStringList{u"power off"_s});
}

// A minimized main window must be restored while the count runs. Forced mode 3 only shows its
// notice and sends no request. The window is hidden again for later tests.
void tst_frmCountDown::startSequenceRestoresAMinimizedMainWindow() {
    mainWindow.showMinimized();
    QVERIFY(mainWindow.isMinimized());
    NoticeWatcher watcher;
    bool restoredWhileCounting = false;
    watcher.whileOpen = [&] { restoredWhileCounting = !mainWindow.isMinimized(); };

    frmCountDown::startSequence(&mainWindow, services(), 1, ExitWay::fromHowToExit(3, true));

    QVERIFY(restoredWhileCounting);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("終了します。"));
    QVERIFY(platform.requests.empty());
    QCOMPARE(programEnds, 0);
    mainWindow.hide();
}

// Builds the application object and runs each slot, with init and cleanup around each one.
QTEST_MAIN(tst_frmCountDown)
#include "tst_frmCountDown.moc"
