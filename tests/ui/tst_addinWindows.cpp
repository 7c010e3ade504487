// SPDX-License-Identifier: GPL-3.0-or-later
#include "CaptionFit.h"
#include "MainFormFixture.h"
#include "ModalWatch.h"
#include "NoticeWatcher.h"
#include "TestFiles.h"
#include "core/ExitMode.h"
#include "ui/frmAbout.h"
#include "ui/frmCountDown.h"
#include "ui/frmSetup.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// The message add-in and the add-in icon as the user meets them: the real
// main window over fakes opens every other window the way the user does, and
// each window is read for what it shows, captions, titles, notices and icon.

namespace {

// Each fixture kind named in the data rows, such as "distinct" or "icon", is a subfolder of this
// one holding the file that arrange copies.
const QString fixtures = QStringLiteral(ZELK_TEST_FIXTURE_DIR "/ui");
// Expected for each covered text when a message file is present but yields no message for its key.
const QString undefined = QStringLiteral("未定義");

// What the user reads on a control. A label must show its text as plain text;
// a button or frame caption must show every "&" as written, so "&&" is one
// "&" on the screen and no single "&" may be left to mark a mnemonic.
QString shown(const QWidget &widget) {
    // A label in any other format than plain text gets a "[markup] " prefix, so it can never equal
    // an expected text and the mismatch shows the cause.
    if (const auto *label = qobject_cast<const QLabel *>(&widget)) {
        const QString text = label->text();
        return label->textFormat() == Qt::PlainText ? text : QStringLiteral("[markup] ") + text;
    }
    // A widget that is neither a button nor a group box leaves the caption empty. For "a&&b" the
    // mnemonic is empty and the result is "a&b"; for "a&b" the mnemonic is set and the prefix is
    // added.
    QString caption;
    if (const auto *button = qobject_cast<const QAbstractButton *>(&widget)) {
        caption = button->text();
    } else if (const auto *frame = qobject_cast<const QGroupBox *>(&widget)) {
        caption = frame->title();
    }
    if (!QKeySequence::mnemonic(caption).isEmpty()) {
        return QStringLiteral("[mnemonic] ") + caption;
    }
    return caption.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// The title as the window system gets it, after Qt has dealt with "[*]".
QString shownTitle(const QWidget &window) {
    // Before the window is shown there is no window handle, so the "[not shown] " prefix makes
    // such a title fail against any expected text.
    return window.windowHandle() ? window.windowHandle()->title()
                                 : QStringLiteral("[not shown] ") + window.windowTitle();
}

// Like shown(), a notice in rich or auto format gets a prefix so it cannot match plain expected
// text.
QString shownNotice(const NoticeWatcher::Notice &notice) {
    return notice.textFormat == Qt::PlainText ? notice.text
                                              : QStringLiteral("[markup] ") + notice.text;
}

// Every icon is brought to one pixel format so that images from a window icon, a label pixmap and
// a resource compare pixel for pixel with ==.
QImage comparable(const QPixmap &pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Everything the windows showed, by window and control ("setup2/btnOK" is
// the OK button at the second opening of the setup dialog).
struct Seen {
    // Keyed as in the covered table, e.g. "countdown2/lblToDo" or "main/cmdStartExitRsv.armed".
    QMap<QString, QString> texts;
    QMap<QString, QImage> icons;

    // Only labels, buttons and group boxes that have an object name are recorded; unnamed controls
    // are skipped, and the title is kept under "<window>/title".
    void recordControls(const QString &window, const QWidget &root) {
        texts[window + QStringLiteral("/title")] = shownTitle(root);
        for (const QWidget *child : root.findChildren<QWidget *>()) {
            const bool captioned = qobject_cast<const QLabel *>(child) ||
                                   qobject_cast<const QAbstractButton *>(child) ||
                                   qobject_cast<const QGroupBox *>(child);
            if (captioned && !child->objectName().isEmpty()) {
                texts[window + QLatin1Char('/') + child->objectName()] = shown(*child);
            }
        }
    }

    // Submenus are walked depth first right after the item that opens them, separators are
    // dropped, and the item texts are joined with "|", which is the form of the "main/menu" row of
    // the built-in texts.
    void recordMenu(const QString &key, const QMenu &menu) {
        QStringList items;
        std::function<void(const QMenu &)> walk = [&](const QMenu &from) {
            for (const QAction *item : from.actions()) {
                if (!item->isSeparator()) {
                    items << item->text();
                }
                if (item->menu()) {
                    walk(*item->menu());
                }
            }
        };
        walk(menu);
        texts[key] = items.join(QLatin1Char('|'));
    }
};

// Which texts come from the message file: the key of what was seen, and the
// section and message number that replace it ("Global" stands for AddinTitle).
struct Covered {
    const char *seen;
    const char *section;
    int number;
};

// The reserve button's idle state appears twice with message 3, since clicking it twice must bring
// back the same caption.
const Covered coveredTexts[] = {
    {"main/fraCPUusage", "MainForm", 1},
    {"main/CmdSetup", "MainForm", 2},
    {"main/cmdStartExitRsv.idle", "MainForm", 3},
    {"main/cmdStartExitRsv.armed", "MainForm", 4},
    {"main/cmdStartExitRsv.idleAgain", "MainForm", 3},
    {"setup/title", "SetupForm", 1},
    {"setup/btnOK", "SetupForm", 2},
    {"setup/btnCancel", "SetupForm", 3},
    {"setup/fraCPUusageChk", "SetupForm", 4},
    {"setup/lblCaptions(0)", "SetupForm", 5},
    {"setup/fraHowToExit", "SetupForm", 6},
    {"setup/optHowExit(0)", "SetupForm", 7},
    {"setup/optHowExit(1)", "SetupForm", 8},
    {"setup/chkForceExit", "SetupForm", 9},
    {"setup/fraStartExit", "SetupForm", 10},
    {"setup/lblCaptions(2)", "SetupForm", 11},
    {"setup/lblCaptions(4)", "SetupForm", 12},
    {"setup/fraCountDown", "SetupForm", 13},
    {"setup/lblCaptions(6)", "SetupForm", 14},
    {"countdown/title", "CountDownForm", 1},
    {"countdown/lblCaptions0", "CountDownForm", 2},
    {"countdown/lblCaptions1", "CountDownForm", 3},
    {"countdown/lblCaptions2", "CountDownForm", 4},
    {"countdown/btnCancel", "CountDownForm", 5},
    {"countdown/notice", "CountDownForm", 6},
    {"countdown1/lblToDo", "CountDownForm", 7},
    {"countdown2/lblToDo", "CountDownForm", 8},
    {"about/lblAddinCopyright", "Global", 0},
};

// The built-in texts, the covered ones and a sample of those the message file
// never replaces.
const std::pair<const char *, const char *> builtInTexts[] = {
    {"main/title", "Zelk"},
    {"main/fraCPUusage", "CPU使用率"},
    {"main/lblPercent", "%"},
    {"main/CmdSetup", "設定"},
    {"main/cmdStartExitRsv.idle", "予約開始待"},
    {"main/cmdStartExitRsv.armed", "終了予約中"},
    {"main/cmdStartExitRsv.idleAgain", "予約開始待"},
    {"main/menu", "設定...|バージョン情報...|今すぐに実行|Windows終了|再起動|スリープ|休止状態"},
    {"setup/title", "設定"},
    {"setup/btnOK", "OK"},
    {"setup/btnCancel", "ｷｬﾝｾﾙ"},
    {"setup/fraCPUusageChk", "CPU使用率監視"},
    {"setup/lblCaptions(0)", "監視間隔"},
    {"setup/lblCaptions(1)", "秒"},
    {"setup/fraHowToExit", "Windows終了方法"},
    {"setup/optHowExit(0)", "Windowsを終了"},
    {"setup/optHowExit(1)", "再起動"},
    {"setup/chkForceExit", "他アプリに終了を通知しない"},
    {"setup/fraStartExit", "Windows終了条件"},
    {"setup/lblCaptions(2)", "使用率しきい値"},
    {"setup/lblCaptions(3)", "％"},
    {"setup/lblCaptions(4)", "継続秒数"},
    {"setup/lblCaptions(5)", "秒"},
    {"setup/fraCountDown", "終了時カウントダウン"},
    {"setup/lblCaptions(6)", "カウントダウン秒数"},
    {"setup/lblCaptions(7)", "秒"},
    {"countdown/title", "カウントダウン"},
    {"countdown/lblCaptions0", "あと"},
    {"countdown/lblCaptions1", "秒で"},
    {"countdown/lblCaptions2", "します"},
    {"countdown/btnCancel", "中止"},
    {"countdown/notice", "中止しました"},
    {"countdown/noticeTitle", "Zelk"},
    {"countdown1/lblToDo", "Windowsを終了"},
    {"countdown2/lblToDo", "再起動"},
    {"countdown3/lblToDo", "終了するふり"},
    {"about/title", "Zelkのﾊﾞｰｼﾞｮﾝ情報"},
    {"about/Label1", "Zelk Ver."},
    {"about/lblAddinCopyright", ""},
    {"about/btn_OKbutton", "OK"},
};

// How often each dialog is opened; every opening must show the same.
const QMap<QString, QStringList> openings = {
    {QStringLiteral("setup"), {QStringLiteral("setup1"), QStringLiteral("setup2")}},
    {QStringLiteral("about"), {QStringLiteral("about1"), QStringLiteral("about2")}},
    {QStringLiteral("countdown"),
     {QStringLiteral("countdown1"), QStringLiteral("countdown2"), QStringLiteral("countdown3")}},
};

// "setup/btnOK" becomes "setup1/btnOK" and "setup2/btnOK"; a window not in openings, such as
// "main" or "countdown2", keeps its own name as the only instance.
void putForEveryOpening(QMap<QString, QString> &expected, const QString &key, const QString &text) {
    const QString window = key.section(QLatin1Char('/'), 0, 0);
    const QString control = key.section(QLatin1Char('/'), 1);
    const QStringList instances = openings.value(window, {window});
    for (const QString &instance : instances) {
        expected[instance + QLatin1Char('/') + control] = text;
    }
}

// A message of the file by section and number; the add-in title is number 0
// of "Global".
using MessageText = std::function<QString(const QString &section, int number)>;

// What every window should show: with no message file loaded (message empty)
// the built-in texts; otherwise the covered texts from message, and an empty
// action text for Pretend, for which the file has no key.
QMap<QString, QString> expectedTexts(const MessageText &message) {
    // Built-in texts go in first and covered ones overwrite them, so uncovered controls keep their
    // built-in text even when a file is loaded.
    QMap<QString, QString> expected;
    for (const auto &[key, text] : builtInTexts) {
        putForEveryOpening(expected, QString::fromUtf8(key), QString::fromUtf8(text));
    }
    if (message) {
        for (const Covered &covered : coveredTexts) {
            putForEveryOpening(expected, QString::fromUtf8(covered.seen),
                               message(QString::fromUtf8(covered.section), covered.number));
        }
        // Set after the covered texts so that it replaces Pretend's built-in text.
        expected[QStringLiteral("countdown3/lblToDo")] = QString();
    }
    return expected;
}

// The messages of the fixtures: each one's own id (A1, M1 to M4, S1 to S14,
// C1 to C8), in the markup fixture wrapped in markup.
QString messageId(const QString &section, int number) {
    // "SetupForm", 5 gives "S5" and "CountDownForm", 8 gives "C8", from the section's first letter
    // and the number.
    if (section == QLatin1String("Global")) {
        return QStringLiteral("A1");
    }
    return section.left(1) + QString::number(number);
}

// "built-in" gives an empty function, which expectedTexts takes as no file loaded; any kind not
// named here, such as "distinct", uses messageId.
MessageText messagesOf(const QString &kind) {
    if (kind == QLatin1String("built-in")) {
        return {};
    }
    if (kind == QLatin1String("undefined")) {
        return [](const QString &section, int) {
            return section == QLatin1String("Global") ? QString() : undefined;
        };
    }
    if (kind == QLatin1String("markup")) {
        return [](const QString &section, int number) {
            // Each message mixes a tag, a single and a double ampersand, an image tag and the
            // title placeholder, so shown(), shownNotice() and shownTitle() catch rich text, a
            // stray mnemonic or a swallowed "[*]"; "SetupForm", 2 gives "<b>S2</b> a&b && <img
            // src=x> [*]".
            return QStringLiteral("<b>%1</b> a&b && <img src=x> [*]")
                .arg(messageId(section, number));
        };
    }
    return messageId;
}

// Files or other things named like the add-in's files, put beside the
// program before it starts.
void arrange(MainFormFixture &fixture, const QString &fileName, const QString &what) {
    // With "none" nothing is made, so the program finds no file of that name.
    const QString path = fixture.path(fileName);
    if (what == QLatin1String("none")) {
        return;
    }
    if (what == QLatin1String("empty file")) {
        fixture.writeFile(fileName, QByteArray());
    } else if (what == QLatin1String("garbage")) {
        // The header of an icon file, then nonsense.
        fixture.writeFile(fileName, QByteArrayLiteral("\x00\x00\x01\x00 this is no picture"));
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir(fixture.folder.path()).mkdir(fileName));
    } else if (what == QLatin1String("fifo")) {
        // Made with owner read and write, and mkfifo must return 0.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == QLatin1String("unreadable")) {
        // The content is a valid message, so if it were read the texts would differ from the
        // "undefined" expectation.
        fixture.writeFile(fileName, "[MainForm]\nmsg1=readable after all\n");
        // Only the owner write bit is left, so an ordinary user cannot open the file for reading;
        // everyWindow skips the row when it still opens.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else {
        // Any other kind names a fixture folder: "distinct" copies
        // fixtures/ui/distinct/zelkmsg.ini, and a failed copy reports the kind.
        QVERIFY2(
            QFile::copy(fixtures + QLatin1Char('/') + what + QLatin1Char('/') + fileName, path),
            qPrintable(what));
    }
}

// The icons the windows may show, as probes of single pixels of the 32 x 32
// picture; the built-in icon is compared whole.
bool showsIcon(const QImage &image, const QString &icon, QString &why) {
    // Any size but 32 x 32 fails at once and gives the size as the reason.
    if (image.size() != QSize(32, 32)) {
        why = QStringLiteral("size %1 x %2").arg(image.width()).arg(image.height());
        return false;
    }
    if (icon == QLatin1String("built-in")) {
        const QImage builtIn = comparable(QIcon(QStringLiteral(":/icons/zelk.png")).pixmap(32, 32));
        why = QStringLiteral("not the built-in icon");
        return image == builtIn;
    }
    // The "icon" fixture is probed at three pixels and every other non-built-in kind, such as
    // "png-icon", at two.
    const QList<std::pair<QPoint, QColor>> probes =
        icon == QLatin1String("icon")
            ? QList<std::pair<QPoint, QColor>>{{{1, 1}, Qt::white},
                                               {{16, 16}, 0x008000},
                                               {{28, 28}, 0xff8000}}
            : QList<std::pair<QPoint, QColor>>{{{16, 16}, 0xffff00}, {{1, 1}, 0x8000ff}};
    for (const auto &[point, colour] : probes) {
        // The first probe that differs sets the reason and ends the check.
        if (image.pixelColor(point) != colour) {
            why = QStringLiteral("pixel %1,%2 is %3, not %4")
                      .arg(point.x())
                      .arg(point.y())
                      .arg(image.pixelColor(point).name(), colour.name());
            return false;
        }
    }
    return true;
}

// The messages Qt and the code under test log while the main window starts.
QStringList *loggedMessages = nullptr;

// Only valid while openEveryWindow has it pointed at its list; the handler is installed only
// during that time.
void logMessage(QtMsgType, const QMessageLogContext &, const QString &text) {
    loggedMessages->append(text);
}

} // namespace

class tst_addinWindows : public QObject {
    Q_OBJECT

private:
    // Starts the main window and opens every window from it the way the user
    // does, twice for the setup and version dialogs and once per exit mode for
    // the countdown, which is cancelled each time.
    static void openEveryWindow(MainFormFixture &fixture, Seen &seen, QStringList &logged) {
        // The handler is installed only around create(), so only messages from the main window's
        // start are kept, and the previous handler comes back before anything else runs.
        loggedMessages = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(logMessage);
        frmMainForm &window = fixture.create();
        qInstallMessageHandler(previous);
        loggedMessages = nullptr;

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        seen.recordControls(QStringLiteral("main"), window);
        // The popup menu is looked up by name and recorded whole, submenus included.
        seen.recordMenu(QStringLiteral("main/menu"),
                        *window.findChild<QMenu *>(QStringLiteral("Menu_popupmenu")));
        seen.icons[QStringLiteral("main")] = comparable(window.windowIcon().pixmap(32, 32));
        auto *reserve = window.findChild<QPushButton *>(QStringLiteral("cmdStartExitRsv"));
        seen.texts[QStringLiteral("main/cmdStartExitRsv.idle")] = shown(*reserve);
        // The first click arms the reservation and the second disarms it, and the caption is read
        // in each state.
        reserve->click();
        seen.texts[QStringLiteral("main/cmdStartExitRsv.armed")] = shown(*reserve);
        reserve->click();
        seen.texts[QStringLiteral("main/cmdStartExitRsv.idleAgain")] = shown(*reserve);

        // The button first, then the menu item.
        const std::function<void()> openSetup[] = {
            [&] { window.findChild<QPushButton *>(QStringLiteral("CmdSetup"))->click(); },
            [&] { window.findChild<QAction *>(QStringLiteral("Menu_setup"))->trigger(); }};
        for (int opening = 1; opening <= 2; ++opening) {
            const QString name = QStringLiteral("setup%1").arg(opening);
            // The handler is set up before the call that opens the dialog; it records the dialog
            // and then closes it by rejecting.
            onModal<frmSetup>([&](frmSetup *dialog) {
                seen.recordControls(name, *dialog);
                seen.icons[name] = comparable(dialog->windowIcon().pixmap(32, 32));
                dialog->reject();
            });
            // The first opening uses the button and the second the menu item, so both paths must
            // lead to the same texts.
            openSetup[opening - 1]();
        }

        for (int opening = 1; opening <= 2; ++opening) {
            const QString name = QStringLiteral("about%1").arg(opening);
            onModal<frmAbout>([&](frmAbout *dialog) {
                seen.recordControls(name, *dialog);
                seen.icons[name] =
                    comparable(dialog->findChild<QLabel *>(QStringLiteral("Pic_Icon"))->pixmap());
                dialog->accept();
            });
            // Both openings go through the same menu item; the icon is read from the dialog's
            // picture label rather than its window icon.
            window.findChild<QAction *>(QStringLiteral("Menu_VerInfo"))->trigger();
        }

        NoticeWatcher notices;
        for (int mode = 1; mode <= 3; ++mode) {
            const QString name = QStringLiteral("countdown%1").arg(mode);
            // Each pass sets the exit mode 1, 2 or 3 and a 30-second count before starting, and
            // the dialog is cancelled by a mouse click on its cancel button.
            fixture.options.HowToExit = mode;
            fixture.options.CountDownSec = 30;
            onModal<frmCountDown>([&](frmCountDown *dialog) {
                seen.recordControls(name, *dialog);
                seen.icons[name] = comparable(dialog->windowIcon().pixmap(32, 32));
                QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")),
                                  Qt::LeftButton);
            });
            const qsizetype before = notices.notices.size();
            window.startCountDown();
            // Each cancelled countdown must add exactly one notice, whose text and title are then
            // recorded as that opening's.
            QCOMPARE(notices.notices.size(), before + 1);
            seen.texts[name + QStringLiteral("/notice")] = shownNotice(notices.notices.last());
            seen.texts[name + QStringLiteral("/noticeTitle")] = notices.notices.last().title;
        }
        // Cancelling all three countdowns must neither request an exit nor end the program.
        QVERIFY(fixture.exitPlatform.requests.empty());
        QCOMPARE(fixture.endProgramCalls, 0);
    }

    // Only expected keys are checked: a seen control with no expected text is ignored, and an
    // expected one never recorded is reported as not seen.
    static QStringList mismatches(const QMap<QString, QString> &expected, const Seen &seen) {
        QStringList wrong;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            if (!seen.texts.contains(it.key())) {
                wrong << QStringLiteral("%1 not seen").arg(it.key());
            } else if (seen.texts.value(it.key()) != it.value()) {
                wrong << QStringLiteral("%1 shows \"%2\", not \"%3\"")
                             .arg(it.key(), seen.texts.value(it.key()), it.value());
            }
        }
        return wrong;
    }

private Q_SLOTS:
    void everyWindow_data() {
        QTest::addColumn<QString>("messageFile");
        QTest::addColumn<QString>("iconFile");
        QTest::addColumn<QString>("texts");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("iconRejected");

        // The columns are what to put as zelkmsg.ini, what to put as zelk.ico, the message kind
        // for expectedTexts, the icon kind for showsIcon, and whether one log line about the icon
        // is expected.
        QTest::newRow("neither file") << "none"
                                      << "none"
                                      << "built-in"
                                      << "built-in" << false;
        QTest::newRow("distinct messages, no icon") << "distinct"
                                                    << "none"
                                                    << "distinct"
                                                    << "built-in" << false;
        QTest::newRow("markup in every message") << "markup"
                                                 << "none"
                                                 << "markup"
                                                 << "built-in" << false;
        // An empty file, a folder, a FIFO and an unreadable file all expect the "undefined" texts,
        // not the built-in ones.
        QTest::newRow("empty message file") << "empty file"
                                            << "none"
                                            << "undefined"
                                            << "built-in" << false;
        QTest::newRow("folder named zelkmsg.ini") << "folder"
                                                  << "none"
                                                  << "undefined"
                                                  << "built-in" << false;
        QTest::newRow("FIFO named zelkmsg.ini") << "fifo"
                                                << "none"
                                                << "undefined"
                                                << "built-in" << false;
        QTest::newRow("unreadable zelkmsg.ini") << "unreadable"
                                                << "none"
                                                << "undefined"
                                                << "built-in" << false;
        QTest::newRow("icon, no message file") << "none"
                                               << "icon"
                                               << "built-in"
                                               << "icon" << false;
        QTest::newRow("icon and messages") << "distinct"
                                           << "icon"
                                           << "distinct"
                                           << "icon" << false;
        QTest::newRow("PNG inside the icon file") << "none"
                                                  << "png-icon"
                                                  << "built-in"
                                                  << "png-icon" << false;
        // A broken icon file leaves the built-in icon in place and must be reported in the log.
        QTest::newRow("garbage named zelk.ico") << "none"
                                                << "garbage"
                                                << "built-in"
                                                << "built-in" << true;
        QTest::newRow("garbage named zelk.ico, with messages") << "distinct"
                                                               << "garbage"
                                                               << "distinct"
                                                               << "built-in" << true;
        QTest::newRow("folder named zelk.ico") << "none"
                                               << "folder"
                                               << "built-in"
                                               << "built-in" << true;
        QTest::newRow("FIFO named zelk.ico") << "none"
                                             << "fifo"
                                             << "built-in"
                                             << "built-in" << true;
    }

