// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the countdown tells of
// itself through a fake notification service on the private session bus and
// sends its exit requests to the fake logind.

#include "core/ExitWay.h"
#include "platform/files/LocalFileStore.h"
#include "ui/frmCountDown.h"

#include "addin/MessageAddin.h"
#include "core/ExitReservationMonitor.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/desktop/FreedesktopNotice.h"
#include "platform/session/DesktopSessionExit.h"
#include "settings/SettingsFile.h"
#include "ui/frmMainForm.h"

#include "FakeActivitySource.h"
#include "FakeLogind.h"
#include "FakeNotifications.h"
#include "FakeSuspendClock.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"
#include "TestFiles.h"

#include <QDBusArgument>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using platform::DesktopNotice;
using platform::DesktopSessionExit;
using platform::FreedesktopNotice;

namespace {

// Finds the countdown's Cancel button by its object name; callers click the result without a null
// check.
QPushButton *cancelButton(frmCountDown *dialog) {
    return dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"));
}

// A path under the fixture folder; ZELK_TEST_FIXTURE_DIR joins the "/" literal at compile time.
QString fixture(const QString &name) {
    return QStringLiteral(ZELK_TEST_FIXTURE_DIR "/") + name;
}

} // namespace

// One fake logind and one fake notification service serve every test. The service is started
// before each test and stopped after it, so a test may stop it or change its methods without
// affecting the next.
class tst_DesktopNotice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void noticeTellsOfTheCountdown_data();
    void noticeTellsOfTheCountdown();
    void actionCancelsTheMonitorsCountdown();
    void actionAfterTheEndDoesNothing();
    void noticeIsClosedWhenTheCountRunsOut_data();
    void noticeIsClosedWhenTheCountRunsOut();
    void noticeCountsDownInPlace();
    void withoutTheServiceTheCountGoesOn();
    void aSilentServiceHoldsNothingUp();

private:
    // Countdown services with the given messages and notice, the real session exit and an end of
    // program that is only counted; the remaining fields keep their defaults.
    CountDownServices services(MessageAddin &addin, DesktopNotice &notice) {
        return CountDownServices{addin, platform, [this] { ++programEnds; }, &notice};
    }

    // Made once in initTestCase and kept for the whole run.
    std::unique_ptr<FakeLogind> logind;
    std::unique_ptr<FakeNotifications> notifications;
    // The real session exit; its requests reach the fake logind, whose recorded calls the tests
    // compare.
    DesktopSessionExit platform;
    int programEnds = 0;
    // Parent of every countdown that startSequence opens.
    QWidget mainWindow;
};

void tst_DesktopNotice::initTestCase() {
    // Each aborts the program unless its bus is the private one.
    logind = std::make_unique<FakeLogind>();
    notifications = std::make_unique<FakeNotifications>();
}

void tst_DesktopNotice::init() {
    // Clears the recorded logind calls, so callTexts lists only the current test's requests.
    logind->reset();
    notifications->start();
    programEnds = 0;
}

void tst_DesktopNotice::cleanup() {
    notifications->stop();
}

// An empty folder means the built-in messages, a folder starting with "examples" the English
// example, and any other folder a fixture.
void tst_DesktopNotice::noticeTellsOfTheCountdown_data() {
    QTest::addColumn<QString>("addinFolder");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("actionLabel");
    QTest::newRow("built-in texts")
        << QString() << QStringLiteral("あと30秒でWindowsを終了します") << QStringLiteral("中止");
    QTest::newRow("English add-in")
        << QStringLiteral("examples/english") << QStringLiteral("In 30 s: shut down")
        << QStringLiteral("Cancel");
    // The service reads markup in the text, so the text comes escaped; the
    // action's label is plain text and comes as written.
    QTest::newRow("markup in the add-in")
        << QStringLiteral("ui/markup")
        << QStringLiteral("&lt;b&gt;C2&lt;/b&gt; a&amp;b &amp;&amp; &lt;img src=x&gt; [*] 30 "
                          "&lt;b&gt;C3&lt;/b&gt; a&amp;b &amp;&amp; &lt;img src=x&gt; [*] "
                          "&lt;b&gt;C7&lt;/b&gt; a&amp;b &amp;&amp; &lt;img src=x&gt; [*] "
                          "&lt;b&gt;C4&lt;/b&gt; a&amp;b &amp;&amp; &lt;img src=x&gt; [*]")
        << QStringLiteral("<b>C5</b> a&b && <img src=x> [*]");
}

