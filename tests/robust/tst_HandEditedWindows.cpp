// SPDX-License-Identifier: GPL-3.0-or-later
// The windows started from a hand-edited zelk.ini with extreme values: the
// main window comes up, keeps handling input while its monitor ticks, and
// saves finite values when it closes; the countdown shows finite texts and
// ends as documented. Exit requests reach a recording platform only, and
// ending the program is only counted.
#include "FakeActivitySource.h"
#include "FakeSuspendClock.h"
#include "NoticeWatcher.h"
#include "RecordingSessionExit.h"
#include "addin/MessageAddin.h"
#include "core/ExitReservationMonitor.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Input must be handled within this; it normally takes well under a
// millisecond.
constexpr int inputBoundMs = 1000;

} // namespace

class tst_HandEditedWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void mainWindowStaysResponsive_data();
    void mainWindowStaysResponsive();
    void hugeCountdownStandsUntilCancelled();
    void hugeNegativeCountdownExitsOnTheFirstTick();
    void startsWhateverLiesBesideIt_data();
    void startsWhateverLiesBesideIt();

private:
    frmMainForm &startWith(const QByteArray &iniContent);
    frmMainForm &start();
    // Presses Tab through the event queue, as input arrives, and waits until
    // the focus has moved on to `next`.
    void tabLikeTheUser(QWidget *next);
    qint64 m_slowestInputMs = 0;
    QString countdownText() const;

    std::unique_ptr<QTemporaryDir> m_folder;
    Options m_options;
    // An idle machine, whose readings are ready at every tick, or never (a
    // /proc file that stopped answering).
    FakeActivitySource m_usage;
    FakeSuspendClock m_awake;
    platform::LocalFileStore m_files;
    SettingsFile m_settings{m_files};
    MessageAddin m_addin{m_files};
    RecordingSessionExit m_exitPlatform;
    int m_programEnds = 0;
    std::unique_ptr<Reservation> m_reservation;
    std::unique_ptr<frmMainForm> m_window;
};

void tst_HandEditedWindows::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    m_options = Options();
    m_usage.usage = 0;
    m_usage.taken = 0;
    m_usage.ticks = 0;
    m_usage.hung = false;
    m_settings = SettingsFile(m_files);
    m_addin = MessageAddin(m_files);
    m_exitPlatform = RecordingSessionExit();
    m_programEnds = 0;
    m_slowestInputMs = 0;
}

