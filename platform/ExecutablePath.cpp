#include "platform/ExecutablePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

QString executableFolder() {
    char target[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", target, sizeof target);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof target))
        return QDir::currentPath();
    // A replaced executable reads "/path/zelk (deleted)": only the name
    // changes, its folder is still right.
    return QFileInfo(QFile::decodeName(QByteArray(target, length))).path();
}

} // namespace platform
