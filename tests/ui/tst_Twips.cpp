// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <limits>

class tst_Twips : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At 96 DPI one pixel is 15 twips (1440 per inch), so 2040 gives 136; 5362.5 gives 357.5,
    // which rounds away from zero to 358; at 144 DPI a pixel is 10 twips, so 2040 gives 204.
    void toPixels_data() {
        QTest::addColumn<double>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15 twips at 96 DPI") << 15.0 << 96.0 << 1;
        QTest::newRow("client width") << 2040.0 << 96.0 << 136;
        QTest::newRow("half rounds away") << 5362.5 << 96.0 << 358;
        QTest::newRow("negative") << -120.0 << 96.0 << -8;
        QTest::newRow("at 144 DPI") << 2040.0 << 144.0 << 204;
        // Results past the int range clamp to plus or minus 1000000000, infinity included, and NaN
        // yields 0.
        QTest::newRow("far beyond any screen") << 1.0e30 << 96.0 << 1000000000;
        QTest::newRow("far before any screen") << -1.0e30 << 96.0 << -1000000000;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 96.0 << 1000000000;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 96.0 << 0;
    }

    void toPixels() {
        QFETCH(double, twips);
        QFETCH(double, dpi);
        QFETCH(int, pixels);
        QCOMPARE(Twips::toPixels(twips, dpi), pixels);
    }

    void fromPixels() {
        // These rows are the exact inverses of three toPixels rows.
        QCOMPARE(Twips::fromPixels(1, 96), 15.0);
        QCOMPARE(Twips::fromPixels(-8, 96), -120.0);
        QCOMPARE(Twips::fromPixels(204, 144), 2040.0);
    }

    // The offscreen platform the widget tests run on: 96 DPI, 800 x 800.
    void screenInTwips() {
        // 800 pixels times 15 twips per pixel gives 12000.
        QCOMPARE(Twips::screenWidth(), 12000.0);
        QCOMPARE(Twips::screenHeight(), 12000.0);
        // Each twip value divides by 15: 120, 840, 1095 and 375 become left 8, top 56, width 73
        // and height 25.
        QCOMPARE(Twips::rect(120, 840, 1095, 375), QRect(8, 56, 73, 25));
    }
};

QTEST_MAIN(tst_Twips)
#include "tst_Twips.moc"
