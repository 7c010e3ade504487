// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/ExecutablePath.h"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {

FilePath currentFolder() {
    char folder[PATH_MAX];
    return ::getcwd(folder, sizeof folder) ? FilePath(QByteArray(folder)) : FilePath(".");
}

} // namespace

FilePath executableFolder() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
        return currentFolder();
    // A replaced executable reads "/path/zelk (deleted)": only the name
    // changes, its folder is still right.
    return FilePath(QByteArray(target, length)).folder();
}

} // namespace platform
