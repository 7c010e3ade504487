// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScreenCentring.h"

#include "ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace ScreenCentring {

QSize outerSize(const QWidget *window, const QWidget *reference) {
    const QSize frameSize = window->frameGeometry().size();
    // A frame size different from the client size means the window is already framed, so it is
    // used as is; with no visible reference nothing better is known.
    if (frameSize != window->size() || !reference || !reference->isVisible()) {
        return frameSize;
    }
    // For example, a 400x300 client and a reference framed 10 wider and 30 taller give 410x330.
    return window->size() + (reference->frameGeometry().size() - reference->size());
}

void centre(QWidget *window, const QWidget *reference, double raiseTwips) {
    const QSize outer = outerSize(window, reference);
    // Centred in twips over the whole screen, then shifted by the screen's own origin.
    const double left = (Twips::screenWidth() - Twips::fromPixelsX(outer.width())) / 2;
    const double top =
        (Twips::screenHeight() - Twips::fromPixelsY(outer.height())) / 2 - raiseTwips;
    QPoint origin;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        origin = screen->geometry().topLeft();
    }
    window->move(origin + Twips::point(left, top));
}

void centreOn(QWidget *window, const QRect &screen, const QMargins &frame) {
    // For example, a screen at x=0, 1920 wide, and a whole width of 420 give x = 750.
    const QSize whole = window->size().grownBy(frame);
    window->move(screen.x() + (screen.width() - whole.width()) / 2,
                 screen.y() + (screen.height() - whole.height()) / 2);
}

} // namespace ScreenCentring