// One critical notice that never expires, with the countdown's sentence and
// an action labelled as the Cancel button; closed again after Cancel.
void tst_DesktopNotice::noticeTellsOfTheCountdown() {
    QFETCH(QString, addinFolder);
    QFETCH(QString, text);
    QFETCH(QString, actionLabel);
    platform::LocalFileStore files;
    MessageAddin addin(files);
    if (!addinFolder.isEmpty()) {
        // Only the prefix is checked, so any folder starting with "examples" loads the English
        // example.
        const QString folder = addinFolder.startsWith(QLatin1String("examples"))
                                   ? QStringLiteral(ZELK_EXAMPLES_DIR "/english")
                                   : fixture(addinFolder);
        addin.InitMessages(QString(folder + QLatin1Char('/')));
        QVERIFY(addin.msgFileLoaded());
    }
    FreedesktopNotice notice;
    QVariantList shown;
    // Runs inside the countdown's own event loop. It waits for the Notify call before clicking
    // Cancel, so the notice's arguments are captured while the countdown is still open.
    onModal<frmCountDown>([&](frmCountDown *dialog) {
        shown = notifications->waitForCall(QStringLiteral("Notify"));
        cancelButton(dialog)->click();
    });
    // Answers the message box that follows Cancel; exactly one is expected.
    NoticeWatcher watcher;
    // Returns only once the countdown and its message box are over, so the checks below see the
    // final state.
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 30,
                                ExitWay::fromHowToExit(1, false));

    // The Notify arguments follow the notification spec: app name, replaces_id, icon, summary,
    // body, actions, hints and expiry. A replaces_id of 0 asks for a new notice. The actions are a
    // key and its label, urgency 2 must arrive as a byte, and an expiry of 0 means it never
    // expires.
    QCOMPARE(shown.size(), 8);
    QCOMPARE(shown.at(0).toString(), QStringLiteral("Zelk"));
    QCOMPARE(shown.at(1).toUInt(), 0U);
    QCOMPARE(shown.at(3).toString(), QStringLiteral("Zelk"));
    QCOMPARE(shown.at(4).toString(), text);
    QCOMPARE(shown.at(5).toStringList(), QStringList({QStringLiteral("cancel"), actionLabel}));
    const QVariantMap hints = qdbus_cast<QVariantMap>(shown.at(6));
    QCOMPARE(hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(hints.value(QStringLiteral("urgency")).toInt(), 2);
    QCOMPARE(shown.at(7).toInt(), 0);
    // The notice is withdrawn after Cancel; 1 is the id that later Notify calls pass as
    // replaces_id.
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(programEnds, 0);
}

// The countdown the monitor opened is cancelled from the notice as by its
// button: the cancel notice, the reservation disarmed, no exit request.
void tst_DesktopNotice::actionCancelsTheMonitorsCountdown() {
    // Intervals of 0.05 s let the monitor reach its countdown quickly. A 60 s countdown leaves
    // time to cancel, and HowToExit=1 means any exit request would show up in the logind calls.
    QTemporaryDir folder;
    TestFiles::write(
        folder.filePath(QStringLiteral("zelk.ini")),
        "[Option]\nIntervalSec=0.05\nStartExitSec=0.05\nCountDownSec=60\nHowToExit=1\n");
    Options options;
    FakeActivitySource usage;
    // A processor reading of 0, so the monitor goes on to open its countdown.
    usage.usage = 0;
    platform::LocalFileStore files;
    SettingsFile settings(files);
    MessageAddin addin(files);
    FreedesktopNotice notice;
    FakeSuspendClock awake;
    MainFormServices mainServices{
        options, awake, settings, addin, files, platform, [this] { ++programEnds; }, folder.path()};
    mainServices.desktopNotice = &notice;
    Reservation reservation(options, usage, awake);
    frmMainForm window(mainServices, reservation);
    auto *reserve = window.findChild<QPushButton *>(QStringLiteral("cmdStartExitRsv"));

    bool countdownWasOpen = false;
    // invokeAction fires the cancel action of notice 1, as a click on the desktop notice would.
    onModal<frmCountDown>([&](frmCountDown *) {
        const QVariantList shown = notifications->waitForCall(QStringLiteral("Notify"));
        countdownWasOpen = !shown.isEmpty();
        notifications->invokeAction(1, QStringLiteral("cancel"));
    });
    NoticeWatcher watcher;
    reserve->click();
    // The generous timeout covers the monitor's delay before the countdown plus the cancel message
    // box.
    QTRY_COMPARE_WITH_TIMEOUT(watcher.notices.size(), 1, 15000);
    // Waits until no modal widget is left, so the checks below see the state after the countdown
    // closed.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(countdownWasOpen);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("中止しました"));
    QCOMPARE(reserve->text(), QStringLiteral("予約開始待"));
    QVERIFY(!reservation.monitor().exitReserved());
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
    // An empty list means no exit request at all, not even the inhibitor query that comes before a
    // shutdown.
    QCOMPARE(logind->callTexts(), QStringList());
    QCOMPARE(programEnds, 0);
}

// Picked while the notice of the ended count is open, the action starts no
// second cancel.
void tst_DesktopNotice::actionAfterTheEndDoesNothing() {
    // A one-second count in test mode. The watcher keeps the end message open for 1000 ms, and
    // while it is open the action is fired and given 300 ms to have any effect.
    platform::LocalFileStore files;
    MessageAddin addin(files);
    FreedesktopNotice notice;
    NoticeWatcher watcher(1000);
    watcher.whileOpen = [&] {
        notifications->invokeAction(1, QStringLiteral("cancel"));
        QTest::qWait(300);
    };
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 1,
                                ExitWay::fromHowToExit(3, false));
    // Gives a late cancel message box time to appear before the boxes are counted; only the end
    // message may be there.
    QTest::qWait(300);
    QCOMPARE(watcher.notices.size(), 1);
    QCOMPARE(watcher.notices.first().text, QStringLiteral("終了します。"));
}

