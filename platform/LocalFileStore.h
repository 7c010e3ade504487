#pragma once

#include "platform/FileStore.h"

namespace platform {

// FileStore on the local file system. A replacement is written to a temporary
// file in the same folder, synced and renamed over the old file; it keeps the
// old file's permissions and owner and, when the name is a symbolic link,
// replaces the file the link points to and leaves the link alone.
//
// A file that may be written in a folder that may not (an administrator made
// zelk.ini writable beside an installed program) cannot be replaced that way;
// it is overwritten in place instead and the bytes written are counted, so a
// short write is reported. Only then may a failure leave it half written.
class LocalFileStore : public FileStore {
public:
    ReadResult read(const FilePath &path, qint64 maxBytes) const override;
    bool replace(const FilePath &path, const QByteArray &bytes, QString &reason) override;
};

} // namespace platform
