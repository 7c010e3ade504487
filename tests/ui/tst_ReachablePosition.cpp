// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReachablePosition.h"

#include <QTest>

// Where a saved window position still lets the user take hold of the window.
class tst_ReachablePosition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows put a 140 x 110 frame against a 1920 x 1080 first screen and a 1280 x 1024 second
    // screen to its right, and the test passes a 24-pixel title bar. "partly off to the right" at
    // x 1872 leaves 48 pixels of the frame on the first screen and is reachable, while x 1873
    // leaves 47 and is not, so these two rows pin the horizontal boundary at 48.
    void titleBarOnAScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<bool>("reachable");
        const QRect first(0, 0, 1920, 1080);
        const QRect second(1920, 0, 1280, 1024);
        const QSize window(140, 110);
        QTest::newRow("inside") << QRect(QPoint(500, 400), window) << QList{first} << true;
        QTest::newRow("partly off to the left")
            << QRect(QPoint(-80, 300), window) << QList{first} << true;
        QTest::newRow("partly off to the right")
            << QRect(QPoint(1920 - 48, 300), window) << QList{first} << true;
        QTest::newRow("too little on the right")
            << QRect(QPoint(1920 - 47, 300), window) << QList{first} << false;
        // At y -20 only 4 of the bar's 24 pixels lie below the top edge, which is too few; at y
        // -12 half of it, 12 pixels, is enough.
        QTest::newRow("body on screen, title bar above it")
            << QRect(QPoint(500, -20), window) << QList{first} << false;
        QTest::newRow("half the title bar below the top")
            << QRect(QPoint(500, -12), window) << QList{first} << true;
        // The bar spans y 1070 to 1094, so only 10 of its pixels are above the first screen's
        // bottom at 1080.
        QTest::newRow("title bar below the bottom")
            << QRect(QPoint(500, 1070), window) << QList{first} << false;
        QTest::newRow("far off every screen")
            << QRect(QPoint(-30000, -30000), window) << QList{first, second} << false;
        QTest::newRow("on the second screen")
            << QRect(QPoint(2500, 600), window) << QList{first, second} << true;
        QTest::newRow("on a second screen that is gone")
            << QRect(QPoint(2500, 600), window) << QList{first} << false;
        // The bar spans x 1800 to 1940 and y 1050 to 1074: its 120 pixels left of x 1920 lie fully
        // on the first screen, while the 20 beside them lie below the second screen's bottom at
        // 1024.
        QTest::newRow("below the first, beside the taller second")
            << QRect(QPoint(1800, 1050), window) << QList{first, second} << true;
        // With an empty screen list no position can be reachable.
        QTest::newRow("no screen at all") << QRect(QPoint(0, 0), window) << QList<QRect>{} << false;
    }

    void titleBarOnAScreen() {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, screens);
        QFETCH(bool, reachable);
        QCOMPARE(ReachablePosition::titleBarOnAScreen(frame, 24, screens), reachable);
    }
};

// No application object is made, since the checked function takes only rectangles and a list of
// screens.
QTEST_APPLESS_MAIN(tst_ReachablePosition)
#include "tst_ReachablePosition.moc"
