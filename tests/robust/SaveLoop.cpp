// SPDX-License-Identifier: GPL-3.0-or-later
// Saves zelk.ini over and over until it is killed, alternating between the two
// versions of SavedVersions, and writes one line to standard output after
// each save that has completed:
//   robust_save_loop <zelk.ini> a|b      (the version of the first save)
// "started" comes first, before the first save begins.
#include "SavedVersions.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsFile.h"

#include <QString>

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const char *line) {
    // Unbuffered: a line must be in the pipe before the next save starts, since
    // the kill may come at any moment.
    const std::size_t length = std::strlen(line);
    if (::write(STDOUT_FILENO, line, length) != static_cast<ssize_t>(length))
        _exit(3);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc != 3 || (std::strcmp(argv[2], "a") != 0 && std::strcmp(argv[2], "b") != 0)) {
        std::fprintf(stderr, "usage: %s <zelk.ini> a|b\n", argv[0]);
        return 2;
    }
    setProfileCharset("UTF-8");
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(QString::fromLocal8Bit(argv[1]));
    bool nextIsA = std::strcmp(argv[2], "a") == 0;
    say("started\n");
    for (;;) {
        const SavedVersions::Version version = nextIsA ? SavedVersions::a() : SavedVersions::b();
        settings.SetOptions2File(version.options, version.placement);
        say("saved\n");
        nextIsA = !nextIsA;
    }
}