// Test mode sends nothing to logind and ends nothing. A shutdown first lists the inhibitors, then
// asks for PowerOffWithFlags(1), and ends the program once.
void tst_DesktopNotice::noticeIsClosedWhenTheCountRunsOut_data() {
    QTest::addColumn<double>("how");
    QTest::addColumn<QStringList>("logindCalls");
    QTest::addColumn<int>("ends");
    QTest::newRow("test mode") << 3.0 << QStringList() << 0;
    QTest::newRow("accepted shutdown")
        << 1.0
        << QStringList({QStringLiteral("ListInhibitors()"), QStringLiteral("PowerOffWithFlags(1)")})
        << 1;
}

void tst_DesktopNotice::noticeIsClosedWhenTheCountRunsOut() {
    QFETCH(double, how);
    QFETCH(QStringList, logindCalls);
    QFETCH(int, ends);
    platform::LocalFileStore files;
    MessageAddin addin(files);
    FreedesktopNotice notice;
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 2,
                                ExitWay::fromHowToExit(how, false));
    // The notice is withdrawn in both modes once the count reaches zero.
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
    QCOMPARE(logind->callTexts(), logindCalls);
    QCOMPARE(programEnds, ends);
}

// Each tick replaces the notice's text in place: the same notice (its id as
// replaces_id), the same action, the text true at every moment.
void tst_DesktopNotice::noticeCountsDownInPlace() {
    // A three-second count in test mode makes three Notify calls, for 3, 2 and 1 seconds.
    platform::LocalFileStore files;
    MessageAddin addin(files);
    FreedesktopNotice notice;
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 3,
                                ExitWay::fromHowToExit(3, false));
    QCOMPARE(notifications->waitForCall(QStringLiteral("CloseNotification")).value(0).toUInt(), 1U);
    QStringList texts;
    QList<uint> replaced;
    for (const QVariantList &call : notifications->notifyCalls()) {
        texts << call.at(4).toString();
        replaced << call.at(1).toUInt();
        QCOMPARE(call.at(5).toStringList(),
                 QStringList({QStringLiteral("cancel"), QStringLiteral("中止")}));
    }
    QCOMPARE(texts, QStringList({QStringLiteral("あと3秒で終了するふりします"),
                                 QStringLiteral("あと2秒で終了するふりします"),
                                 QStringLiteral("あと1秒で終了するふりします")}));
    // The first call asks for a new notice (0), and the later ones replace notice 1, so one notice
    // is updated rather than three stacked.
    QCOMPARE(replaced, QList<uint>({0, 1, 1}));
}

// No service on the bus: the count runs as it would without notices.
void tst_DesktopNotice::withoutTheServiceTheCountGoesOn() {
    // Stopped before the count starts, so no notification service is on the bus; cleanup stops it
    // again harmlessly.
    notifications->stop();
    platform::LocalFileStore files;
    MessageAddin addin(files);
    FreedesktopNotice notice;
    QStringList counts;
    // Reads the count at once (2), then waits until it shows 1, which proves the ticks go on
    // without a service.
    onModal<frmCountDown>([&](frmCountDown *dialog) {
        auto *count = dialog->findChild<QLabel *>(QStringLiteral("lblCountTime"));
        counts << count->text();
        QTRY_COMPARE(count->text(), QStringLiteral("1"));
        counts << count->text();
    });
    NoticeWatcher watcher;
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 2,
                                ExitWay::fromHowToExit(3, false));
    QCOMPARE(counts, QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    QCOMPARE(watcher.notices.size(), 1);
    // The end message shows the count ran all the way out.
    QCOMPARE(watcher.notices.first().text, QStringLiteral("終了します。"));
}

// A service that does not answer: the count runs on and ends while the
// service still keeps its answer back.
void tst_DesktopNotice::aSilentServiceHoldsNothingUp() {
    constexpr int silenceMs = 6000;
    // Replaces Notify, same argument signature and a uint result, with one that sleeps silenceMs /
    // 1000 seconds before answering 7.
    notifications->replaceMethod(QStringLiteral("Notify"), QStringLiteral("susssasa{sv}i"),
                                 QStringLiteral("u"),
                                 QStringLiteral("time.sleep(%1)\nret = 7").arg(silenceMs / 1000));
    platform::LocalFileStore files;
    MessageAddin addin(files);
    FreedesktopNotice notice;
    NoticeWatcher watcher;
    QElapsedTimer clock;
    clock.start();
    frmCountDown::startSequence(&mainWindow, services(addin, notice), 1,
                                ExitWay::fromHowToExit(3, false));
    QCOMPARE(watcher.notices.size(), 1);
    // The one-second count must end at least a second before the reply would come, so nothing
    // waited on Notify.
    QVERIFY2(clock.elapsed() < silenceMs - 1000,
             qPrintable(QStringLiteral("the count took %1 ms").arg(clock.elapsed())));
}

// The .moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_DesktopNotice)
#include "tst_DesktopNotice.moc"
