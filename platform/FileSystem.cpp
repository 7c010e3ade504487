/*
 * An empty path counts as absent without asking the file system.
 */
#include "platform/FileSystem.h"

#include <QFileInfo>

namespace platform {

bool pathExists(const QString &path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace platform
