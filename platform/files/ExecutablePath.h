// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

namespace platform {

// The folder that holds the running executable, without a trailing "/"
// (except for the root folder itself), as the kernel reports it through
// /proc/self/exe. The current folder when that cannot be read.
FilePath executableFolder();

} // namespace platform
