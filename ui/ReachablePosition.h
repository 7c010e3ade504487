// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QRect>

// Whether a window placed at a saved position can still be reached: a
// position saved on a second monitor that is gone, or edited by hand, must
// not put the window where nobody can take hold of it.
namespace ReachablePosition {

// Height of a title bar taken when the window manager has not said yet.
inline constexpr int assumedTitleBarHeight = 24;
// How much of the title bar must show, in pixels, to take hold of it (or all
// of it when the window is narrower).
inline constexpr int minimumGrip = 48;

// frame: the window's outer rectangle, title bar at its top; screens: the
// screens' rectangles on the desktop. True when enough of the title bar lies
// on one of the screens: minimumGrip pixels across and at least half its
// height.
bool titleBarOnAScreen(const QRect &frame, int titleBarHeight, const QList<QRect> &screens);

} // namespace ReachablePosition
