// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's position and the sizes its centred default is computed
// from, all in twips. The main window fills it in and takes the position back.
struct WindowPlacement {
    float left = 0;
    float top = 0;
    float screenWidth = 0;
    float screenHeight = 0;
    float windowWidth = 0; // the whole (outer) window
    float windowHeight = 0;
};