    void everyWindow() {
        QFETCH(QString, messageFile);
        QFETCH(QString, iconFile);
        QFETCH(QString, texts);
        QFETCH(QString, icon);
        QFETCH(bool, iconRejected);

        MainFormFixture fixture;
        arrange(fixture, QStringLiteral("zelkmsg.ini"), messageFile);
        arrange(fixture, QStringLiteral("zelk.ico"), iconFile);
        // A QVERIFY failing inside arrange returns only from arrange, so the test has to stop here
        // itself.
        if (QTest::currentTestFailed()) {
            return;
        }
        // When the file can still be opened, as for a user who reads every file, the row cannot
        // test what it is meant to.
        if (messageFile == QLatin1String("unreadable") &&
            QFile(fixture.path(QStringLiteral("zelkmsg.ini"))).open(QIODevice::ReadOnly)) {
            QSKIP("this user reads any file; an unreadable one cannot be made");
        }
        Seen seen;
        QStringList logged;
        openEveryWindow(fixture, seen, logged);
        // openEveryWindow checks with QVERIFY and QCOMPARE, whose failure returns only from that
        // helper.
        if (QTest::currentTestFailed()) {
            return;
        }

        const QStringList wrong = mismatches(expectedTexts(messagesOf(texts)), seen);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));

        // The eight are main, setup1, setup2, about1, about2 and countdown1 to countdown3.
        QCOMPARE(seen.icons.size(), 8);
        for (auto it = seen.icons.cbegin(); it != seen.icons.cend(); ++it) {
            QString why;
            QVERIFY2(showsIcon(it.value(), icon, why),
                     qPrintable(it.key() + QStringLiteral(": ") + why));
        }

        if (iconRejected) {
            // A rejected icon must give exactly one single-line message naming the file's path and
            // the built-in icon; any other row must log nothing at all.
            QCOMPARE(logged.size(), 1);
            QVERIFY2(logged.first().contains(fixture.path(QStringLiteral("zelk.ico"))) &&
                         logged.first().contains(QStringLiteral("built-in icon")),
                     qPrintable(logged.first()));
            QVERIFY(!logged.first().contains(QLatin1Char('\n')));
        } else {
            QVERIFY2(logged.isEmpty(), qPrintable(logged.join(QLatin1Char('\n'))));
        }
    }

    // The English add-in that comes with Zelk: no caption of any window is
    // cut off, neither in its width nor in its height.
    void englishAddinFitsEveryWindow() {
        MainFormFixture fixture;
        QVERIFY(QFile::copy(QStringLiteral(ZELK_EXAMPLES_DIR "/english/zelkmsg.ini"),
                            fixture.path(QStringLiteral("zelkmsg.ini"))));
        frmMainForm &window = fixture.create();
        QStringList clipped;
        // Besides the captions that clippedCaptions reports, a label with text is clipped in
        // height when its font's line height exceeds the label's height.
        auto check = [&clipped](const QWidget &shownWindow) {
            clipped << clippedCaptions(shownWindow);
            for (const QLabel *label : shownWindow.findChildren<QLabel *>()) {
                if (!label->text().isEmpty() && label->fontMetrics().height() > label->height()) {
                    clipped << QStringLiteral("%1 (height %2 > %3)")
                                   .arg(label->objectName())
                                   .arg(label->fontMetrics().height())
                                   .arg(label->height());
                }
            }
        };
        check(window);
        // The reserve button is armed so that its armed caption is checked as well.
        window.findChild<QPushButton *>(QStringLiteral("cmdStartExitRsv"))->click();
        check(window);
        onModal<frmSetup>([&](frmSetup *dialog) {
            check(*dialog);
            dialog->reject();
        });
        window.show_SetupForm();
        onModal<frmAbout>([&](frmAbout *dialog) {
            check(*dialog);
            dialog->accept();
        });
        window.showVersion();
        NoticeWatcher notices;
        // Only modes 1 and 2 are opened here, and each cancel adds one notice, hence two.
        for (int mode = 1; mode <= 2; ++mode) {
            onModal<frmCountDown>([&](frmCountDown *dialog) {
                check(*dialog);
                dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
            });
            window.startCountDownNow(static_cast<ExitMode>(mode));
        }
        QCOMPARE(notices.notices.size(), 2);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(", "))));
    }

    // The range message of the setup dialog and the countdown's notices at
    // zero have no message of the add-in: they stay Japanese.
    void otherMessageBoxesStayBuiltIn() {
        MainFormFixture fixture;
        arrange(fixture, QStringLiteral("zelkmsg.ini"), QStringLiteral("distinct"));
        frmMainForm &window = fixture.create();
        NoticeWatcher notices;

        onModal<frmSetup>([](frmSetup *dialog) {
            // This range check on the interval field gives the first of the three notices, the one
            // with the range message.
            dialog->chkFromTo(0, 1, 60,
                              dialog->findChild<QLineEdit *>(QStringLiteral("txtCPUchkInterval")));
            dialog->reject();
        });
        window.show_SetupForm();

        // With a one-second count and mode 3 the countdown runs out and gives the second notice
        // with its own title; mode 0 then gives the invalid-parameter notice.
        fixture.options.CountDownSec = 1;
        fixture.options.HowToExit = 3;
        window.startCountDown();
        fixture.options.HowToExit = 0;
        window.startCountDown();

        QCOMPARE(notices.notices.size(), 3);
        const std::pair<QString, QString> expected[] = {
            {QStringLiteral("1から60の値を指定してください"), QStringLiteral("Zelk")},
            {QStringLiteral("終了します。"), QStringLiteral("終了テスト")},
            {QStringLiteral("終了方法内部パラメタが不正"), QStringLiteral("Zelk")},
        };
        for (int index = 0; index < 3; ++index) {
            QCOMPARE(notices.notices[index].text, expected[index].first);
            QCOMPARE(notices.notices[index].title, expected[index].second);
        }
        // Neither the mode 3 countdown nor the invalid mode may request an exit or end the
        // program.
        QVERIFY(fixture.exitPlatform.requests.empty());
        QCOMPARE(fixture.endProgramCalls, 0);
    }

    // The real program says why it keeps its own icon in one line on
    // standard error, and nothing else.
    void realProgramReportsABrokenIconInOneLine() {
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("zelk"));
        // The binary is copied into its own folder so that the broken zelk.ico can sit beside it.
        QVERIFY(QFile::copy(QStringLiteral(ZELK_BINARY), program));
        const QString icon =
            TestFiles::write(folder.filePath(QStringLiteral("zelk.ico")), "this is no picture");
        QTemporaryDir runtime; // Qt wants one, and says so on stderr if there is none
        QProcess zelk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Zelk itself takes xcb wherever DISPLAY is set, unless told otherwise.
        environment.insert(QStringLiteral("ZELK_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // Removing the message pattern keeps the logged line in Qt's default form.
        environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        zelk.setProcessEnvironment(environment);
        zelk.start(program, {});
        QVERIFY(zelk.waitForStarted(10000));
        zelk.setReadChannel(QProcess::StandardError);
        // Waits up to 10 seconds for the first output on standard error, then briefly for any more
        // lines before ending the program.
        QVERIFY(zelk.waitForReadyRead(10000));
        QTest::qWait(200); // anything more it had to say
        zelk.terminate();
        QVERIFY(zelk.waitForFinished(10000));

        // Empty parts are dropped so that the trailing newline does not count as a second line.
        const QStringList lines = QString::fromLocal8Bit(zelk.readAllStandardError())
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(icon) &&
                     lines.first().contains(QStringLiteral("built-in icon")),
                 qPrintable(lines.first()));
    }
};

QTEST_MAIN(tst_addinWindows)
#include "tst_addinWindows.moc"
