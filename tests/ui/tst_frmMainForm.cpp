// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"
#include "GatedCondition.h"
#include "IniLines.h"
#include "MainFormFixture.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"
#include "TestFiles.h"
#include "TestReadings.h"
#include "core/ActivitySampler.h"
#include "core/ExitMode.h"
#include "core/ExitReservationMonitor.h"
#include "core/Reservation.h"
#include "exit/RefusalNotice.h"
#include "platform/desktop/ScreenBlanking.h"
#include "ui/Twips.h"
#include "ui/frmAbout.h"
#include "ui/frmCountDown.h"
#include "ui/frmSetup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

using platform::ExitOutcome;

// Registers ExitOutcome with Qt's meta-type system. QTest::addColumn and QFETCH need that
// registration to carry the type as a data column, as refusalNoticeIsTheSameFromBothWindows does
// with its three failures.
Q_DECLARE_METATYPE(platform::ExitOutcome)

namespace {

// A screen that a test blanks and brings back.
class FakeScreenBlanking : public platform::ScreenBlanking {
public:
    // Reports the state the test last set. It starts false, so a fixture given this object sees a
    // lit screen until a test calls setBlanked(true).
    bool isBlanked() const override { return m_blanked; }
    void setBlanked(bool blanked) {
        // The new state is stored before the signal goes out, so a slot that asks isBlanked()
        // while handling blankedChanged reads the value just announced.
        m_blanked = blanked;
        // Emitted on every call, even when the state does not change.
        Q_EMIT blankedChanged(blanked);
    }

private:
    bool m_blanked = false;
};

} // namespace

// Tests look widgets up by object name and drive them through their public slots and the fixture's
// fakes. Each pixel figure rests on the 96 DPI, 800 × 800 offscreen screen that initTestCase
// checks first.
class tst_frmMainForm : public QObject {
    Q_OBJECT

private:
    // Buttons are found by object name, not by caption, because the add-in file can change every
    // caption. The tests then pass whichever button comes back straight to the calls that follow.
    static QPushButton *button(frmMainForm &window, const char *name) {
        return window.findChild<QPushButton *>(QLatin1String(name));
    }
    static QMenu *popupMenu(frmMainForm &window) {
        // The popup menu is found by its object name. Its actions are checked by text in
        // popupMenuHasItsItems and by visibility in popupMenuOpensOnARightPressOnly.
        return window.findChild<QMenu *>(QStringLiteral("Menu_popupmenu"));
    }
    static QAction *action(frmMainForm &window, const QString &name) {
        // Looks up actions such as Menu_setup, Menu_VerInfo and the run-now items
        // Menu_popup_now_cmd(n) by object name. A test can then trigger a menu item without
        // opening the menu.
        return window.findChild<QAction *>(name);
    }
    static void showAndActivate(frmMainForm &window) {
        window.show();
        window.activateWindow();
        // Waits until the window system reports the window active, so that later presses and key
        // clicks reach a window that can take them.
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    static QLabel *usageLabel(frmMainForm &window) {
        // The label carries the usage figure, a tooltip and an accessible description. The usage
        // tests read all three.
        return window.findChild<QLabel *>(QStringLiteral("LblCPUusageRate"));
    }
    static ActivitySampler::Conditions
    gatedConditions(const std::shared_ptr<GatedCondition::Gate> &gate, int usagePercent) {
        // Builds a condition list holding a single GatedCondition that shares the caller's gate. A
        // reading stays under way until the test calls gate->setOpen(true). usagePercent is the
        // figure such a reading gives, which is why clickWhileAReadingIsUnderWayIsAnsweredAtOnce
        // later sees 5 on the label.
        ActivitySampler::Conditions conditions;
        conditions.push_back(std::make_unique<GatedCondition>(gate, usagePercent));
        return conditions;
    }
    // A click posted as the window system posts input.
    static void postClick(QPushButton *button) {
        // Aims at the button's centre in its own coordinates and hands the matching global point
        // to the event as well.
        const QPoint centre = button->rect().center();
        // Unlike QTest::mouseClick, posting only queues the two events. They are delivered when
        // the event loop next runs, which lets the caller show that the loop is free while a
        // reading blocks. The press reports the left button as held; the release reports none,
        // since no button is still down after it.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QCoreApplication::postEvent(
                button,
                new QMouseEvent(type, centre, button->mapToGlobal(centre), Qt::LeftButton,
                                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                Qt::NoModifier));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // Every pixel figure below assumes 15 twips per pixel.
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
        QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
        // 800 × 800 pixels is 12000 × 12000 twips. The centring and reachability figures below
        // rest on this size.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(800, 800));
    }

    void layoutInPixels() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        // 136 × 85 pixels is 2040 × 1275 twips. These are the sizes the centring in
        // startsDisarmedCentredAndWithTheDefaultInterval subtracts from the screen.
        QCOMPARE(window.size(), QSize(136, 85));
        // Equal minimum and maximum sizes keep the window from being resized.
        QCOMPARE(window.minimumSize(), window.maximumSize());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelk"));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