void tst_HandEditedWindows::cleanup() {
    m_window.reset();
    m_reservation.reset();
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

frmMainForm &tst_HandEditedWindows::startWith(const QByteArray &iniContent) {
    QFile file(m_folder->filePath(u"zelk.ini"_s));
    if (!file.open(QIODevice::WriteOnly) || file.write(iniContent) != iniContent.size())
        qFatal("cannot write zelk.ini");
    file.close();
    return start();
}

frmMainForm &tst_HandEditedWindows::start() {
    m_reservation = std::make_unique<Reservation>(m_options, m_usage, m_awake);
    m_window = std::make_unique<frmMainForm>(
        MainFormServices{m_options, m_awake, m_settings, m_addin, m_files, m_exitPlatform,
                         [this] { ++m_programEnds; }, QString(m_folder->path() + u'/')},
        *m_reservation);
    return *m_window;
}

void tst_HandEditedWindows::tabLikeTheUser(QWidget *next) {
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::postEvent(QApplication::focusWidget(),
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
    QCoreApplication::postEvent(QApplication::focusWidget(),
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), next, inputBoundMs);
    // QTRY only looks at the clock between its waits, and a wait held up by a
    // long tick still ends with the focus moved.
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(elapsed <= inputBoundMs, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    m_slowestInputMs = std::max(m_slowestInputMs, elapsed);
}

QString tst_HandEditedWindows::countdownText() const {
    QWidget *dialog = QApplication::activeModalWidget();
    const QLabel *label = dialog ? dialog->findChild<QLabel *>(u"lblCountTime"_s) : nullptr;
    return label ? label->text() : QStringLiteral("(no countdown)");
}

void tst_HandEditedWindows::mainWindowStaysResponsive_data() {
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<int>("timerMs");
    QTest::addColumn<bool>("hung");

    // Never more than two ticks a second.
    QTest::newRow("IntervalSec 0") << QByteArray("[Option]\nIntervalSec=0\n") << 500 << false;
    // Readings that never come.
    QTest::newRow("IntervalSec 0, readings hung")
        << QByteArray("[Option]\nIntervalSec=0\n") << 500 << true;
    QTest::newRow("IntervalSec 0.25") << QByteArray("[Option]\nIntervalSec=0.25\n") << 500 << false;
    QTest::newRow("IntervalSec -5") << QByteArray("[Option]\nIntervalSec=-5\n") << 500 << false;
    QTest::newRow("IntervalSec 1e9")
        << QByteArray("[Option]\nIntervalSec=1e9\n") << INT_MAX << false;
    QTest::newRow("IntervalSec 1e400")
        << QByteArray("[Option]\nIntervalSec=1e400\n") << INT_MAX << false;
    QTest::newRow("IntervalSec &H10")
        << QByteArray("[Option]\nIntervalSec=&H10\n") << 16000 << false;
    QTest::newRow("CountDownSec 1e308")
        << QByteArray("[Option]\nCountDownSec=1e308\n") << 3000 << false;
    QTest::newRow("CountDownSec -1e308")
        << QByteArray("[Option]\nCountDownSec=-1e308\n") << 3000 << false;
    QTest::newRow("StartExitRate -1")
        << QByteArray("[Option]\nStartExitRate=-1\n") << 3000 << false;
    QTest::newRow("HowToExit 7") << QByteArray("[Option]\nHowToExit=7\n") << 3000 << false;
    QTest::newRow("HowToExit -3") << QByteArray("[Option]\nHowToExit=-3\n") << 3000 << false;
    QTest::newRow("HowToExit 1e20") << QByteArray("[Option]\nHowToExit=1e20\n") << 3000 << false;
    QTest::newRow("positions 1e30")
        << QByteArray("[MainWindow]\nPosLeft=1e30\nPosTop=-1e30\n") << 3000 << false;
    QTest::newRow("positions abc and empty")
        << QByteArray("[MainWindow]\nPosLeft=abc\nPosTop=\n") << 3000 << false;
    QTest::newRow("all at once") << QByteArray("[MainWindow]\nPosLeft=1e30\nPosTop=abc\n"
                                               "[Option]\nIntervalSec=0\n"
                                               "StartExitRate=-1e308\nCountDownSec=1e308\n"
                                               "HowToExit=1e20\nForceExit=1e400\n")
                                 << 500 << false;
}

// The monitor ticks on, disarmed, while the user moves the focus between the
// two buttons.
void tst_HandEditedWindows::mainWindowStaysResponsive() {
    QFETCH(QByteArray, lines);
    QFETCH(int, timerMs);
    QFETCH(bool, hung);
    m_usage.hung = hung;
    frmMainForm &window = startWith(lines);
    QCOMPARE(m_usage.interval(), std::chrono::milliseconds(timerMs));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    auto *reserve = window.findChild<QPushButton *>(u"cmdStartExitRsv"_s);
    auto *setup = window.findChild<QPushButton *>(u"CmdSetup"_s);
    QCOMPARE(QApplication::focusWidget(), reserve);
    for (int round = 0; round < 3 && !QTest::currentTestFailed(); ++round) {
        tabLikeTheUser(setup);
        tabLikeTheUser(reserve);
        QTest::qWait(100);
    }
    QVERIFY(!QTest::currentTestFailed());
    qInfo("slowest Tab handled after %lld ms", static_cast<long long>(m_slowestInputMs));
    if (timerMs == ExitReservationMonitor::shortestTimerMs)
        QTRY_VERIFY2(m_usage.ticks > 1, "the monitor ticks on");
    QVERIFY(m_exitPlatform.requests.empty());

    window.close();
    Options saved;
    WindowPlacement placement;
    m_settings.setFile2Options(saved, placement);
    for (const double value : {saved.IntervalSec, saved.StartExitSec, saved.StartExitRate,
                               saved.CountDownSec, saved.HowToExit})
        QVERIFY(std::isfinite(value));
    QVERIFY(std::isfinite(placement.left) && std::isfinite(placement.top));
    QCOMPARE(saved.IntervalSec, m_options.IntervalSec);
    QCOMPARE(saved.CountDownSec, m_options.CountDownSec);
}

// 1E+308 less 1 is 1E+308 again: the count stands and only Cancel ends it.
void tst_HandEditedWindows::hugeCountdownStandsUntilCancelled() {
    frmMainForm &window = startWith("[Option]\nCountDownSec=1e308\n");
    NoticeWatcher notices;
    QStringList shown;
    QTimer::singleShot(100, [&] { shown << countdownText(); });
    QTimer::singleShot(2500, [&] {
        shown << countdownText();
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
    });
    window.startCountDown();
    QCOMPARE(shown, QStringList({u"1E+308"_s, u"1E+308"_s}));
    QCOMPARE(notices.notices.size(), 1);
    QCOMPARE(notices.notices[0].text, QStringLiteral("中止しました"));
    QVERIFY(m_exitPlatform.requests.empty());
    QCOMPARE(m_programEnds, 0);
}

// At or below 0 from the start: the first tick, a second later, asks for the
// (forced, the default) shutdown and ends the program.
void tst_HandEditedWindows::hugeNegativeCountdownExitsOnTheFirstTick() {
    frmMainForm &window = startWith("[Option]\nCountDownSec=-1e308\n");
    QString shown;
    QTimer::singleShot(100, [&] { shown = countdownText(); });
    QElapsedTimer clock;
    clock.start();
    window.startCountDown();
    QVERIFY(clock.elapsed() >= 900);
    QCOMPARE(shown, QStringLiteral("-1E+308"));
    QCOMPARE(m_exitPlatform.requestTexts(), QStringList{u"power off forced"_s});
    QCOMPARE(m_programEnds, 1);
}

// Not files, or not the files they should be, under the three names Zelk
// looks for: start-up goes through (a FIFO must not wait for a writer) with
// the defaults, the built-in texts and the built-in icon, and closing leaves
// them as they were.
void tst_HandEditedWindows::startsWhateverLiesBesideIt_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    for (const char *name : {"zelk.ini", "zelkmsg.ini", "zelk.ico"}) {
        for (const char *kind : {"fifo", "folder", "link to /dev/zero", "random bytes"})
            QTest::addRow("%s, %s", name, kind)
                << QString::fromUtf8(name) << QString::fromUtf8(kind);
    }
}

void tst_HandEditedWindows::startsWhateverLiesBesideIt() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    const QString path = m_folder->filePath(name);
    if (kind == u"fifo"_s) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == u"folder"_s) {
        QVERIFY(QDir(m_folder->path()).mkdir(name));
    } else if (kind == u"link to /dev/zero"_s) {
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, '\0').replace('\0', '\x85'));
    }
    const QFileInfo before(path);

    frmMainForm &window = start();
    QCOMPARE(m_options.IntervalSec, 3.0);
    QVERIFY(!window.windowIcon().isNull());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.close();

    const QFileInfo after(path);
    QCOMPARE(after.isSymLink(), before.isSymLink());
    QCOMPARE(after.isDir(), before.isDir());
    QCOMPARE(after.isFile(), before.isFile());
}

QTEST_MAIN(tst_HandEditedWindows)
#include "tst_HandEditedWindows.moc"
