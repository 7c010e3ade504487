// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppVersion.h"
#include "CaptionFit.h"
#include "FixedDialogCheck.h"
#include "TestFiles.h"
#include "addin/MessageAddin.h"
#include "platform/files/LocalFileStore.h"
#include "ui/frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_frmAbout : public QObject {
    Q_OBJECT

private:
    // Declared before m_addin because members are built in declaration order and m_addin takes
    // m_files in its initializer.
    platform::LocalFileStore m_files;
    MessageAddin m_addin{m_files};
    // Parent of every dialog built here. The icon set in initTestCase is the picture iconOnGrey
    // expects on Pic_Icon.
    QWidget m_mainWindow;

    // findChild returns null when no child has that name and type, so each caller depends on the
    // form's object names. T defaults to QWidget so geometry checks need no cast.
    template <class T = QWidget> static T *child(frmAbout &dialog, const char *name) {
        return dialog.findChild<T *>(QLatin1String(name));
    }

private Q_SLOTS:
    // Runs once before the first test. It gives the main window a 32x32 solid blue icon, which the
    // dialog copies and iconOnGrey reads back pixel by pixel.
    void initTestCase() {
        QImage blue(32, 32, QImage::Format_ARGB32);
        blue.fill(Qt::blue);
        m_mainWindow.setWindowIcon(QIcon(QPixmap::fromImage(blue)));
    }

    // 377x107 pixels equals 5655x1605 twips at 15 twips per pixel. Likewise the expected position
    // halves, 3172.5 and 5197.5 twips, come to 211.5 and 346.5 pixels, rounded to 212 and 347.
    void layoutInPixels() {
        frmAbout dialog(m_addin, &m_mainWindow);
        QCOMPARE(dialog.size(), QSize(377, 107));
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        const std::pair<const char *, QRect> places[] = {
            {"Pic_Icon", {8, 16, 41, 41}},       {"Label1", {64, 16, 57, 17}},
            {"Lbl_Version", {120, 16, 113, 17}}, {"lblCopyright", {64, 36, 177, 17}},
            {"btn_OKbutton", {136, 80, 97, 21}},
        };
        for (const auto &[name, place] : places) {
            QCOMPARE(child(dialog, name)->geometry(), place);
        }
        // Designed 13 pixels high; a taller font makes it taller.
        const QRect addinLine = child(dialog, "lblAddinCopyright")->geometry();
        // Only the add-in line's top, left and width are fixed. Keeping its bottom below 80 stops
        // a tall font from reaching the OK button, whose top is at y=80.
        QCOMPARE(addinLine.topLeft(), QPoint(64, 56));
        QCOMPARE(addinLine.width(), 305);
        QVERIFY(addinLine.height() >= 13);
        QVERIFY(addinLine.bottom() < 80);
        // (12000 - 5655) / 2 and (12000 - 1605) / 2 twips.
        QCOMPARE(dialog.pos(), QPoint(212, 347));
    }

    // m_addin never had InitMessages called, so the add-in line stays empty. Every label must be
    // plain text, so add-in text with tags is shown as typed, as addinTitle checks.
    void texts() {
        frmAbout dialog(m_addin, &m_mainWindow);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Zelkのﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(child<QLabel>(dialog, "Label1")->text(), QStringLiteral("Zelk Ver."));
        QCOMPARE(child<QLabel>(dialog, "Lbl_Version")->text(),
                 frmAbout::versionText(AppVersion::major, AppVersion::minor, AppVersion::revision));
        QVERIFY(!child<QLabel>(dialog, "lblCopyright")->text().isEmpty());
        QCOMPARE(child<QLabel>(dialog, "lblAddinCopyright")->text(), QString());
        QCOMPARE(child<QPushButton>(dialog, "btn_OKbutton")->text(), QStringLiteral("OK"));
        for (QLabel *label : dialog.findChildren<QLabel *>()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
        QCOMPARE(dialog.parentWidget(), &m_mainWindow);
        verifyFixedDialog(dialog);
        // QCOMPARE failures inside verifyFixedDialog only return from that helper, so this check
        // ends the test at that point.
        QVERIFY(!QTest::currentTestFailed());
    }

    void nothingIsCutOff() {
        frmAbout dialog(m_addin, &m_mainWindow);
        QVERIFY2(clippedCaptions(dialog).isEmpty(),
                 qPrintable(clippedCaptions(dialog).join(u", "_s)));
    }

    void versionText() {
        // The minor number is not zero-padded: 10 gives "1.10", not "1.1".
        QCOMPARE(frmAbout::versionText(0, 5, 6), QStringLiteral("0.5 (Build 6)"));
        QCOMPARE(frmAbout::versionText(1, 10, 120), QStringLiteral("1.10 (Build 120)"));
    }

    // Pic_Icon is 41x41 and the picture 32x32. A grab at (38,38) therefore lands outside the
    // picture and must show the grey (192,192,192) filled background.
    void iconOnGrey() {
        frmAbout dialog(m_addin, &m_mainWindow);
        auto *icon = child<QLabel>(dialog, "Pic_Icon");
        const QImage picture = icon->pixmap().toImage();
        QCOMPARE(picture.size(), QSize(32, 32));
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(icon->autoFillBackground());
        QCOMPARE(icon->palette().color(QPalette::Window), QColor(192, 192, 192));
        const QImage shown = icon->grab().toImage();
        QCOMPARE(shown.pixelColor(1, 1), QColor(Qt::blue));
        QCOMPARE(shown.pixelColor(38, 38), QColor(192, 192, 192));
    }

    void onlyOkCloses() {
        frmAbout dialog(m_addin, &m_mainWindow);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *ok = child<QPushButton>(dialog, "btn_OKbutton");
        QCOMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());
        // close() returns false because the dialog ignores the close event. Only the OK button's
        // Return below accepts it.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QTest::keyClick(ok, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void spacePressesOk() {
        frmAbout dialog(m_addin, &m_mainWindow);
        dialog.show();
        dialog.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // OK has focus on showing, as onlyOkCloses checks, so Space goes to it and closes the
        // dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!dialog.isVisible());
    }

    void addinTitle() {
        QTemporaryDir folder;
        TestFiles::write(folder.filePath(QStringLiteral("zelkmsg.ini")),
                         "[Global]\nAddinTitle=English <b>add-in</b>\n");
        // Its own file store and add-in keep this ini away from m_addin, which the other tests
        // expect to be empty. The folder path is passed with a trailing slash.
        platform::LocalFileStore files;
        MessageAddin addin(files);
        addin.InitMessages(QString(folder.path() + QLatin1Char('/')));
        frmAbout dialog(addin, &m_mainWindow);
        QCOMPARE(child<QLabel>(dialog, "lblAddinCopyright")->text(),
                 QStringLiteral("English <b>add-in</b>"));
    }
};

// QTEST_MAIN builds the application object and runs each private slot in declaration order.
QTEST_MAIN(tst_frmAbout)
#include "tst_frmAbout.moc"
