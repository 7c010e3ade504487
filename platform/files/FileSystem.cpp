// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool pathExists(const FilePath &path) {
    struct stat status {};
    // An empty name counts as absent without asking stat.
    return !path.isEmpty() && ::stat(path.c_str(), &status) == 0;
}

bool isWritableFolder(const FilePath &folder) {
    struct stat status {};
    // Making or renaming entries needs search (X_OK) permission on the folder as well as write
    // permission.
    return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool isWritableFile(const FilePath &path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), W_OK) == 0;
}

bool makeFolders(const FilePath &folder, QString &reason) {
    const QByteArray &bytes = folder.bytes();
    // Each folder on the way, from the top: "/a", "/a/b", "/a/b/c".
    for (qsizetype from = 1;;) {
        const qsizetype slash = bytes.indexOf('/', from);
        const QByteArray part = slash < 0 ? bytes : bytes.left(slash);
        // EEXIST is accepted for every part, even for a file of that name. The check after the
        // loop catches a final part that is not a folder.
        if (!part.isEmpty() && ::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            reason = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (slash < 0)
            break;
        from = slash + 1;
    }
    struct stat status {};
    // Confirms the whole path is a folder, since an existing file under the last name would also
    // have passed the loop.
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        reason = QStringLiteral("not a folder");
        return false;
    }
    return true;
}

} // namespace platform