        auto *frame = window.findChild<QGroupBox *>(QStringLiteral("fraCPUusage"));
        // In twips the frame stands at (120, 120) and is 1815 × 615.
        QCOMPARE(frame->geometry(), QRect(8, 8, 121, 41));
        QCOMPARE(frame->title(), QStringLiteral("CPU使用率"));
        auto *rate = window.findChild<QLabel *>(QStringLiteral("LblCPUusageRate"));
        // The figure lives inside the frame, so its geometry below is relative to the frame, not
        // the window.
        QCOMPARE(rate->parentWidget(), frame);
        QCOMPARE(rate->geometry(), QRect(48, 16, 41, 17));
        QVERIFY(rate->alignment() & Qt::AlignRight);
        // Plain text keeps a figure or caption from being read as rich text.
        QCOMPARE(rate->textFormat(), Qt::PlainText);
        auto *percent = window.findChild<QLabel *>(QStringLiteral("lblPercent"));
        QCOMPARE(percent->pos(), QPoint(96, 16));
        QCOMPARE(percent->height(), 17);
        // Only a lower bound is checked: the percent sign needs at least 9 pixels.
        QVERIFY(percent->width() >= 9);
        QCOMPARE(percent->text(), QStringLiteral("%"));
        QCOMPARE(button(window, "cmdStartExitRsv")->geometry(), QRect(8, 56, 73, 25));
        QCOMPARE(button(window, "CmdSetup")->geometry(), QRect(88, 56, 41, 25));
        QCOMPARE(button(window, "CmdSetup")->text(), QStringLiteral("設定"));
        // Tab goes from the reserve button straight to the setup button.
        QCOMPARE(button(window, "cmdStartExitRsv")->nextInFocusChain(), button(window, "CmdSetup"));
    }

    void nothingIsCutOff() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        // clippedCaptions lists captions that do not fit their widgets. The list, joined with
        // commas, becomes the failure message, so a failure names every clipped caption.
        QVERIFY2(clippedCaptions(window).isEmpty(),
                 qPrintable(clippedCaptions(window).join(u", "_s)));
        // The click arms the reservation and swaps in the armed caption for the reserve button.
        // That caption must fit as well, so the check runs again.
        button(window, "cmdStartExitRsv")->click();
        QVERIFY2(clippedCaptions(window).isEmpty(),
                 qPrintable(clippedCaptions(window).join(u", "_s)));
    }

    void startsDisarmedCentredAndWithTheDefaultInterval() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        // The disarmed caption. The armed one is checked in reserveButtonTogglesTheReservation.
        QCOMPARE(button(window, "cmdStartExitRsv")->text(), QStringLiteral("予約開始待"));
        QVERIFY(!fixture.reservation->monitor().exitReserved());
        // The label stays empty until the first tick's reading arrives.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("LblCPUusageRate"))->text(), QString());
        QVERIFY(fixture.activity.isTicking());
        // 3000 ms is the default IntervalSec of 3 seconds, times 1000.
        QCOMPARE(fixture.activity.interval(), std::chrono::milliseconds(3000));
        // The reading the first tick compares with, and the ticks to come.
        QCOMPARE(fixture.activity.firstReadings, 1);
        QCOMPARE(fixture.activity.taken, 0);
        // (12000 - 2040) / 2 and (12000 - 1275) / 2 twips.
        QCOMPARE(window.pos(), QPoint(332, 358));
        // The settings file is named in the fixture's directory although nothing has been written
        // there yet.
        QCOMPARE(fixture.settings.iniFileName(), fixture.path(QStringLiteral("zelk.ini")));
    }

    void startsWhereTheSettingsFilePutsIt() {
        MainFormFixture fixture;
        // PosTop is written with a leading space, which reading accepts.
        fixture.writeFile(QStringLiteral("zelk.ini"),
                          "[MainWindow]\nPosLeft=-120\nPosTop= 1500\n[Option]\nIntervalSec=5\n");
        frmMainForm &window = fixture.create();
        // -120 / 15 = -8 and 1500 / 15 = 100 pixels. A place this near the left edge still shows
        // enough of the window and is kept as saved.
        QCOMPARE(window.pos(), QPoint(-8, 100));
        // IntervalSec=5 gives 5 × 1000 = 5000 ms.
        QCOMPARE(fixture.activity.interval(), std::chrono::milliseconds(5000));
    }

    // The offscreen screen is 800 × 800 pixels (12000 twips); the window's
    // centred place is (332, 358). A place that shows too little of the
    // title bar on the screen gives way to it, and the file keeps the saved
    // value until the window closes where it really is.
    void startsWhereItCanBeReached_data() {
        QTest::addColumn<QByteArray>("position");
        QTest::addColumn<QPoint>("expected");
        // The place any rejected saved position falls back to.
        const QPoint centred(332, 358);
        // -1200 twips is -80 pixels. The left 80 of the window's 136 pixels lie off the screen and
        // the rest on it, so the place is kept.
        QTest::newRow("partly on the screen")
            << QByteArray("PosLeft=-1200\nPosTop= 1500") << QPoint(-80, 100);
        // 11280 twips is 752 pixels, leaving 800 - 752 = 48 pixels of the window on the screen,
        // which is still enough.
        QTest::newRow("at the right edge")
            << QByteArray("PosLeft= 11280\nPosTop= 1500") << QPoint(752, 100);
        // 11300 twips is about 753.3 pixels. This row and the one before bracket the point where
        // the saved place gives way to the centre.
        QTest::newRow("off the right edge")
            << QByteArray("PosLeft= 11300\nPosTop= 1500") << centred;
        // -300 twips is -20 pixels, so the top of the window would sit above the screen.
        QTest::newRow("title bar above the screen")
            << QByteArray("PosLeft= 1500\nPosTop=-300") << centred;
        // 12000 twips is 800 pixels, the bottom edge itself, so nothing of the window would show.
        QTest::newRow("below the screen") << QByteArray("PosLeft= 1500\nPosTop= 12000") << centred;
        QTest::newRow("on a second screen that is gone")
            << QByteArray("PosLeft= 30000\nPosTop= 1500") << centred;
        QTest::newRow("far off every screen")
            << QByteArray("PosLeft=-3E+07\nPosTop=-3E+07") << centred;
    }

    void startsWhereItCanBeReached() {
        QFETCH(QByteArray, position);
        QFETCH(QPoint, expected);
        MainFormFixture fixture;
        // Only [MainWindow] is written, so every option keeps its default.
        const QByteArray content = "[MainWindow]\n" + position + "\n";
        fixture.writeFile(QStringLiteral("zelk.ini"), content);
        frmMainForm &window = fixture.create();
        QCOMPARE(window.pos(), expected);
        // Placing the window at start-up does not write the file; the corrected place reaches the
        // file only when the window closes.
        QCOMPARE(TestFiles::readAll(fixture.path(QStringLiteral("zelk.ini"))), content);
        // close() returns true once the window has accepted the close event, and the closing save
        // runs then.
        QVERIFY(window.close());
        const QStringList lines = iniLines(fixture.path(QStringLiteral("zelk.ini")));
        // The saved place is the pixel position times 15; for the centred rows that is 332 × 15 =
        // 4980. Both spellings are allowed because a negative number is written without the space
        // a positive one gets, as closingSavesPositionAndSettings shows.
        QVERIFY(lines.contains(QStringLiteral("PosLeft= %1").arg(expected.x() * 15)) ||
                lines.contains(QStringLiteral("PosLeft=%1").arg(expected.x() * 15)));
    }

    // A native Wayland client neither puts its window anywhere nor learns
    // where the compositor put it: the saved position is left as it is, by
    // the closing save and by the setup dialog's.
    void nativeWaylandKeepsTheSavedPosition() {
        MainFormFixture fixture;
        // WindowingRules for the "wayland" platform give the native Wayland rules while the test
        // still runs on the offscreen platform.
        fixture.windowing = WindowingRules::forPlatform(u"wayland"_s);
        fixture.writeFile(u"zelk.ini"_s, "[MainWindow]\nPosLeft= 1500\nPosTop= 3000\n");
        frmMainForm &window = fixture.create();
        // 1500 and 3000 twips are (100, 200) pixels. The window is not put at the saved place.
        QCOMPARE_NE(window.pos(), QPoint(100, 200));
        // If this position were saved it would read 600 and 750 twips, so the lines below show it
        // was not.
        window.move(40, 50);
        // An explicit save of the options, made before the closing save. Neither may write the
        // window's place.
        window.SetOptions2File();
        QVERIFY(window.close());
        const QStringList lines = iniLines(fixture.path(u"zelk.ini"_s));
        QVERIFY2(lines.contains(u"PosLeft= 1500"_s) && lines.contains(u"PosTop= 3000"_s),
                 qPrintable(lines.join(u" | "_s)));
    }

    // A zelk.ini too large to read at start-up holds values nobody has seen:
    // even when it can be read by the time the window closes, the closing
    // save does not put the defaults over it. OK in the setup dialog would.
    void closingLeavesAFileThatCouldNotBeReadAlone() {
        MainFormFixture fixture;
        // 5 × 1024 × 1024 = 5242880 bytes of semicolons, more than start-up reads.
        fixture.writeFile(QStringLiteral("zelk.ini"), QByteArray(5 * 1024 * 1024, ';'));
        frmMainForm &window = fixture.create();
        // With the file unread, HowToExit keeps its default of 1.
        QCOMPARE(fixture.options.HowToExit, 1.0);
        // The replacement is small, readable and uses CRLF line ends. The compare below is byte
        // for byte, so the closing save must leave the file untouched.
        const QByteArray later = "[Option]\r\nHowToExit= 3\r\n";
        fixture.writeFile(QStringLiteral("zelk.ini"), later);
        QVERIFY(window.close());
        QCOMPARE(TestFiles::readAll(fixture.path(QStringLiteral("zelk.ini"))), later);
    }

    void takesTheAddinCaptionsAsPlainText() {
        MainFormFixture fixture;
        // The add-in gives the captions by key. msg1 is the frame title, msg2 the setup button,
        // and msg3 and msg4 the reserve button disarmed and armed, as the checks below bear out.
        fixture.writeFile(QStringLiteral("zelkmsg.ini"), "[MainForm]\nmsg1=<b>CPU</b>\n"
                                                         "msg2=Set & go\nmsg3=Idle\nmsg4=Armed\n");
        frmMainForm &window = fixture.create();
        QCOMPARE(window.findChild<QGroupBox *>(QStringLiteral("fraCPUusage"))->title(),
                 QStringLiteral("<b>CPU</b>"));
        // A single & in a button's text marks a shortcut in Qt, so the window doubles it and the
        // button shows the ampersand itself.
        QCOMPARE(button(window, "CmdSetup")->text(), QStringLiteral("Set && go"));
        QCOMPARE(button(window, "cmdStartExitRsv")->text(), QStringLiteral("Idle"));
        button(window, "cmdStartExitRsv")->click();
        QCOMPARE(button(window, "cmdStartExitRsv")->text(), QStringLiteral("Armed"));
    }

    // The English add-in that comes with Zelk fits every window.
    void englishAddinFits() {
        MainFormFixture fixture;
        QVERIFY(
            QFile::copy(QStringLiteral(ZELK_TEST_FIXTURE_DIR "/../../examples/english/zelkmsg.ini"),
                        fixture.path(QStringLiteral("zelkmsg.ini"))));
        frmMainForm &window = fixture.create();
        QCOMPARE(button(window, "cmdStartExitRsv")->text(), QStringLiteral("Waiting"));
        // Captions from every state and dialog are gathered before one check, so a single failure
        // message names everything cut off.
        QStringList clipped = clippedCaptions(window);
        button(window, "cmdStartExitRsv")->click();
        clipped << clippedCaptions(window);
        // onModal handles the next modal frmSetup. show_SetupForm below blocks in the dialog until
        // the handler closes it, and the About box is handled the same way.
        onModal<frmSetup>([&](frmSetup *dialog) {
            clipped << clippedCaptions(*dialog);
            dialog->reject();
        });
        window.show_SetupForm();
        onModal<frmAbout>([&](frmAbout *dialog) {
            clipped << clippedCaptions(*dialog);
            dialog->accept();
        });
        window.showVersion();
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u", "_s)));
    }

    void reserveButtonTogglesTheReservation() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        QPushButton *reserve = button(window, "cmdStartExitRsv");
        reserve->click();
        QVERIFY(fixture.reservation->monitor().exitReserved());
        QCOMPARE(reserve->text(), QStringLiteral("終了予約中"));
        reserve->click();
        QVERIFY(!fixture.reservation->monitor().exitReserved());
        QCOMPARE(reserve->text(), QStringLiteral("予約開始待"));
    }

    void ticksShowTheUsage() {
        MainFormFixture fixture;
        // A 50 ms timer, as only a hand-edited file gives.
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nIntervalSec=0.05\n");
        frmMainForm &window = fixture.create();
        // The fake's next reading gives 42. The label follows on a later tick, so the compare
        // retries.
        fixture.activity.usage = 42;
        QTRY_COMPARE(window.findChild<QLabel *>(QStringLiteral("LblCPUusageRate"))->text(),
                     QStringLiteral("42"));
    }

    // Nobody sees a hidden window or a blanked screen: the label keeps its
    // figure, however the readings go, and shows the latest one as soon as
    // it can be seen again.
    void usageWaitsUntilItCanBeSeen_data() {
        QTest::addColumn<bool>("hideTheWindow");
        QTest::newRow("window hidden") << true;
        QTest::newRow("screen blanked") << false;
    }
    void usageWaitsUntilItCanBeSeen() {
        QFETCH(bool, hideTheWindow);
        FakeScreenBlanking screen;
        MainFormFixture fixture;
        // With the fake screen in the fixture, setBlanked below is what the window sees as the
        // screen going dark or coming back.
        fixture.screen = &screen;
        fixture.writeFile(u"zelk.ini"_s, "[Option]\nIntervalSec=0.05\n");
        frmMainForm &window = fixture.create();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        fixture.activity.usage = 5;
        // The first figure. The label must keep it while hidden or blanked.
        QTRY_COMPARE(usageLabel(window)->text(), u"5"_s);

        if (hideTheWindow) {
            window.hide();
            // A hidden window stops being exposed only after the window system says so. The test
            // waits for that before the readings change.
            QTRY_VERIFY(!window.windowHandle()->isExposed());
        } else {
            screen.setBlanked(true);
        }
        for (const int usage : {6, 7}) {
            fixture.activity.usage = usage;
            // The reservation's own usage text follows each reading, which proves ticks still come
            // while the label stays at 5.
            QTRY_COMPARE(fixture.reservation->usageText(), QString::number(usage));
            QCOMPARE(usageLabel(window)->text(), u"5"_s);
        }

        if (hideTheWindow) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        } else {
            screen.setBlanked(false);
        }
        // 7, the latest reading, shows as soon as the window can be seen again, without another
        // tick; 6 never reaches the label.
        QCOMPARE(usageLabel(window)->text(), u"7"_s);
    }

    void addinIconReplacesTheBuiltInOne() {
        MainFormFixture fixture;
        // A solid red 32 × 32 icon is saved as zelk.ico in the fixture's directory. The colour at
        // the centre pixel then tells whose icon the window shows.
        QImage red(32, 32, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(fixture.path(QStringLiteral("zelk.ico")), "ICO"));
        frmMainForm &window = fixture.create();
        const QImage shown = window.windowIcon().pixmap(32, 32).toImage();
        QCOMPARE(shown.pixelColor(16, 16), QColor(Qt::red));
    }

    void unreadableIconKeepsTheBuiltInOne() {
        MainFormFixture fixture;
        // The built-in icon, taken from the resources before the window exists, to compare
        // against.
        const QImage builtIn = QIcon(QStringLiteral(":/icons/zelk.png")).pixmap(32, 32).toImage();
        fixture.writeFile(QStringLiteral("zelk.ico"), "this is no picture");
        // QTest fails the test if an ignored message never comes. The warning must therefore
        // appear and name zelk.ico and the built-in icon.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("zelk\\.ico .*built-in icon")));
        frmMainForm &window = fixture.create();
        // The unreadable file leaves the window with the built-in icon, pixel for pixel.
        QCOMPARE(window.windowIcon().pixmap(32, 32).toImage(), builtIn);
    }

    void builtInIconIsOurs() {
        const QIcon icon(QStringLiteral(":/icons/zelk.png"));
        // value(0) gives an empty QSize when the list is empty, so a missing resource fails the
        // compare instead of indexing past the end.
        QCOMPARE(icon.availableSizes().value(0), QSize(32, 32));
    }

    void popupMenuHasItsItems() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        const QList<QAction *> items = popupMenu(window)->actions();
        // Setup, version, a separator and the run-now submenu.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0]->text(), QStringLiteral("設定..."));
        QCOMPARE(items[1]->text(), QStringLiteral("バージョン情報..."));
        QVERIFY(items[2]->isSeparator());
        QCOMPARE(items[3]->text(), QStringLiteral("今すぐに実行"));
        const QList<QAction *> now = items[3]->menu()->actions();
        QCOMPARE(now.size(), 4);
        QCOMPARE(now[0]->text(), QStringLiteral("Windows終了"));
        // Each object name carries the mode number the item starts: 1 and 2 here, 4 and 5 for the
        // sleep items, and no item carries 3.
        QCOMPARE(now[0]->objectName(), QStringLiteral("Menu_popup_now_cmd(1)"));
        QCOMPARE(now[1]->text(), QStringLiteral("再起動"));
        QCOMPARE(now[1]->objectName(), QStringLiteral("Menu_popup_now_cmd(2)"));
        // The sleep items carry the mode they start; without an answer from
        // logind they are off and say why.
        QCOMPARE(now[2]->text(), QStringLiteral("スリープ"));
        QCOMPARE(now[2]->objectName(), QStringLiteral("Menu_popup_now_cmd(4)"));
        QCOMPARE(now[3]->text(), QStringLiteral("休止状態"));
        QCOMPARE(now[3]->objectName(), QStringLiteral("Menu_popup_now_cmd(5)"));
        QVERIFY(!now[2]->isEnabled());
        QVERIFY(!now[3]->isEnabled());
        // The tooltip names systemd-logind as the source of the missing answer.
        QVERIFY(now[2]->toolTip().contains(QStringLiteral("systemd-logind")));
    }

    void popupMenuOpensOnARightPressOnly_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("mouseButton");
        QTest::addColumn<bool>("opens");
        // Four places open the menu on a right press. Each gets a right, a left and a middle row,
        // 12 rows in all.
        const QString targets[] = {QStringLiteral("frmMainForm"), QStringLiteral("fraCPUusage"),
                                   QStringLiteral("LblCPUusageRate"), QStringLiteral("lblPercent")};
        for (const QString &target : targets) {
            const QByteArray name = target.toUtf8();
            // QTest::newRow takes a const char *, so the row name is built from the target's UTF-8
            // form plus the button.
            QTest::newRow(QByteArray(name + " right").constData())
                << target << Qt::RightButton << true;
            QTest::newRow(QByteArray(name + " left").constData())
                << target << Qt::LeftButton << false;
            QTest::newRow(QByteArray(name + " middle").constData())
                << target << Qt::MiddleButton << false;
        }
        // A right press on a button is the button's own, so the menu stays shut over both buttons.
        QTest::newRow("cmdStartExitRsv right")
            << QStringLiteral("cmdStartExitRsv") << Qt::RightButton << false;
        QTest::newRow("CmdSetup right") << QStringLiteral("CmdSetup") << Qt::RightButton << false;
    }

    void popupMenuOpensOnARightPressOnly() {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, mouseButton);
        QFETCH(bool, opens);
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        showAndActivate(window);
        // The form's own object name, frmMainForm, selects the window itself rather than a child.
        QWidget *widget =
            target == window.objectName() ? &window : window.findChild<QWidget *>(target);
        QVERIFY(widget);
        // Off the frame's title, inside the frame; the middle elsewhere.
        const QPoint where = target == QStringLiteral("fraCPUusage") ? QPoint(4, 30)
                             : target == window.objectName()         ? QPoint(2, 2)
                                                                     : widget->rect().center();
        // The press alone must open the menu; the release comes only after the check.
        QTest::mousePress(widget, mouseButton, {}, where);
        QCOMPARE(popupMenu(window)->isVisible(), opens);
        if (opens) {
            // The menu opens at the global point of the press.
            QCOMPARE(popupMenu(window)->pos(), widget->mapToGlobal(where));
        }
        // The menu is hidden before the release, so no row leaves it open for the next. The
        // release balances the press, so no button stays held.
        popupMenu(window)->hide();
        QTest::mouseRelease(widget, mouseButton, {}, where);
    }

    void setupDialogPausesTheMonitorAndKeepsTheReservation() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        button(window, "cmdStartExitRsv")->click();
        // Starts true, so that only the handler, run while the dialog is open, can make it false.
        bool timerRanInside = true;
        bool sawDialog = false;
        onModal<frmSetup>([&](frmSetup *dialog) {
            sawDialog = true;
            timerRanInside = fixture.activity.isTicking();
            QCOMPARE(dialog->parentWidget(), &window);
            // A new interval is typed, then dropped by Escape, which closes the dialog as Cancel.
            dialog->findChild<QLineEdit *>(QStringLiteral("txtCPUchkInterval"))->setText(u"9"_s);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        action(window, QStringLiteral("Menu_setup"))->trigger();
        QVERIFY(sawDialog);
        // While the setup dialog was open, the sampler's timer was stopped.
        QVERIFY(!timerRanInside);
        QVERIFY(fixture.activity.isTicking());
        // Still 3000 ms: the typed 9 was thrown away.
        QCOMPARE(fixture.activity.interval(), std::chrono::milliseconds(3000));
        QVERIFY(fixture.reservation->monitor().exitReserved());
        QCOMPARE(fixture.options.IntervalSec, 3.0);
        // Cancel saved nothing. The fixture started without a settings file and still has none.
        QVERIFY(!QFile::exists(fixture.path(QStringLiteral("zelk.ini"))));
    }

    void setupButtonOpensTheDialogAndOkSavesEverything() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        onModal<frmSetup>([](frmSetup *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtCPUchkInterval"))->setText(u"7"_s);
            dialog->findChild<QLineEdit *>(QStringLiteral("txtCountdownSec"))->setText(u"20"_s);
            // OK applies the typed values and saves them in the same step.
            dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        });
        button(window, "CmdSetup")->click();
        QCOMPARE(fixture.options.IntervalSec, 7.0);
        QCOMPARE(fixture.options.CountDownSec, 20.0);
        // 7 seconds gives 7000 ms, and the timer is running again with it.
        QCOMPARE(fixture.activity.interval(), std::chrono::milliseconds(7000));
        QVERIFY(fixture.activity.isTicking());
        const QStringList lines = iniLines(fixture.path(QStringLiteral("zelk.ini")));
        // New values are written with a space before the number.
        QVERIFY(lines.contains(QStringLiteral("IntervalSec= 7")));
        QVERIFY(lines.contains(QStringLiteral("CountDownSec= 20")));
        // OK saves the window's place as well, in twips from the left edge of the frame geometry,
        // which includes the window frame.
        const int left = static_cast<int>(Twips::fromPixelsX(window.frameGeometry().x()));
        QVERIFY(lines.contains(QStringLiteral("PosLeft= %1").arg(left)));
    }

    void versionDialogPausesTheMonitor() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        button(window, "cmdStartExitRsv")->click();
        bool timerRanInside = true;
        bool sawDialog = false;
        onModal<frmAbout>([&](frmAbout *dialog) {
            sawDialog = true;
            timerRanInside = fixture.activity.isTicking();
            dialog->findChild<QPushButton *>(QStringLiteral("btn_OKbutton"))->click();
        });
        action(window, QStringLiteral("Menu_VerInfo"))->trigger();
        QVERIFY(sawDialog);
        QVERIFY(!timerRanInside);
        QVERIFY(fixture.activity.isTicking());
        QVERIFY(fixture.reservation->monitor().exitReserved());
    }

    // Run now from the menu: disarmed first, monitor paused, never forced.
    void runNowDisarmsPausesTheMonitorAndIsNeverForced() {
        MainFormFixture fixture;
        // A one-second countdown that ends on its own, and a file that asks for a forced exit.
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nCountDownSec=1\nForceExit=1\n");
        frmMainForm &window = fixture.create();
        // Armed before running now, so the check inside the countdown shows that running now
        // disarmed it.
        button(window, "cmdStartExitRsv")->click();
        // Shows that the file's ForceExit was read, so the unforced request below is the run-now
        // rule and not a default.
        QVERIFY(fixture.options.ForceExit);
        bool armedInside = true;
        bool timerRanInside = true;
        onModal<frmCountDown>([&](frmCountDown *) {
            armedInside = fixture.reservation->monitor().exitReserved();
            timerRanInside = fixture.activity.isTicking();
        });
        NoticeWatcher closer;
        action(window, QStringLiteral("Menu_popup_now_cmd(1)"))->trigger();
        QVERIFY(!armedInside);
        QVERIFY(!timerRanInside);
        // One request, an unforced power off, although ForceExit is set.
        QCOMPARE(fixture.exitPlatform.requestTexts(), QStringList{u"power off"_s});
        // After the request is answered, the program is ended once.
        QCOMPARE(fixture.endProgramCalls, 1);
    }

    // In the test mode both run-now items pretend: the test notice, and no
    // request reaches the system.
    void runNowPretendsInTheTestMode_data() {
        QTest::addColumn<QString>("item");
        QTest::newRow("shut down") << QStringLiteral("Menu_popup_now_cmd(1)");
        QTest::newRow("restart") << QStringLiteral("Menu_popup_now_cmd(2)");
    }
    void runNowPretendsInTheTestMode() {
        QFETCH(QString, item);
        MainFormFixture fixture;
        // HowToExit=3 is the test mode, with the countdown running out after one second.
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nCountDownSec=1\nHowToExit=3\n");
        frmMainForm &window = fixture.create();
        QString actionText;
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            // The countdown's lblToDo says what it will do. Either item gives the test mode's
            // caption.
            actionText = dialog->findChild<QLabel *>(QStringLiteral("lblToDo"))->text();
        });
        NoticeWatcher closer;
        action(window, item)->trigger();
        QCOMPARE(actionText, QStringLiteral("終了するふり"));
        QCOMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text, QStringLiteral("終了します。"));
        QVERIFY(fixture.exitPlatform.requests.empty());
        QCOMPARE(fixture.endProgramCalls, 0);
        // Running now in the test mode leaves HowToExit as it was.
        QCOMPARE(fixture.options.HowToExit, 3);
    }

    // A session manager accepted: the countdown has closed, the window says
    // that Zelk waits for the session to end and stays usable; if the session
    // goes on all the same, the notice says so and the window is as before.
    void waitsUsablyForTheSessionToEnd() {
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nCountDownSec=1\n");
        // Requests now wait for answerPending instead of being answered at once, so the countdown
        // can close while the request is still open.
        fixture.exitPlatform.answerAtOnce = false;
        frmMainForm &window = fixture.create();
        window.show();
        NoticeWatcher closer;
        // The manager accepts once the request is out.
        QTimer accept;
        // The timer fires every 50 ms inside the event loop the modal countdown runs. It answers
        // with an acceptance as soon as the fake holds a request, then stops.
        connect(&accept, &QTimer::timeout, &window, [&fixture, &accept] {
            if (!fixture.exitPlatform.requests.empty()) {
                accept.stop();
                ExitOutcome accepted{ExitOutcome::Kind::SessionEnding, QString()};
                accepted.provider = QStringLiteral("the GNOME session manager");
                fixture.exitPlatform.answerPending(accepted);
            }
        });
        accept.start(50);
        action(window, QStringLiteral("Menu_popup_now_cmd(1)"))->trigger();
        // trigger returns once the countdown has closed, and no modal window is left.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(window.isWaitingForSessionEnd());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelk - 終了待ち"));
        QVERIFY(window.toolTip().startsWith(QStringLiteral("the GNOME session manager が")));
        QVERIFY(window.isEnabled());
        // Waiting for the session to end keeps the monitor ticking.
        QVERIFY(fixture.activity.isTicking());
        QVERIFY(closer.notices.isEmpty());

        ExitOutcome wentOn{ExitOutcome::Kind::Refused,
                           QStringLiteral("the GNOME session manager: it accepted the request, "
                                          "but the session still runs 120 s later")};
        wentOn.provider = QStringLiteral("the GNOME session manager");
        // Marks that the request reached the session manager.
        wentOn.requestSent = true;
        // Together with requestSent, this says the session went on after accepting, which the
        // notice text below explains.
        wentOn.sessionWentOn = true;
        // This answer reaches the waiting main window, since the countdown has already closed.
        fixture.exitPlatform.answerPending(wentOn);
        QTRY_COMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text,
                 QStringLiteral("終了できませんでした\nGNOME session manager は受け付けましたが、"
                                "セッションは続いています。アプリケーションが止めたか、ログアウト"
                                "が取り消されました。"));
        // The notice is kept above other windows.
        QVERIFY(closer.notices[0].staysOnTop);
        QVERIFY(!window.isWaitingForSessionEnd());
        QCOMPARE(window.windowTitle(), QStringLiteral("Zelk"));
        QCOMPARE(window.toolTip(), QString());
        // The window goes back to its normal title and empty tooltip, and the program is not
        // ended.
        QCOMPARE(fixture.endProgramCalls, 0);
    }

    // The same failed request reads the same whether the countdown hears of
    // it or the main window, which waited for a session that went on.
    void refusalNoticeIsTheSameFromBothWindows_data() {
        QTest::addColumn<ExitOutcome>("failure");
        // A session that went on after its manager accepted.
        ExitOutcome wentOn{ExitOutcome::Kind::Refused,
                           u"the KDE Plasma session manager: the session still runs"_s};
        wentOn.provider = u"the KDE Plasma session manager"_s;
        wentOn.sessionWentOn = true;
        QTest::newRow("session went on") << wentOn;
        // logind refused because one application holds a block.
        ExitOutcome blocked{ExitOutcome::Kind::Refused, u"\"Backup\" (PID 7) blocks shutdown"_s};
        blocked.provider = u"systemd-logind"_s;
        blocked.blockers = {{u"Backup"_s, u"Copying"_s, 7}};
        QTest::newRow("blocked") << blocked;
        // A request that was sent but got no reply in time.
        ExitOutcome late{ExitOutcome::Kind::NoAnswer, u"systemd-logind: no reply"_s};
        late.provider = u"systemd-logind"_s;
        late.requestSent = true;
        QTest::newRow("no answer") << late;
    }
    void refusalNoticeIsTheSameFromBothWindows() {
        QFETCH(ExitOutcome, failure);
        // RefusalNotice::of gives the one text both routes must show.
        const QString expected = RefusalNotice::of(failure).text;
        ExitOutcome accepted{ExitOutcome::Kind::SessionEnding, QString()};
        // The acceptance comes from the same provider as the failure.
        accepted.provider = failure.provider;
        QStringList shown;
        // On the false pass the countdown itself hears the failure. On the true pass the manager
        // first accepts, the countdown closes and the main window waits, then hears the failure.
        for (const bool sessionEndFirst : {false, true}) {
            // A fresh fixture on each pass, so the second pass starts with no request and no
            // waiting state.
            MainFormFixture fixture;
            fixture.writeFile(u"zelk.ini"_s, "[Option]\nCountDownSec=1\n");
            fixture.exitPlatform.answerAtOnce = false;
            frmMainForm &window = fixture.create();
            NoticeWatcher notices;
            QTimer answer;
            connect(&answer, &QTimer::timeout, &window, [&] {
                if (!fixture.exitPlatform.requests.empty()) {
                    answer.stop();
                    // The first answer to the request: the failure, or the acceptance that sets
                    // the main window waiting.
                    fixture.exitPlatform.answerPending(sessionEndFirst ? accepted : failure);
                }
            });
            answer.start(20);
            action(window, u"Menu_popup_now_cmd(1)"_s)->trigger();
            if (sessionEndFirst) {
                QVERIFY(window.isWaitingForSessionEnd());
                // Sent after trigger returned, so only the waiting main window can take it.
                fixture.exitPlatform.answerPending(failure);
            }
            QTRY_COMPARE(notices.notices.size(), 1);
            QCOMPARE(notices.notices[0].icon, QMessageBox::Warning);
            QCOMPARE(notices.notices[0].title, u"Zelk"_s);
            shown << notices.notices[0].text;
            QVERIFY(!window.isWaitingForSessionEnd());
        }
        // Both passes showed the expected text.
        QCOMPARE(shown, QStringList({expected, expected}));
    }

    void runNowCancelledStaysDisarmedAndResumesTheMonitor() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        // Armed before running now.
        button(window, "cmdStartExitRsv")->click();
        onModal<frmCountDown>([](frmCountDown *dialog) {
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        NoticeWatcher closer;
        action(window, QStringLiteral("Menu_popup_now_cmd(2)"))->trigger();
        QCOMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text, QStringLiteral("中止しました"));
        // Running now disarmed the reservation first, and Cancel does not arm it again.
        QVERIFY(!fixture.reservation->monitor().exitReserved());
        QCOMPARE(button(window, "cmdStartExitRsv")->text(), QStringLiteral("予約開始待"));
        QVERIFY(fixture.activity.isTicking());
        QVERIFY(fixture.exitPlatform.requests.empty());
        QCOMPARE(fixture.endProgramCalls, 0);
    }

    // No path opens a second countdown while one shows: another program's
    // Arm is refused and changes nothing, the run-now menu and the monitor
    // open nothing. Cancel then ends it all.
    void secondCountdownNeverOpens_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("Arm from another program") << u"arm"_s;
        QTest::newRow("run-now menu") << u"run-now"_s;
        QTest::newRow("monitor") << u"monitor"_s;
    }
    void secondCountdownNeverOpens() {
        QFETCH(QString, path);
        MainFormFixture fixture;
        // Sixty seconds keep the countdown from ending before the handler cancels it.
        fixture.writeFile(u"zelk.ini"_s, "[Option]\nCountDownSec=60\nForceExit=1\n");
        frmMainForm &window = fixture.create();
        using Answer = platform::ReservationControl::Answer;
        std::optional<Answer> answer;
        int countdownsInside = 0;
        bool armedInside = true;
        // Every path is tried inside the handler while the first countdown is open.
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            if (path == QLatin1String("arm")) {
                // Arming as another program would, while the countdown shows.
                answer = fixture.reservation->armFromOutside(true);
            } else if (path == QLatin1String("run-now")) {
                window.startCountDownNow(ExitMode::ShutDown);
            } else {
                window.startCountDown();
            }
            // Counts frmCountDown children of the window. Exactly one means no path opened a
            // second countdown.
            countdownsInside = int(window.findChildren<frmCountDown *>().size());
            armedInside = fixture.reservation->monitor().exitReserved();
            dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
        });
        NoticeWatcher closer;
        // The monitor's path opens the first countdown directly, although nothing was armed.
        window.startCountDown();
        QCOMPARE(countdownsInside, 1);
        // The refused arm left the reservation disarmed.
        QVERIFY(!armedInside);
        if (path == QLatin1String("arm")) {
            QCOMPARE(answer, std::optional(Answer::CountdownRunning));
        }
        QCOMPARE(closer.notices.size(), 1);
        QVERIFY(fixture.exitPlatform.requests.empty());
        // After Cancel no countdown is open.
        QVERIFY(!window.openCountDown());
        // Arming from outside succeeds again and arms the monitor.
        QCOMPARE(fixture.reservation->armFromOutside(true), Answer::Done);
        QVERIFY(fixture.reservation->monitor().exitReserved());
    }

    // Disarming from the command line cancels as Cancel does, in its own
    // words; once the request is out, it disarms and says the request stands.
    void disarmFromOutsideCancelsTheCountdown() {
        MainFormFixture fixture;
        fixture.writeFile(u"zelk.ini"_s, "[Option]\nCountDownSec=60\n");
        frmMainForm &window = fixture.create();
        using Answer = platform::ReservationControl::Answer;
        std::optional<Answer> answer;
        onModal<frmCountDown>(
            [&](frmCountDown *) { answer = fixture.reservation->armFromOutside(false); });
        NoticeWatcher closer;
        window.startCountDown();
        // The disarm itself succeeded.
        QCOMPARE(answer, std::optional(Answer::Done));
        QCOMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text,
                 u"中止しました\nコマンドラインから予約が解除されたため、終了を取りやめました。"_s);
        QVERIFY(fixture.exitPlatform.requests.empty());
        QVERIFY(!fixture.reservation->monitor().exitReserved());
    }

    void disarmOnceTheRequestIsOutSaysItStands() {
        MainFormFixture fixture;
        fixture.writeFile(u"zelk.ini"_s, "[Option]\nCountDownSec=1\n");
        // The request waits for an answer, so the disarm below lands while it is out.
        fixture.exitPlatform.answerAtOnce = false;
        frmMainForm &window = fixture.create();
        using Answer = platform::ReservationControl::Answer;
        std::optional<Answer> answer;
        QTimer whenSent;
        connect(&whenSent, &QTimer::timeout, &window, [&] {
            // Checks every 20 ms from the countdown's event loop and acts once the request exists.
            if (!fixture.exitPlatform.requests.empty()) {
                whenSent.stop();
                // Disarming after the request is out.
                answer = fixture.reservation->armFromOutside(false);
                // logind then refuses, which ends the countdown's wait so startCountDown returns.
                fixture.exitPlatform.answerPending(
                    ExitOutcome{ExitOutcome::Kind::Refused, u"systemd-logind: no"_s});
            }
        });
        whenSent.start(20);
        NoticeWatcher closer;
        // Armed, then the monitor's countdown started directly, as the monitor would start it.
        button(window, "cmdStartExitRsv")->click();
        window.startCountDown();
        // The answer says the request was already sent.
        QCOMPARE(answer, std::optional(Answer::RequestSent));
        // The monitor's request is forced, with ForceExit left at its default, which
        // closingSavesPositionAndSettings shows is 1.
        QCOMPARE(fixture.exitPlatform.requestTexts(), QStringList{u"power off forced"_s});
        // The disarm still takes effect on the monitor.
        QVERIFY(!fixture.reservation->monitor().exitReserved());
    }

    // Other programs see the countdown that shows and the dialog the monitor
    // rests for.
    void statusTellsTheCountdownAndThePause() {
        MainFormFixture fixture;
        fixture.writeFile(u"zelk.ini"_s, "[Option]\nCountDownSec=30\nHowToExit=2\n");
        frmMainForm &window = fixture.create();
        // Holds the last status the reservation emitted.
        MonitorStatus told;
        connect(fixture.reservation.get(), &Reservation::statusChanged, this,
                [&told](const MonitorStatus &status) { told = status; });
        // Reads the held status at the moment it is called, so each check sees the latest one.
        const auto last = [&told] { return told; };
        std::optional<MonitorStatus::Countdown> inside;
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            inside = last().countdown;
            dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
        });
        NoticeWatcher closer;
        action(window, u"Menu_popup_now_cmd(2)"_s)->trigger();
        // The open countdown is told with 30 seconds and mode 2 from the file, and run-now as its
        // source.
        QCOMPARE(inside, std::optional(MonitorStatus::Countdown{30, 2, false, u"run-now"_s}));
        // Once the countdown closes, the status carries no countdown.
        QCOMPARE(last().countdown, std::nullopt);

        QString pausedInside;
        onModal<frmAbout>([&](frmAbout *dialog) {
            pausedInside = last().paused;
            dialog->accept();
        });
        action(window, u"Menu_VerInfo"_s)->trigger();
        // While the About box shows, the pause is named version, and it is empty again once the
        // box closes.
        QCOMPARE(pausedInside, u"version"_s);
        QCOMPARE(last().paused, QString());
    }

    // Someone at the machine withdraws the monitor's countdown: it closes
    // without a notice, the reservation is armed again and, once the person
    // has gone, the countdown comes again. The run-now countdown is the
    // person's own and stays.
    void inputWithdrawsOnlyTheMonitorsCountdown_data() {
        QTest::addColumn<bool>("byMonitor");
        QTest::newRow("monitor") << true;
        QTest::newRow("run-now") << false;
    }
    void inputWithdrawsOnlyTheMonitorsCountdown() {
        QFETCH(bool, byMonitor);
        MainFormFixture fixture;
        // Short timings let the monitor's countdown come soon after arming. Sixty seconds keep it
        // from running out during the test.
        fixture.writeFile(u"zelk.ini"_s,
                          "[Option]\nIntervalSec=0.05\nStartExitSec=0.05\nCountDownSec=60\n");
        frmMainForm &window = fixture.create();
        fixture.activity.usage = 0;
        // Not read, it would hold: the watch reads it without a gap.
        fixture.activity.others = {
            TestReadings::condition(u"user input"_s, TestReadings::State::Quiet)};
        bool seen = false;
        bool stayedWhileQuiet = false;
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            // 300 ms, six 50 ms ticks, of quiet input with the countdown open.
            QTest::qWait(300);
            stayedWhileQuiet = window.openCountDown() == dialog;
            // Input turns active while the countdown shows.
            fixture.activity.others = {
                TestReadings::condition(u"user input"_s, TestReadings::State::Active)};
            seen = true;
        });
        NoticeWatcher closer;
        if (byMonitor) {
            button(window, "cmdStartExitRsv")->click();
        } else {
            // Input does not withdraw the run-now countdown, so the test cancels it after a
            // second.
            QTimer::singleShot(1000, &window, [&window] {
                if (frmCountDown *dialog = window.openCountDown()) {
                    dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
                }
            });
            action(window, u"Menu_popup_now_cmd(1)"_s)->trigger();
        }
        QTRY_VERIFY(seen);
        QVERIFY(stayedWhileQuiet);
        QTRY_VERIFY(!window.openCountDown());
        // A withdrawn countdown shows no notice; a cancelled one shows one.
        QCOMPARE(closer.notices.size(), byMonitor ? 0 : 1);
        // Only the monitor's countdown leaves the reservation armed.
        QCOMPARE(fixture.reservation->monitor().exitReserved(), byMonitor);
        QVERIFY(fixture.exitPlatform.requests.empty());
        if (!byMonitor) {
            return;
        }
        // 200 ms, four ticks, with input still active: no countdown comes.
        QTest::qWait(200);
        QVERIFY(!window.openCountDown());
        bool cameAgain = false;
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            cameAgain = true;
            dialog->findChild<QPushButton *>(u"btnCancel"_s)->click();
        });
        // With the input condition removed, only the zero usage is read, and the machine counts as
        // idle again.
        fixture.activity.others.clear();
        QTRY_VERIFY(cameAgain);
        // Cancelling the second countdown gives the only notice.
        QTRY_COMPARE(closer.notices.size(), 1);
    }

    // The countdown the monitor starts leaves the timer running: the usage
    // keeps being shown while it is open.
    void monitorCountdownKeepsTheMonitorRunning() {
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"),
                          "[Option]\nIntervalSec=0.05\nStartExitSec=0.05\nCountDownSec=60\n");
        frmMainForm &window = fixture.create();
        fixture.activity.usage = 0;
        button(window, "cmdStartExitRsv")->click();
        bool timerRanInside = false;
        bool sampledInside = false;
        onModal<frmCountDown>([&](frmCountDown *dialog) {
            timerRanInside = fixture.activity.isTicking();
            // Readings taken up to the moment the countdown opened.
            const int before = fixture.activity.taken;
            // The timer runs at two ticks a second at the most.
            sampledInside = QTest::qWaitFor([&] { return fixture.activity.taken > before; });
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        NoticeWatcher closer;
        QTRY_COMPARE(closer.notices.size(), 1);
        QVERIFY(timerRanInside);
        QVERIFY(sampledInside);
        QVERIFY(!fixture.reservation->monitor().exitReserved());
        QVERIFY(fixture.exitPlatform.requests.empty());
    }

    // Every reading runs on the sampler's worker thread: a click that comes
    // while one is under way, posted as the window system posts input, is
    // answered in the next turn of the event loop.
    void clickWhileAReadingIsUnderWayIsAnsweredAtOnce() {
        // The window reads the sampler to its end: the sampler is made before
        // the fixture that holds the window, so that it outlives it.
        auto gate = std::make_shared<GatedCondition::Gate>();
        // Declared before the fixture, so it is destroyed after the window the fixture holds.
        ActivitySampler sampler(gatedConditions(gate, 5));
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nIntervalSec=0.05\n");
        frmMainForm &window = fixture.create(sampler);
        showAndActivate(window);
        // The first reading is held at the gate.
        QTRY_COMPARE(gate->waitingNow(), 1);

        QPushButton *reserve = button(window, "cmdStartExitRsv");
        postClick(reserve);
        // Delivers the posted press and release while the reading is still held at the gate.
        QCoreApplication::processEvents();
        // Still one reading held: the click was handled without waiting for it.
        QCOMPARE(gate->waitingNow(), 1);
        QVERIFY(fixture.reservation->monitor().exitReserved());
        QCOMPARE(reserve->text(), QStringLiteral("終了予約中"));
        // The readings still arrive and are shown.
        gate->setOpen(true);
        // Once released, the reading's figure of 5 reaches the label.
        QTRY_COMPARE(usageLabel(window)->text(), QStringLiteral("5"));
    }

    // A reading that never ends (a /proc/stat that stopped answering): the
    // window answers, every tick shows that it has no reading and counts
    // nothing, and closing saves at once, without waiting for the reading.
    void hungReadingLeavesTheWindowAnsweringAndSavesOnClosing() {
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"),
                          "[Option]\nIntervalSec=0.05\nStartExitSec=0.05\n");
        auto gate = std::make_shared<GatedCondition::Gate>();
        QElapsedTimer closing;
        {
            // The sampler lives only in this block; the window is destroyed before it.
            ActivitySampler sampler(gatedConditions(gate, 0));
            frmMainForm &window = fixture.create(sampler);
            showAndActivate(window);
            QPushButton *reserve = button(window, "cmdStartExitRsv");
            reserve->click();
            // A tick whose reading has not arrived shows a dash instead of a figure.
            QTRY_COMPARE(usageLabel(window)->text(), QStringLiteral("–"));
            QCOMPARE(usageLabel(window)->toolTip(), QStringLiteral("計測が間に合いません"));
            QTest::qWait(200);
            // Ticks without a reading add nothing to the low-usage count.
            QCOMPARE(fixture.reservation->monitor().lowUsageTicks(), 0);
            QVERIFY(fixture.reservation->monitor().exitReserved());
            // Still one reading held, not one per tick.
            QCOMPARE(gate->waitingNow(), 1);
            QVERIFY(fixture.exitPlatform.requests.empty());
            reserve->click();
            QVERIFY(!fixture.reservation->monitor().exitReserved());

            closing.start();
            QVERIFY(window.close());
            // Destroys the window inside the block, before the sampler goes at the block's end.
            fixture.window.reset();
        }
        // Closing and destroying took under a second although the reading never ended.
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed())));
        QVERIFY(iniLines(fixture.path(QStringLiteral("zelk.ini")))
                    .contains(QStringLiteral("[MainWindow]")));
        // The worker left behind ends once its reading does.
        gate->setOpen(true);
    }

    // Closing, or a termination signal: the window closes and saves at once,
    // the reading ahead of the next tick is dropped and no tick comes.
    void closingSavesAtOnceAndReadsNoMore_data() {
        QTest::addColumn<bool>("byRequest");
        QTest::newRow("user") << false;
        QTest::newRow("termination signal") << true;
    }
    void closingSavesAtOnceAndReadsNoMore() {
        QFETCH(bool, byRequest);
        MainFormFixture fixture;
        // 200 ms ticks.
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nIntervalSec=0.2\n");
        frmMainForm &window = fixture.create();
        showAndActivate(window);
        // At least one reading has been taken, so a tick is known to come.
        QTRY_VERIFY(fixture.activity.taken > 0);
        QVERIFY(fixture.activity.isTicking());

        if (byRequest) {
            window.closeOnRequest();
        } else {
            QVERIFY(window.close());
        }
        QVERIFY(!window.isVisible());
        // Closing stopped the sampler's timer.
        QVERIFY(!fixture.activity.isTicking());
        // The settings as read stay as written; the position the file lacked
        // is added.
        const QStringList lines = iniLines(fixture.path(QStringLiteral("zelk.ini")));
        // The file's own line is kept as written, without the space a newly written value gets.
        QVERIFY(lines.contains(QStringLiteral("IntervalSec=0.2")));
        QVERIFY(lines.contains(QStringLiteral("[MainWindow]")));
        const int taken = fixture.activity.taken;
        // 500 ms, two and a half intervals, with no new reading.
        QTest::qWait(500);
        QCOMPARE(fixture.activity.taken, taken);
    }

    // A reading without a usage figure shows a dash, and the count starts
    // again.
    void noUsageShowsADashAndRestartsTheCount() {
        MainFormFixture fixture;
        // StartExitSec=1000 keeps the low-usage count far from its end.
        fixture.writeFile(QStringLiteral("zelk.ini"),
                          "[Option]\nIntervalSec=0.05\nStartExitSec=1000\n");
        frmMainForm &window = fixture.create();
        fixture.activity.usage = 0;
        button(window, "cmdStartExitRsv")->click();
        // Some low-usage ticks have been counted before the reading loses its figure.
        QTRY_VERIFY(fixture.reservation->monitor().lowUsageTicks() > 0);
        fixture.activity.usage = std::nullopt;
        QTRY_COMPARE(usageLabel(window)->text(), QStringLiteral("–"));
        // The reading without a figure set the count back to zero; the reservation stays armed.
        QCOMPARE(fixture.reservation->monitor().lowUsageTicks(), 0);
        QVERIFY(fixture.reservation->monitor().exitReserved());
    }

    // The usage label tells in one line, to the eye and to a screen reader,
    // what keeps the machine from counting as idle, or how long it has.
    // Disarmed, only the processor is read, and only it is told.
    void usageLabelSaysWhatTheMonitorWaitsFor() {
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"),
                          "[Option]\nIntervalSec=0.05\nStartExitSec=1000\n");
        fixture.activity.usage = 3;
        // A network condition that keeps the machine busy.
        fixture.activity.others = {
            TestReadings::condition(QStringLiteral("network"), ActivityCondition::State::Active)};
        frmMainForm &window = fixture.create();
        QLabel *label = usageLabel(window);
        // Disarmed, the tooltip holds only the low-load word for the processor, with no word of
        // the network.
        QTRY_COMPARE(label->toolTip(), QStringLiteral("低負荷"));
        QCOMPARE(label->text(), QStringLiteral("3"));
        button(window, "cmdStartExitRsv")->click();
        // Armed, the network's detail is told in the tooltip and the accessible description.
        QTRY_COMPARE(label->toolTip(), QStringLiteral("network detail"));
        QCOMPARE(label->accessibleDescription(), QStringLiteral("network detail"));

        fixture.activity.others.clear();
        // With nothing busy, the tooltip gives the low-load word and a count.
        QTRY_VERIFY(label->toolTip().startsWith(QStringLiteral("低負荷 ")));
        // The count runs toward StartExitSec, 1000 seconds.
        QVERIFY(label->toolTip().endsWith(QStringLiteral("/1000 秒")));
        QCOMPARE(label->accessibleDescription(), label->toolTip());
        QVERIFY(fixture.exitPlatform.requests.empty());
    }

    void closingSavesPositionAndSettings() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        // -120 / 15 = -8 pixels across and 300 pixels down.
        window.move(-120 / 15, 300);
        QVERIFY(window.close());
        const QStringList lines = iniLines(fixture.path(QStringLiteral("zelk.ini")));
        // -8 × 15 = -120 and 300 × 15 = 4500 twips. The options are the defaults, since no file
        // was written.
        const QStringList expected = {
            u"[MainWindow]"_s,      u"PosLeft=-120"_s,     u"PosTop= 4500"_s,
            u"[Option]"_s,          u"IntervalSec= 3"_s,   u"StartExitSec= 10"_s,
            u"StartExitRate= 15"_s, u"CountDownSec= 10"_s, u"HowToExit= 1"_s,
            u"ForceExit=1"_s,
        };
        for (const QString &line : expected) {
            QVERIFY2(lines.contains(line), qPrintable(line));
        }
    }

    // A termination signal or the end of the session while the setup dialog
    // is open: the dialog closes as Cancel, the settings as they were are
    // saved, and the window closes.
    void closeOnRequestCancelsDialogsThenSaves() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        window.show();
        onModal<frmSetup>([&](frmSetup *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("txtCPUchkInterval"))->setText(u"9"_s);
            // The close request comes while the setup dialog is modal, with a new interval typed.
            window.closeOnRequest();
        });
        window.show_SetupForm();
        QVERIFY(!window.isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        // The typed 9 is dropped, and the settings saved are those from before the dialog.
        QCOMPARE(fixture.options.IntervalSec, 3.0);
        QVERIFY(iniLines(fixture.path(QStringLiteral("zelk.ini")))
                    .contains(QStringLiteral("IntervalSec= 3")));
    }

    // A countdown open when the request comes closes without its exit, even
    // when its last second is nearly up.
    void closeOnRequestDuringACountdownEndsWithoutAnExit() {
        MainFormFixture fixture;
        fixture.writeFile(QStringLiteral("zelk.ini"), "[Option]\nCountDownSec=1\n");
        frmMainForm &window = fixture.create();
        window.show();
        onModal<frmCountDown>([&](frmCountDown *) {
            // 900 ms of the one-second countdown pass before the request.
            QTest::qWait(900);
            window.closeOnRequest();
        });
        action(window, QStringLiteral("Menu_popup_now_cmd(1)"))->trigger();
        // 300 ms more, past where the countdown's second would have run out.
        QTest::qWait(300);
        QVERIFY(fixture.exitPlatform.requests.empty());
        QCOMPARE(fixture.endProgramCalls, 0);
        QVERIFY(!window.isVisible());
        // The settings were still saved on closing.
        QVERIFY(QFile::exists(fixture.path(QStringLiteral("zelk.ini"))));
    }

    void closeOnRequestSavesOnce() {
        MainFormFixture fixture;
        frmMainForm &window = fixture.create();
        window.show();
        window.closeOnRequest();
        const QString ini = fixture.path(QStringLiteral("zelk.ini"));
        // The file from the first save is removed.
        QVERIFY(QFile::remove(ini));
        window.closeOnRequest();
        // The second call writes nothing: the window saves once.
        QVERIFY(!QFile::exists(ini));
    }
};

QTEST_MAIN(tst_frmMainForm)
#include "tst_frmMainForm.moc"
