#pragma once

#include "platform/FileStore.h"

namespace platform {

// FileStore on the local file system. A replacement is written to a temporary
// file in the same folder, synced and renamed over the old file; it keeps the
// old file's permissions and owner and, when the name is a symbolic link,
// replaces the file the link points to and leaves the link alone.
class LocalFileStore : public FileStore {
public:
    ReadResult read(const QString &path, qint64 maxBytes) const override;
    bool replace(const QString &path, const QByteArray &bytes, QString &reason) override;
};

} // namespace platform
