// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Placing windows on the primary screen by their outer size, frame included,
// as far as the window system has told it.
namespace ScreenCentring {

// The outer size of window in pixels. Before a window is first mapped the
// window manager has not yet put a frame around it; its client size is then
// grown by the frame margins of reference (a window already on screen and
// decorated by the same window manager), when there is one.
QSize outerSize(const QWidget *window, const QWidget *reference = nullptr);

// Moves window so that its outer frame is centred on the primary screen and
// then raised by raiseTwips. Computed in twips, like the saved positions.
void centre(QWidget *window, const QWidget *reference = nullptr, double raiseTwips = 0);

// Moves window so that its client area grown by frame is centred on the
// screen area given, in pixels: for a window that belongs on one screen of
// several, such as its main window's.
void centreOn(QWidget *window, const QRect &screen, const QMargins &frame);

} // namespace ScreenCentring
