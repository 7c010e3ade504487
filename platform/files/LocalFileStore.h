// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FileStore.h"

namespace platform {

// FileStore on the local file system. A replacement is written to a temporary
// file in the same folder, synced and renamed over the old file; it keeps the
// old file's permissions and owner and, when the name is a symbolic link,
// replaces the file the link points to and leaves the link alone. A file
// whose owner may not write it is never written, by root neither. A save
// removes the temporary files that an earlier one, killed before its rename,
// left beside the file.
//
// A file that may be written in a folder that may not (zelk.ini made writable
// for the user beside a copy of Zelk in a closed or read-only folder) cannot
// be replaced that way; it is overwritten in place instead. The room for the
// new content is reserved first, so a full disk leaves the file as it was,
// and a write that fails all the same puts the old content back.
class LocalFileStore : public FileStore {
public:
    ReadResult read(const FilePath &path, qint64 maxBytes) const override;
    bool replace(const FilePath &path, const QByteArray &bytes, QString &reason) override;
};

} // namespace platform
