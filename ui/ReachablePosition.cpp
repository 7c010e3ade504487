// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReachablePosition.h"

#include <algorithm>

namespace ReachablePosition {

// The part of the title bar on one screen is what counts: a bar that runs
// across two screens is held on either, but a bar split by a gap between
// them may show too little on each.
bool titleBarOnAScreen(const QRect &frame, int titleBarHeight, const QList<QRect> &screens) {
    const int height = std::max(1, titleBarHeight);
    const QRect titleBar(frame.left(), frame.top(), frame.width(), height);
    const int grip = std::min(minimumGrip, titleBar.width());
    return std::any_of(screens.begin(), screens.end(), [&](const QRect &screen) {
        const QRect shown = titleBar.intersected(screen);
        return !shown.isEmpty() && shown.width() >= grip && shown.height() * 2 >= height;
    });
}

} // namespace ReachablePosition
