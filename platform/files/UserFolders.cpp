// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

QByteArray homeFolder() {
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd *user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0] == '/')
        return user->pw_dir;
    return {};
}

} // namespace

// The variables are taken as the bytes they hold, like every other path.
FilePath configHome() {
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return FilePath(QByteArray(config));
    const QByteArray home = homeFolder();
    return home.isEmpty() ? FilePath()
                          : FilePath(FilePath(home).withTrailingSlash().bytes() + ".config");
}

} // namespace platform
