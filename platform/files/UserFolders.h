// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

namespace platform {

// The user's configuration folder: $XDG_CONFIG_HOME when that is an absolute
// path, else ~/.config (the home folder from $HOME, or from the user
// database). Empty when the user has no home folder at all.
FilePath configHome();

} // namespace platform
