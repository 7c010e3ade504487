// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/WindowPlacement.h"

// A main window of 3000 x 1200 twips on a screen of 19200 x 14400, which
// centres it at 8100, 6600: the sizes the settings file places the window
// with. Tests that include it link zelk_settings.
inline WindowPlacement screenAndWindow() {
    WindowPlacement placement;
    placement.screenWidth = 19200;
    placement.screenHeight = 14400;
    placement.windowWidth = 3000;
    placement.windowHeight = 1200;
    return placement;
}
