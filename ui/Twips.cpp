// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// A null screen means the primary one; with no screen at all the callers fall back on 96 DPI or a
// zero size.
const QScreen *screenOrPrimary(const QScreen *screen) {
    return screen ? screen : QGuiApplication::primaryScreen();
}

double dpiX(const QScreen *screen) {
    const QScreen *s = screenOrPrimary(screen);
    return s ? s->logicalDotsPerInchX() : 96.0;
}

double dpiY(const QScreen *screen) {
    const QScreen *s = screenOrPrimary(screen);
    return s ? s->logicalDotsPerInchY() : 96.0;
}

} // namespace

// A position from a hand-edited zelk.ini can be any number; it ends up far
// off the screen rather than overflowing the pixel type.
int Twips::toPixels(double twips, double dpi) {
    // Clamping to a billion before lround keeps the result within int, and infinities end up there
    // too.
    constexpr double farthest = 1.0e9;
    // For example, 1500 twips at 96 DPI give 1500 * 96 / 1440 = 100 pixels.
    const double pixels = twips * dpi / perInch;
    // Neither clamp nor lround gets rid of NaN, so it is caught first and put at 0.
    if (std::isnan(pixels)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::clamp(pixels, -farthest, farthest)));
}

double Twips::fromPixels(int pixels, double dpi) {
    // Rounded to whole twips: one pixel is exactly 15 at 96 DPI and 12 at 120 DPI.
    return std::round(pixels * perInch / dpi);
}

int Twips::toPixelsX(double twips, const QScreen *screen) {
    return toPixels(twips, dpiX(screen));
}

int Twips::toPixelsY(double twips, const QScreen *screen) {
    return toPixels(twips, dpiY(screen));
}

double Twips::fromPixelsX(int pixels, const QScreen *screen) {
    return fromPixels(pixels, dpiX(screen));
}

double Twips::fromPixelsY(int pixels, const QScreen *screen) {
    return fromPixels(pixels, dpiY(screen));
}

QRect Twips::rect(double left, double top, double width, double height, const QScreen *screen) {
    return QRect(point(left, top, screen), size(width, height, screen));
}

QSize Twips::size(double width, double height, const QScreen *screen) {
    // Width uses the horizontal DPI and height the vertical, which a screen may report
    // differently.
    return QSize(toPixelsX(width, screen), toPixelsY(height, screen));
}

QPoint Twips::point(double left, double top, const QScreen *screen) {
    return QPoint(toPixelsX(left, screen), toPixelsY(top, screen));
}

double Twips::screenWidth(const QScreen *screen) {
    const QScreen *s = screenOrPrimary(screen);
    // The screen's full geometry, not its available area, so panels are counted in.
    return s ? fromPixelsX(s->geometry().width(), s) : 0.0;
}

double Twips::screenHeight(const QScreen *screen) {
    const QScreen *s = screenOrPrimary(screen);
    return s ? fromPixelsY(s->geometry().height(), s) : 0.0;
}
