// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"
#include "FixedDialogCheck.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"
#include "TestFiles.h"
#include "addin/MessageAddin.h"
#include "core/ActivityConditionRows.h"
#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "platform/session/SleepAvailability.h"
#include "ui/frmSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using platform::SleepAvailability;

// What logind would say, set by the test.
class FakeSleepAvailability : public SleepAvailability {
public:
    // Counts calls and asks nothing; sleepOptionsFollowWhatLogindSays expects dialog creation to
    // call refresh exactly once.
    void refresh() override { ++refreshes; }
    // Forwards to setAnswer of SleepAvailability so a test can deliver an answer at any moment,
    // including after the dialog already exists.
    void answerWith(const Answer &answer) { setAnswer(answer); }
    // Number of refresh calls so far, starting at 0 for each fixture.
    int refreshes = 0;
};

// The dialog over a stand-in main window, counting saves and beeps.
struct SetupFixture {
    // Read by setOptions2Form in create and written when OK is accepted, so tests set fields
    // before create and check them after OK.
    Options options;
    platform::LocalFileStore files;
    // Members are built in declaration order, and files is declared above addin, so files already
    // exists when addin is given it.
    MessageAddin addin{files};
    // Raised by the save callback handed to the dialog; tests expect 1 after OK and 0 after any
    // cancel.
    int saves = 0;
    // Raised by the beep callback; the keystroke tests count one per refused key.
    int beeps = 0;
    FakeSleepAvailability sleep;
    // Starts as the full standard table; moreRowsGrowTheGroupAndTheDialog appends rows before
    // create, which is when the dialog reads them.
    QList<ActivityConditionRow> rows = ActivityConditionRows::all();
    // Declared before dialog, so it is destroyed after it; the dialog is its child, and destroying
    // mainWindow first would delete the dialog under the unique_ptr.
    QWidget mainWindow;
    std::unique_ptr<frmSetup> dialog;

    // Both lambdas capture this, so the fixture must outlive the dialog; it does, because it owns
    // it. Calling create again replaces the previous dialog.
    frmSetup &create() {
        dialog = std::make_unique<frmSetup>(
            SetupServices{options, addin, [this] { ++saves; }, [this] { ++beeps; }, &sleep, rows},
            &mainWindow);
        // Copies options into the controls; every test that reads a control's starting text or
        // state relies on this call.
        dialog->setOptions2Form();
        return *dialog;
    }

    // Tests that depend on focus, real key or mouse events, or isVisible use this; create alone
    // leaves the dialog hidden.
    frmSetup &createShown() {
        frmSetup &shown = create();
        shown.show();
        shown.activateWindow();
        // A timeout only warns, so a later focus check is what fails if activation never happened.
        if (!QTest::qWaitForWindowActive(&shown)) {
            qWarning("the setup dialog did not become active");
        }
        return shown;
    }

    // findChild searches all descendants by object name and returns null when none matches; create
    // must have run first.
    template <class T = QWidget> T *child(const QString &name) const {
        return dialog->findChild<T *>(name);
    }
    // Shorthand for the line edits, which are all looked up by Latin-1 object names.
    QLineEdit *box(const char *name) const { return child<QLineEdit>(QLatin1String(name)); }
};

