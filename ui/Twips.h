// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

// Window geometry is laid out in twips (1440 per inch). These conversions use
// the logical DPI of the screen the window is on, so the windows keep their
// intended size at any DPI (15 twips per pixel at 96 DPI).
class Twips {
public:
    static constexpr double perInch = 1440.0;

    // Conversions for a given DPI, rounded to the nearest pixel or twip.
    static int toPixels(double twips, double dpi);
    static double fromPixels(int pixels, double dpi);

    // Conversions for the primary screen (or the given one).
    static int toPixelsX(double twips, const QScreen *screen = nullptr);
    static int toPixelsY(double twips, const QScreen *screen = nullptr);
    static double fromPixelsX(int pixels, const QScreen *screen = nullptr);
    static double fromPixelsY(int pixels, const QScreen *screen = nullptr);
    static QRect rect(double left, double top, double width, double height,
                      const QScreen *screen = nullptr);
    static QSize size(double width, double height, const QScreen *screen = nullptr);
    static QPoint point(double left, double top, const QScreen *screen = nullptr);

    // The size of the whole screen, in twips.
    static double screenWidth(const QScreen *screen = nullptr);
    static double screenHeight(const QScreen *screen = nullptr);
};
