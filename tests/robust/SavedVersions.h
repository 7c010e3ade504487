// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Options.h"
#include "settings/WindowPlacement.h"

// The two sets of values the interrupted-save test alternates between. They
// differ in every value and in the length of their text, so that a file cut
// short or mixed from both cannot pass for either.
namespace SavedVersions {

struct Version {
    Options options;
    WindowPlacement placement;
};

inline Version a() {
    Version version;
    version.placement.left = 8100;
    version.placement.top = 6600;
    return version; // the default settings
}

inline Version b() {
    Version version;
    version.options = Options{2.5, 65535, 0, 0.5, 3, false};
    version.placement.left = -120;
    version.placement.top = 1234.5f;
    return version;
}

} // namespace SavedVersions