class tst_frmSetup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Suspend and hibernate are offered only when logind says yes or
    // challenge; otherwise the option is off and says why. An answer that
    // comes while the dialog is open changes it at once.
    void sleepOptionsFollowWhatLogindSays_data() {
        // Each row gives the word for both sleep modes, whether they are offered, and a text the
        // tooltip must contain.
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("why");
        QTest::newRow("yes") << u"yes"_s << true << QString();
        QTest::newRow("challenge") << u"challenge"_s << true << QString();
        QTest::newRow("no") << u"no"_s << false << u"許可されていません"_s;
        QTest::newRow("na") << u"na"_s << false << u"このマシンではできません"_s;
        // A null QString stands for logind giving no answer at all.
        QTest::newRow("no answer") << QString() << false << u"答えがありません"_s;
    }

    void sleepOptionsFollowWhatLogindSays() {
        QFETCH(QString, word);
        QFETCH(bool, offered);
        QFETCH(QString, why);
        SetupFixture fixture;
        fixture.create();
        // One refresh comes from create itself, before any answer has been given.
        QCOMPARE(fixture.sleep.refreshes, 1);
        // The answer arrives after creation, so this also checks that the dialog updates controls
        // that already exist.
        fixture.sleep.answerWith({word, word});
        // optHowExit(2) and optHowExit(3) are the suspend and hibernate options, as the rows of
        // sleepModesGoBothWays pair them.
        for (const char *name : {"optHowExit(2)", "optHowExit(3)"}) {
            auto *option = fixture.child<QRadioButton>(QLatin1String(name));
            QCOMPARE(option->isEnabled(), offered);
            // When offered, the tooltip must be empty; when not, it must contain the reason. The
            // actual tooltip is printed on failure.
            QVERIFY2(why.isEmpty() ? option->toolTip().isEmpty() : option->toolTip().contains(why),
                     qPrintable(option->toolTip()));
        }
    }

    void sleepModesGoBothWays_data() {
        QTest::addColumn<double>("mode");
        QTest::addColumn<QString>("option");
        // HowToExit 4 selects suspend and 5 selects hibernate.
        QTest::newRow("suspend") << 4.0 << u"optHowExit(2)"_s;
        QTest::newRow("hibernate") << 5.0 << u"optHowExit(3)"_s;
    }

    void sleepModesGoBothWays() {
        QFETCH(double, mode);
        QFETCH(QString, option);
        SetupFixture fixture;
        // Answered yes before create so both sleep options are enabled when the form is filled.
        fixture.sleep.answerWith({u"yes"_s, u"yes"_s});
        fixture.options.HowToExit = mode;
        fixture.create();
        QVERIFY(fixture.child<QRadioButton>(option)->isChecked());
        // A sleep mode is a real choice, so the test-mode note stays hidden.
        QVERIFY(fixture.child<QLabel>(u"lblTestMode"_s)->isHidden());
        // Overwritten with 1 so the final comparison proves setForm2Options read the checked radio
        // button rather than leaving the old value.
        fixture.options.HowToExit = 1;
        fixture.dialog->setForm2Options();
        QCOMPARE(fixture.options.HowToExit, mode);
    }

    void layoutInPixels() {
        SetupFixture fixture;
        frmSetup &dialog = fixture.create();
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog.size(), QSize(468, 278));
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // Rectangles are x, y, width, height in the parent's coordinates; the last check shows
        // txtStartExitSec sits in fraStartExit, so its rectangle is relative to that group.
        const std::pair<const char *, QRect> places[] = {
            {"fraCPUusageChk", {8, 8, 217, 49}},
            {"fraHowToExit", {8, 64, 217, 125}},
            {"fraStartExit", {240, 8, 217, 65}},
            {"fraCountDown", {240, 80, 217, 45}},
            {"txtCPUchkInterval", {136, 16, 41, 18}},
            {"txtStartExitSec", {136, 36, 41, 18}},
            {"lblCaptions(4)", {24, 40, 113, 17}},
            {"optHowExit(1)", {24, 36, 185, 17}},
            {"optHowExit(2)", {24, 52, 185, 17}},
            {"optHowExit(3)", {24, 68, 185, 17}},
            {"chkForceExit", {24, 92, 185, 25}},
            {"btnOK", {240, 136, 105, 21}},
            {"btnCancel", {352, 136, 105, 21}},
            // What else keeps the machine on: a group of its own below.
            {"fraWaitFor", {8, 196, 449, 73}},
            {"txtNetworkKBps", {120, 16, 57, 18}},
            {"txtDiskKBps", {120, 36, 57, 18}},
            {"lblCaptions(9)", {184, 20, 33, 17}},
            {"chkInhibitors", {256, 18, 185, 17}},
            {"chkUserInput", {256, 50, 185, 17}},
        };
        // QVERIFY2 comes first so a missing name fails with that name instead of crashing on a
        // null pointer.
        for (const auto &[name, place] : places) {
            QWidget *widget = fixture.child(QLatin1String(name));
            QVERIFY2(widget, name);
            QCOMPARE(widget->geometry(), place);
        }
        QCOMPARE(fixture.child(QStringLiteral("txtStartExitSec"))->parentWidget()->objectName(),
                 QStringLiteral("fraStartExit"));
    }

    // A table with more rows than the group has room for: each row gets its
    // control below the last of its column, its caption from the message
    // file, and the group and the dialog grow by as much; every control that
    // was there keeps its place.
    void moreRowsGrowTheGroupAndTheDialog() {
        // An unchanged dialog used as the reference for where every standard control should stay.
        SetupFixture classic;
        classic.create();
        QTemporaryDir folder;
        // The file supplies msg31 to msg33 only, so the row that asks for msg34 must fall back to
        // its built-in caption.
        TestFiles::write(folder.filePath(u"zelkmsg.ini"_s),
                         "[SetupForm]\nmsg31=Printer\nmsg32=pages/s\nmsg33=A backup\n");
        SetupFixture grown;
        // Unlike addinCaptions, the folder path is passed without a trailing slash; the caption
        // checks below show the file is read all the same.
        grown.addin.InitMessages(folder.path());
        // Builds a SetupForm message reference: a number looked up in the message file and the
        // built-in text used when the file lacks it.
        const auto message = [](int number, const QString &builtIn) {
            return ActivityConditionRow::Message{u"SetupForm"_s, number, builtIn};
        };
        using Kind = ActivityConditionRow::Kind;
        // A number row: range 0 to 99, default 5, with a caption and a unit label, like the
        // network and disk rows.
        grown.rows.append({.name = u"printer"_s,
                           .kind = Kind::Threshold,
                           .section = u"Activity"_s,
                           .key = u"PrinterPages"_s,
                           .defaultValue = 5,
                           .from = 0,
                           .to = 99,
                           .control = u"txtPrinterPages"_s,
                           .caption = message(31, u"印刷"_s),
                           .unit = message(32, u"枚/秒"_s)});
        // A switch row with default 1, so its check box starts checked.
        grown.rows.append({.name = u"backup"_s,
                           .kind = Kind::Switch,
                           .section = u"Activity"_s,
                           .key = u"Backups"_s,
                           .defaultValue = 1,
                           .control = u"chkBackups"_s,
                           .caption = message(33, u"バックアップ"_s)});
        // Default 0, so unchecked; message 34 is absent from the file, so the built-in caption
        // shows.
        grown.rows.append({.name = u"call"_s,
                           .kind = Kind::Switch,
                           .section = u"Activity"_s,
                           .key = u"Calls"_s,
                           .defaultValue = 0,
                           .control = u"chkCalls"_s,
                           .caption = message(34, u"通話"_s)});
        // The stored 7 overrides the row's default 5, and the box must show 7.
        grown.options.activity.set(u"printer"_s, 7);
        frmSetup &dialog = grown.create();

        // Two switch rows and one number row more: 32 pixels taller.
        QCOMPARE(dialog.size(), QSize(468, 278 + 32));
        // The new switches sit at y 66 and 82, 16 apart after chkUserInput at 50, so the switch
        // column grows by 32; the number row adds only 20 (36 to 56), so the taller column sets
        // the growth.
        QCOMPARE(grown.child(u"fraWaitFor"_s)->geometry(), QRect(8, 196, 449, 73 + 32));
        // Every named control of the reference dialog must exist in the grown one at the same
        // place; fraWaitFor is the one exception because it grew, and unnamed widgets cannot be
        // matched.
        const auto classicWidgets = classic.dialog->findChildren<QWidget *>();
        for (const QWidget *widget : classicWidgets) {
            if (!widget->objectName().isEmpty() && widget->objectName() != u"fraWaitFor"_s) {
                QWidget *same = grown.child(widget->objectName());
                QVERIFY2(same, qPrintable(widget->objectName()));
                QCOMPARE(same->geometry(), widget->geometry());
            }
        }
        // The number row takes two caption indices, 12 for its caption and 13 for its unit, after
        // the twelve standard ones, and reuses the x positions of the network row's caption, box
        // and unit.
        const std::pair<const char *, QRect> places[] = {
            {"lblCaptions(12)", {24, 60, 93, 17}},  {"txtPrinterPages", {120, 56, 57, 18}},
            {"lblCaptions(13)", {184, 60, 33, 17}}, {"chkBackups", {256, 66, 185, 17}},
            {"chkCalls", {256, 82, 185, 17}},
        };
        for (const auto &[name, place] : places) {
            QWidget *widget = grown.child(QLatin1String(name));
            QVERIFY2(widget, name);
            // Every new control belongs to the activity group, not to the dialog itself.
            QCOMPARE(widget->parentWidget(), grown.child(u"fraWaitFor"_s));
            QCOMPARE(widget->geometry(), place);
        }
        QCOMPARE(grown.child<QLabel>(u"lblCaptions(12)"_s)->text(), u"Printer"_s);
        QCOMPARE(grown.child<QLabel>(u"lblCaptions(13)"_s)->text(), u"pages/s"_s);
        QCOMPARE(grown.child<QCheckBox>(u"chkBackups"_s)->text(), u"A backup"_s);
        // Message 34 is not in the file, so the built-in text is used.
        QCOMPARE(grown.child<QCheckBox>(u"chkCalls"_s)->text(), u"通話"_s);

        // Shown and stored as their rows say.
        QCOMPARE(grown.box("txtPrinterPages")->text(), u"7"_s);
        // Not stored in options, so the row's default 1 applies.
        QVERIFY(grown.child<QCheckBox>(u"chkBackups"_s)->isChecked());
        QVERIFY(!grown.child<QCheckBox>(u"chkCalls"_s)->isChecked());
        grown.box("txtPrinterPages")->setText(u"12"_s);
        grown.child<QCheckBox>(u"chkCalls"_s)->setChecked(true);
        // Writes all rows back: the edited box gives 12, the untouched switch keeps 1, and the
        // newly checked switch gives 1.
        dialog.setForm2Options();
        QCOMPARE(grown.options.activity.value(u"printer"_s), 12.0);
        QCOMPARE(grown.options.activity.value(u"backup"_s), 1.0);
        QCOMPARE(grown.options.activity.value(u"call"_s), 1.0);

        // In the focus order after the others, in the order of the table.
        QStringList after;
        // Walks from the last standard control until the chain wraps to the first box, collecting
        // only tab-focusable widgets, so labels and groups are skipped.
        for (QWidget *widget = grown.child(u"chkUserInput"_s)->nextInFocusChain();
             widget != grown.box("txtCPUchkInterval"); widget = widget->nextInFocusChain()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                after << widget->objectName();
            }
        }
        QCOMPARE(after, (QStringList{u"txtPrinterPages"_s, u"chkBackups"_s, u"chkCalls"_s}));
    }

    void captionsAndWindow() {
        SetupFixture fixture;
        // An icon is set on the parent so the dialog's icon can be compared with it; equal cache
        // keys mean the same icon.
        fixture.mainWindow.setWindowIcon(QIcon(QStringLiteral(":/icons/zelk.png")));
        frmSetup &dialog = fixture.create();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("設定"));
        QCOMPARE(dialog.parentWidget(), &fixture.mainWindow);
        // Checks made inside this helper stop only the helper, so the failure flag is tested right
        // after it returns.
        verifyFixedDialog(dialog);
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(dialog.windowIcon().cacheKey(), fixture.mainWindow.windowIcon().cacheKey());
        const std::pair<const char *, const char16_t *> titles[] = {
            {"fraCPUusageChk", u"CPU使用率監視"},
            {"fraHowToExit", u"Windows終了方法"},
            {"fraStartExit", u"Windows終了条件"},
            {"fraCountDown", u"終了時カウントダウン"}};
        for (const auto &[name, title] : titles) {
            QCOMPARE(fixture.child<QGroupBox>(QLatin1String(name))->title(),
                     QString::fromUtf16(title));
        }
        QCOMPARE(fixture.child<QGroupBox>(QStringLiteral("fraWaitFor"))->title(),
                 QStringLiteral("次の間は終了を待つ"));
        // Indices 0 to 11 in order, each caption followed by its unit label.
        const char16_t *labels[] = {u"監視間隔",     u"秒",   u"使用率しきい値",     u"％",
                                    u"継続秒数",     u"秒",   u"カウントダウン秒数", u"秒",
                                    u"ネットワーク", u"KB/s", u"ディスク",           u"KB/s"};
        for (int index = 0; index < 12; ++index) {
            auto *label = fixture.child<QLabel>(QStringLiteral("lblCaptions(%1)").arg(index));
            QCOMPARE(label->text(), QString::fromUtf16(labels[index]));
            // Plain text keeps any markup in a caption from being interpreted, which addinCaptions
            // depends on.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(fixture.child<QRadioButton>(QStringLiteral("optHowExit(0)"))->text(),
                 QStringLiteral("Windowsを終了"));
        QCOMPARE(fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->text(),
                 QStringLiteral("再起動"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkForceExit"))->text(),
                 QStringLiteral("他アプリに終了を通知しない"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkInhibitors"))->text(),
                 QStringLiteral("アプリの停止抑制"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkRemoteLogins"))->text(),
                 QStringLiteral("リモートログイン"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkUserInput"))->text(),
                 QStringLiteral("キーボード・マウス操作"));
        QCOMPARE(fixture.child<QPushButton>(QStringLiteral("btnOK"))->text(), QStringLiteral("OK"));
        QCOMPARE(fixture.child<QPushButton>(QStringLiteral("btnCancel"))->text(),
                 QStringLiteral("ｷｬﾝｾﾙ"));
        // Only this box's alignment is checked.
        QVERIFY(fixture.box("txtStartExitRate")->alignment() & Qt::AlignRight);
    }

    void nothingIsCutOff() {
        SetupFixture fixture;
        fixture.create();
        // Lists any captions that do not fit their controls, joined into the failure message.
        QVERIFY2(clippedCaptions(*fixture.dialog).isEmpty(),
                 qPrintable(clippedCaptions(*fixture.dialog).join(u", "_s)));
    }

    // (12000 - 7020) / 2 twips across; (12000 - 3690) / 2 - 1000 down.
    void opensCentredAndRaised() {
        SetupFixture fixture;
        // Checked straight after create, before show, so the position is already set before the
        // dialog appears.
        QCOMPARE(fixture.create().pos(), QPoint(166, 194));
    }

    void focusOrder() {
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        // The first box holds the focus once the dialog is active.
        QCOMPARE(QApplication::focusWidget(), fixture.box("txtCPUchkInterval"));
        // The settings of old first, in their order; the new group follows.
        const QStringList expected = {
            u"txtCPUchkInterval"_s, u"optHowExit(0)"_s, u"optHowExit(1)"_s,    u"optHowExit(2)"_s,
            u"optHowExit(3)"_s,     u"chkForceExit"_s,  u"txtStartExitRate"_s, u"txtStartExitSec"_s,
            u"txtCountdownSec"_s,   u"btnOK"_s,         u"btnCancel"_s,        u"txtNetworkKBps"_s,
            u"txtDiskKBps"_s,       u"chkInhibitors"_s, u"chkRemoteLogins"_s,  u"chkUserInput"_s};
        QStringList order;
        QWidget *widget = fixture.box("txtCPUchkInterval");
        // A do-while so the walk starts at the first box and stops when the chain comes back to
        // it, visiting the whole cycle once.
        do {
            // Only widgets that take Tab focus count; the expected list has 16 of them.
            if (widget->focusPolicy() & Qt::TabFocus) {
                order << widget->objectName();
            }
            widget = widget->nextInFocusChain();
        } while (widget != fixture.box("txtCPUchkInterval"));
        QCOMPARE(order, expected);
        dialog.hide();
    }

    void filledFromTheDefaults() {
        SetupFixture fixture;
        fixture.create();
        // All values come from a default-constructed Options.
        QCOMPARE(fixture.box("txtCPUchkInterval")->text(), QStringLiteral("3"));
        QCOMPARE(fixture.box("txtStartExitRate")->text(), QStringLiteral("15"));
        QCOMPARE(fixture.box("txtStartExitSec")->text(), QStringLiteral("10"));
        QCOMPARE(fixture.box("txtCountdownSec")->text(), QStringLiteral("10"));
        // optHowExit(0) is the choice that exitModeShownAndKept ties to HowToExit 1.
        QVERIFY(fixture.child<QRadioButton>(QStringLiteral("optHowExit(0)"))->isChecked());
        QVERIFY(!fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->isChecked());
        QVERIFY(fixture.child<QCheckBox>(QStringLiteral("chkForceExit"))->isChecked());
        QCOMPARE(fixture.box("txtNetworkKBps")->text(), QStringLiteral("50"));
        QCOMPARE(fixture.box("txtDiskKBps")->text(), QStringLiteral("1000"));
        // All three switches start on.
        for (const char *name : {"chkInhibitors", "chkRemoteLogins", "chkUserInput"}) {
            QVERIFY2(fixture.child<QCheckBox>(QLatin1String(name))->isChecked(), name);
        }
    }

    // Each activity can be turned off: a threshold by 0, the others by their
    // switch. OK stores them; Cancel keeps what was there.
    void activitySettingsAreShownAndStored() {
        SetupFixture fixture;
        // A fractional value is shown as is, even though typing a point is refused.
        fixture.options.activity.set(u"disk"_s, 2.5); // from a hand-edited file
        // For a switch, 0 means off, so the box starts unchecked.
        fixture.options.activity.set(u"remote login"_s, 0);
        frmSetup &dialog = fixture.create();
        QCOMPARE(fixture.box("txtDiskKBps")->text(), QStringLiteral("2.5"));
        QVERIFY(!fixture.child<QCheckBox>(QStringLiteral("chkRemoteLogins"))->isChecked());

        // 0 turns the network threshold off; 250000 is within the 0 to 1000000 range.
        fixture.box("txtNetworkKBps")->setText(QStringLiteral("0"));
        fixture.box("txtDiskKBps")->setText(QStringLiteral("250000"));
        fixture.child<QCheckBox>(QStringLiteral("chkInhibitors"))->setChecked(false);
        fixture.child<QCheckBox>(QStringLiteral("chkRemoteLogins"))->setChecked(true);
        fixture.child<QCheckBox>(QStringLiteral("chkUserInput"))->setChecked(false);
        // OK accepts, calls the save callback once and writes every activity value.
        fixture.child<QPushButton>(QStringLiteral("btnOK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(fixture.saves, 1);
        QCOMPARE(fixture.options.activity.value(u"network"_s), 0.0);
        QCOMPARE(fixture.options.activity.value(u"disk"_s), 250000.0);
        // Switch rows are read back through isOn, number rows through value.
        QVERIFY(!fixture.options.activity.isOn(u"inhibitor"_s));
        QVERIFY(fixture.options.activity.isOn(u"remote login"_s));
        QVERIFY(!fixture.options.activity.isOn(u"user input"_s));
    }

    void exitModeShownAndKept_data() {
        QTest::addColumn<double>("howToExit");
        QTest::addColumn<bool>("shutDownSelected");
        QTest::addColumn<bool>("restartSelected");
        QTest::addColumn<double>("afterOk");
        // Columns: stored value, whether shut down and restart are checked, and the value OK
        // writes back.
        QTest::newRow("shut down") << 1.0 << true << false << 1.0;
        QTest::newRow("restart") << 2.0 << false << true << 2.0;
        QTest::newRow("pretend") << 3.0 << false << false << 3.0;
        // 7, 1.5 and 0 match no option, so neither is checked and OK stores 3, the test mode.
        QTest::newRow("invalid 7") << 7.0 << false << false << 3.0;
        QTest::newRow("invalid 1.5") << 1.5 << false << false << 3.0;
        QTest::newRow("invalid 0") << 0.0 << false << false << 3.0;
    }

    // Neither option set means the test mode, and the dialog says so.
    void exitModeShownAndKept() {
        QFETCH(double, howToExit);
        QFETCH(bool, shutDownSelected);
        QFETCH(bool, restartSelected);
        QFETCH(double, afterOk);
        SetupFixture fixture;
        fixture.options.HowToExit = howToExit;
        // Shown, because the note's isVisible is only true on a visible window.
        fixture.createShown();
        QCOMPARE(fixture.child<QRadioButton>(QStringLiteral("optHowExit(0)"))->isChecked(),
                 shutDownSelected);
        QCOMPARE(fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->isChecked(),
                 restartSelected);
        const QLabel *note = fixture.child<QLabel>(QStringLiteral("lblTestMode"));
        // The note shows exactly when OK will store 3: for 3 itself and for every invalid value.
        QCOMPARE(note->isVisible(), afterOk == 3.0);
        QCOMPARE(note->text(), QStringLiteral("テストモード"));
        // With neither option checked, OK writes 3, which covers the invalid rows.
        fixture.child<QPushButton>(QStringLiteral("btnOK"))->click();
        QCOMPARE(fixture.options.HowToExit, afterOk);
    }

    // Choosing an option leaves the test mode: the note goes, OK stores it.
    void choosingAnOptionLeavesTheTestMode() {
        SetupFixture fixture;
        fixture.options.HowToExit = 3;
        fixture.createShown();
        const QLabel *note = fixture.child<QLabel>(QStringLiteral("lblTestMode"));
        QVERIFY(note->isVisible());
        // The note carries a tooltip explaining the test mode.
        QVERIFY(!note->toolTip().isEmpty());
        // Restart is optHowExit(1), stored as 2.
        fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->click();
        QVERIFY(!note->isVisible());
        fixture.child<QPushButton>(QStringLiteral("btnOK"))->click();
        QCOMPARE(fixture.options.HowToExit, 2.0);
        QCOMPARE(fixture.saves, 1);
    }

    void okCopiesTheControlsAndSaves() {
        SetupFixture fixture;
        // A fraction not typed in the dialog survives OK unchanged.
        fixture.options.IntervalSec = 2.5; // from a hand-edited file
        frmSetup &dialog = fixture.create();
        QCOMPARE(fixture.box("txtCPUchkInterval")->text(), QStringLiteral("2.5"));
        // An empty threshold is allowed and is stored as 0.
        fixture.box("txtStartExitRate")->setText(QString());
        // 65535 is the largest accepted value for the seconds boxes.
        fixture.box("txtStartExitSec")->setText(QStringLiteral("65535"));
        fixture.box("txtCountdownSec")->setText(QStringLiteral("30"));
        fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->setChecked(true);
        fixture.child<QCheckBox>(QStringLiteral("chkForceExit"))->setChecked(false);
        fixture.child<QPushButton>(QStringLiteral("btnOK"))->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(fixture.saves, 1);
        QCOMPARE(fixture.options.IntervalSec, 2.5);
        QCOMPARE(fixture.options.StartExitRate, 0.0);
        QCOMPARE(fixture.options.StartExitSec, 65535.0);
        QCOMPARE(fixture.options.CountDownSec, 30.0);
        QCOMPARE(fixture.options.HowToExit, 2.0);
        QCOMPARE(fixture.options.ForceExit, false);
    }

    void cancelEscAndCloseStoreNothing_data() {
        QTest::addColumn<QString>("how");
        // QTest turns const char * into a QString for this column.
        QTest::newRow("Cancel") << "Cancel";
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close request") << "close";
    }

    void cancelEscAndCloseStoreNothing() {
        QFETCH(QString, how);
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        fixture.box("txtCPUchkInterval")->setText(QStringLiteral("9"));
        fixture.child<QCheckBox>(QStringLiteral("chkForceExit"))->setChecked(false);
        if (how == u"Cancel"_s) {
            fixture.child<QPushButton>(QStringLiteral("btnCancel"))->click();
        } else if (how == u"Esc"_s) {
            // Escape on any control rejects the dialog.
            QTest::keyClick(fixture.box("txtCPUchkInterval"), Qt::Key_Escape);
        } else {
            // Closing a dialog rejects it as well.
            dialog.close();
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(fixture.saves, 0);
        // 3 and true are the defaults, so nothing typed before closing reached the options.
        QCOMPARE(fixture.options.IntervalSec, 3.0);
        QCOMPARE(fixture.options.ForceExit, true);
    }

    // Enter (either key) and Space press OK or Cancel when that button has the
    // focus; there is no default button, so Enter anywhere else presses
    // nothing. "open" means the dialog is still there, nothing saved.
    void keysOnEachControl_data() {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome");
        // Each key is tried on both buttons; Space is only tried there.
        const std::pair<const char *, int> keys[] = {
            {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
        // OK accepts and saves; Cancel rejects without saving.
        const std::pair<const char *, const char *> buttons[] = {{"btnOK", "accepted"},
                                                                 {"btnCancel", "rejected"}};
        for (const auto &[button, outcome] : buttons) {
            for (const auto &[keyName, key] : keys) {
                // Row names such as "btnOK Return" come from the printf-style format.
                QTest::addRow("%s %s", button, keyName) << button << key << outcome;
            }
        }
        // Controls where Enter must leave the dialog open.
        const char *others[] = {"txtCPUchkInterval", "txtStartExitRate", "txtStartExitSec",
                                "txtCountdownSec",   "optHowExit(0)",    "optHowExit(1)",
                                "chkForceExit",      "txtNetworkKBps",   "txtDiskKBps",
                                "chkInhibitors",     "chkUserInput"};
        for (const char *other : others) {
            for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
                QTest::addRow("%s %s", other, key == Qt::Key_Return ? "Return" : "Enter")
                    << other << key << "open";
            }
        }
    }

    void keysOnEachControl() {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        QWidget *widget = fixture.child(focus);
        QVERIFY(widget);
        // Focus can only land because createShown made the window active.
        widget->setFocus();
        QCOMPARE(QApplication::focusWidget(), widget);
        // The key is stored as int in the data and cast back here.
        QTest::keyClick(widget, Qt::Key(key));
        QCOMPARE(dialog.isVisible(), outcome == u"open"_s);
        QCOMPARE(fixture.saves, outcome == u"accepted"_s ? 1 : 0);
        if (outcome != u"open"_s) {
            // The result is only meaningful once the dialog has closed.
            QCOMPARE(dialog.result(),
                     int(outcome == u"accepted"_s ? QDialog::Accepted : QDialog::Rejected));
        }
    }

    void keystrokeFilter_data() {
        // Columns: key code, text the event carries, modifiers, cursor position in "12", the
        // expected text afterwards and the expected beep count.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");
        const int none = Qt::NoModifier;
        // With the cursor at 2, after "12", the digit is appended: "125".
        QTest::newRow("digit") << int(Qt::Key_5) << "5" << none << 2 << "125" << 0;
        // With the cursor at 0, the digit goes in front: "012".
        QTest::newRow("digit in front") << int(Qt::Key_0) << "0" << none << 0 << "012" << 0;
        // Refused keys leave "12" unchanged and beep once each.
        QTest::newRow("letter") << int(Qt::Key_A) << "a" << none << 2 << "12" << 1;
        QTest::newRow("capital") << int(Qt::Key_E) << "E" << int(Qt::ShiftModifier) << 2 << "12"
                                 << 1;
        QTest::newRow("minus") << int(Qt::Key_Minus) << "-" << none << 2 << "12" << 1;
        QTest::newRow("point") << int(Qt::Key_Period) << "." << none << 2 << "12" << 1;
        QTest::newRow("blank") << int(Qt::Key_Space) << " " << none << 2 << "12" << 1;
        // No key code, only text; the character is still refused, as chkNumericInputCodes shows
        // for 0xFF11.
        QTest::newRow("full-width digit") << int(Qt::Key_unknown) << "１" << none << 2 << "12" << 1;
        // Enter in a box is refused with a beep and, as the final check shows, does not close the
        // dialog.
        QTest::newRow("Enter") << int(Qt::Key_Return) << "\r" << none << 2 << "12" << 1;
        QTest::newRow("keypad Enter")
            << int(Qt::Key_Enter) << "\r" << int(Qt::KeypadModifier) << 2 << "12" << 1;
        // Backspace passes the filter and removes the 2 before the cursor.
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << "\b" << none << 2 << "1" << 0;
        // Delete at the cursor's front removes the 1 and is not beeped.
        QTest::newRow("Delete") << int(Qt::Key_Delete) << "\x7f" << none << 0 << "2" << 0;
        // A key with no text, like Home, goes through without a beep.
        QTest::newRow("Home") << int(Qt::Key_Home) << "" << none << 2 << "12" << 0;
    }

    void keystrokeFilter() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, modifiers);
        QFETCH(int, cursor);
        QFETCH(QString, after);
        QFETCH(int, beeps);
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        QLineEdit *box = fixture.box("txtStartExitSec");
        box->setFocus();
        box->setText(QStringLiteral("12"));
        box->setCursorPosition(cursor);
        // sendKeyEvent takes the row's text explicitly, so an event can carry a character with no
        // key code of its own.
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key(key), text,
                            Qt::KeyboardModifiers(modifiers));
        QCOMPARE(box->text(), after);
        QCOMPARE(fixture.beeps, beeps);
        QVERIFY(dialog.isVisible());
    }

    void arrowKeysMoveTheCursor() {
        SetupFixture fixture;
        fixture.createShown();
        QLineEdit *box = fixture.box("txtCountdownSec");
        box->setFocus();
        box->setText(QStringLiteral("12"));
        // setText leaves the cursor at the end, 2; Left moves it to 1, so the 3 goes between the
        // digits: "132".
        QTest::keyClick(box, Qt::Key_Left);
        QTest::keyClick(box, Qt::Key_3);
        QCOMPARE(box->text(), QStringLiteral("132"));
        QCOMPARE(fixture.beeps, 0);
    }

    void pastedTextIsNotFiltered() {
        SetupFixture fixture;
        fixture.createShown();
        QLineEdit *box = fixture.box("txtCPUchkInterval");
        box->setFocus();
        box->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("2.5"));
        // Ctrl+V pastes text that typing would refuse, since the point passes here and no beep
        // sounds.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->text(), QStringLiteral("2.5"));
        QCOMPARE(fixture.beeps, 0);
    }

    // chkNumericInput takes the code by reference and returns it; a refused code is returned as 0,
    // the argument is set to 0, and one beep sounds.
    void chkNumericInputCodes() {
        SetupFixture fixture;
        frmSetup &dialog = fixture.create();
        // Digits 48 to 57 pass unchanged.
        for (int code = '0'; code <= '9'; ++code) {
            int keyAscii = code;
            QCOMPARE(dialog.chkNumericInput(keyAscii), code);
            QCOMPARE(keyAscii, code);
        }
        int backspace = 8;
        // Backspace, 8, passes without a beep.
        QCOMPARE(dialog.chkNumericInput(backspace), 8);
        QCOMPARE(fixture.beeps, 0);
        // '/' (47) and ':' (58) sit just outside the digit range, 13 is carriage return, and
        // 0xFF11 is a full-width digit; five refusals, five beeps.
        for (int code : {int('/'), int(':'), int('-'), 13, 0xFF11}) {
            int keyAscii = code;
            QCOMPARE(dialog.chkNumericInput(keyAscii), 0);
            QCOMPARE(keyAscii, 0);
        }
        QCOMPARE(fixture.beeps, 5);
    }

    void rangeCheckOnLeavingABox_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Bounds: interval 1 to 60, threshold 0 to 100, both seconds boxes 1 to 65535, both rates
        // 0 to 1000000.
        const QString interval = QStringLiteral("1から60の値を指定してください");
        const QString seconds = QStringLiteral("1から65535の値を指定してください");
        QTest::newRow("interval 0") << "txtCPUchkInterval"
                                    << "0" << interval;
        QTest::newRow("interval 61") << "txtCPUchkInterval"
                                     << "61" << interval;
        // An empty interval is out of range, while an empty threshold or network rate is accepted.
        QTest::newRow("interval empty") << "txtCPUchkInterval"
                                        << "" << interval;
        QTest::newRow("interval 1") << "txtCPUchkInterval"
                                    << "1"
                                    << "";
        QTest::newRow("interval 60") << "txtCPUchkInterval"
                                     << "60"
                                     << "";
        // A pasted fraction inside the range is accepted.
        QTest::newRow("interval 2.5 pasted") << "txtCPUchkInterval"
                                             << "2.5"
                                             << "";
        QTest::newRow("threshold empty") << "txtStartExitRate"
                                         << ""
                                         << "";
        QTest::newRow("threshold 100") << "txtStartExitRate"
                                       << "100"
                                       << "";
        QTest::newRow("threshold 101") << "txtStartExitRate"
                                       << "101" << QStringLiteral("0から100の値を指定してください");
        QTest::newRow("seconds 65535") << "txtStartExitSec"
                                       << "65535"
                                       << "";
        QTest::newRow("seconds 65536") << "txtStartExitSec"
                                       << "65536" << seconds;
        QTest::newRow("seconds 0") << "txtStartExitSec"
                                   << "0" << seconds;
        QTest::newRow("countdown 65535") << "txtCountdownSec"
                                         << "65535"
                                         << "";
        QTest::newRow("countdown 65536") << "txtCountdownSec"
                                         << "65536" << seconds;
        const QString rate = QStringLiteral("0から1000000の値を指定してください");
        QTest::newRow("network 0") << "txtNetworkKBps"
                                   << "0"
                                   << "";
        QTest::newRow("network empty") << "txtNetworkKBps"
                                       << ""
                                       << "";
        QTest::newRow("network 1000000") << "txtNetworkKBps"
                                         << "1000000"
                                         << "";
        QTest::newRow("network 1000001") << "txtNetworkKBps"
                                         << "1000001" << rate;
        QTest::newRow("disk 2000000") << "txtDiskKBps"
                                      << "2000000" << rate;
    }

    void rangeCheckOnLeavingABox() {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SetupFixture fixture;
        fixture.createShown();
        // The data holds a QString, but box takes a Latin-1 C string.
        QLineEdit *edit = fixture.box(box.toLatin1().constData());
        edit->setFocus();
        edit->setText(text);
        // Created before the Tab so it records the notice that leaving the box raises.
        NoticeWatcher closer;
        // Tab moves the focus away, which is when the range check runs.
        QTest::keyClick(edit, Qt::Key_Tab);
        if (message.isEmpty()) {
            // Gives a late notice time to appear; none must, and the focus must really have moved
            // on.
            QTest::qWait(50);
            QCOMPARE(closer.notices.size(), 0);
            QVERIFY(QApplication::focusWidget() != edit);
            return;
        }
        // The notice appears asynchronously, hence QTRY.
        QTRY_COMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text, message);
        QCOMPARE(closer.notices[0].title, QStringLiteral("Zelk"));
        QCOMPARE(closer.notices[0].icon, QMessageBox::NoIcon);
        QCOMPARE(closer.notices[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // After the notice, the focus returns to the box and its text is kept, not reset.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->text(), text);
        // A second wait shows that returning the focus does not raise the notice again.
        QTest::qWait(50);
        QCOMPARE(closer.notices.size(), 1);
    }

    // A click on OK or Cancel that takes the focus from a box with a value out
    // of range brings the message and does not take effect; Esc still cancels.
    void clickOnAButtonWithAValueOutOfRange_data() {
        QTest::addColumn<QString>("buttonName");
        QTest::newRow("OK") << "btnOK";
        QTest::newRow("Cancel") << "btnCancel";
    }

    void clickOnAButtonWithAValueOutOfRange() {
        QFETCH(QString, buttonName);
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        QLineEdit *interval = fixture.box("txtCPUchkInterval");
        interval->setFocus();
        interval->setText(QStringLiteral("0"));
        NoticeWatcher closer;
        // A real mouse click moves the focus to the button, which triggers the check;
        // QAbstractButton::click() would not move it.
        QTest::mouseClick(fixture.child(buttonName), Qt::LeftButton);
        QTRY_COMPARE(closer.notices.size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), interval);
        QVERIFY(dialog.isVisible());
        QCOMPARE(fixture.saves, 0);
        // The button did not take effect: nothing was saved and the default 3 remains.
        QCOMPARE(fixture.options.IntervalSec, 3.0);

        // Escape rejects even while the value is still out of range, and raises no second notice.
        QTest::keyClick(interval, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(closer.notices.size(), 1);
        QCOMPARE(fixture.options.IntervalSec, 3.0);
    }

    // Two boxes out of range (only a hand-edited zelk.ini gives that): the
    // focus goes back to the first, and the second is checked when the user
    // leaves it, not in a loop.
    void twoBoxesOutOfRangeDoNotLoop() {
        SetupFixture fixture;
        // Both values are out of range, so both boxes start out of range.
        fixture.options.IntervalSec = 0;
        fixture.options.StartExitRate = 500;
        fixture.createShown();
        QLineEdit *interval = fixture.box("txtCPUchkInterval");
        QLineEdit *rate = fixture.box("txtStartExitRate");
        interval->setFocus();
        NoticeWatcher closer;
        // Leaving the interval box for the threshold box checks only the interval.
        QTest::mouseClick(rate, Qt::LeftButton);
        QTRY_COMPARE(closer.notices.size(), 1);
        QTRY_COMPARE(QApplication::focusWidget(), interval);
        // The wait shows that the focus leaving the threshold box on its way back raises no second
        // notice.
        QTest::qWait(100);
        QCOMPARE(closer.notices.size(), 1);
        QCOMPARE(closer.notices[0].text, QStringLiteral("1から60の値を指定してください"));

        // Now valid, so clicking the threshold box keeps the focus there.
        interval->setText(QStringLiteral("5"));
        QTest::mouseClick(rate, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), rate);
        // Leaving the threshold box is what finally checks its value.
        QTest::keyClick(rate, Qt::Key_Tab);
        QTRY_COMPARE(closer.notices.size(), 2);
        QCOMPARE(closer.notices[1].text, QStringLiteral("0から100の値を指定してください"));
        QTRY_COMPARE(QApplication::focusWidget(), rate);
    }

    void noCheckWhenTheDialogLosesTheFocus() {
        SetupFixture fixture;
        frmSetup &dialog = fixture.createShown();
        QLineEdit *interval = fixture.box("txtCPUchkInterval");
        interval->setFocus();
        interval->setText(QStringLiteral("0"));
        NoticeWatcher closer;
        // A separate top-level window takes the activation away from the dialog.
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QTest::qWait(50);
        // Losing and regaining window activation raised no notice, and the invalid box still has
        // the focus.
        QCOMPARE(closer.notices.size(), 0);
        QCOMPARE(QApplication::focusWidget(), interval);
    }

    void addinCaptions() {
        QTemporaryDir folder;
        QByteArray messages = "[SetupForm]\n";
        // Every message from 1 to 20 is "S<n> & <i>", so each caption shows which number it came
        // from and how & and markup are treated.
        for (int number = 1; number <= 20; ++number) {
            messages += QStringLiteral("msg%1=S%1 & <i>\n").arg(number).toUtf8();
        }
        TestFiles::write(folder.filePath(QStringLiteral("zelkmsg.ini")), messages);
        SetupFixture fixture;
        // Passed with a trailing slash here.
        fixture.addin.InitMessages(QString(folder.path() + QLatin1Char('/')));
        // Confirms the file was read, so a wrong caption points at the dialog, not at loading.
        QVERIFY(fixture.addin.msgFileLoaded());
        frmSetup &dialog = fixture.create();
        // The window title keeps a single ampersand.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("S1 & <i>"));
        QCOMPARE(fixture.child<QPushButton>(QStringLiteral("btnOK"))->text(),
                 QStringLiteral("S2 && <i>"));
        QCOMPARE(fixture.child<QPushButton>(QStringLiteral("btnCancel"))->text(),
                 QStringLiteral("S3 && <i>"));
        QCOMPARE(fixture.child<QGroupBox>(QStringLiteral("fraCPUusageChk"))->title(),
                 QStringLiteral("S4 && <i>"));
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(0)"))->text(),
                 QStringLiteral("S5 & <i>"));
        QCOMPARE(fixture.child<QRadioButton>(QStringLiteral("optHowExit(1)"))->text(),
                 QStringLiteral("S8 && <i>"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkForceExit"))->text(),
                 QStringLiteral("S9 && <i>"));
        QCOMPARE(fixture.child<QGroupBox>(QStringLiteral("fraCountDown"))->title(),
                 QStringLiteral("S13 && <i>"));
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(6)"))->text(),
                 QStringLiteral("S14 & <i>"));
        QCOMPARE(fixture.child<QGroupBox>(QStringLiteral("fraWaitFor"))->title(),
                 QStringLiteral("S15 && <i>"));
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(8)"))->text(),
                 QStringLiteral("S16 & <i>"));
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(10)"))->text(),
                 QStringLiteral("S17 & <i>"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkInhibitors"))->text(),
                 QStringLiteral("S18 && <i>"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkRemoteLogins"))->text(),
                 QStringLiteral("S19 && <i>"));
        QCOMPARE(fixture.child<QCheckBox>(QStringLiteral("chkUserInput"))->text(),
                 QStringLiteral("S20 && <i>"));
        // The unit labels keep their built-in texts.
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(1)"))->text(),
                 QStringLiteral("秒"));
        QCOMPARE(fixture.child<QLabel>(QStringLiteral("lblCaptions(9)"))->text(),
                 QStringLiteral("KB/s"));
    }
};

// QTEST_MAIN supplies main, which creates the application object the widgets need and runs each
// private slot as a test, with every _data slot feeding the slot of the same name.
QTEST_MAIN(tst_frmSetup)
#include "tst_frmSetup.moc"
