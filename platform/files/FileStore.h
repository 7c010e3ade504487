// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Whole-file reads and replacements, the only file access the profile
// functions need. Tests put a fake in place of the real file system.
class FileStore {
public:
    enum class ReadStatus { Read, Missing, Failed };
    struct ReadResult {
        ReadStatus status = ReadStatus::Missing;
        QByteArray bytes;
        QString reason; // why it failed, for a message
    };

    virtual ~FileStore() = default;

    // The whole content of a regular file of at most maxBytes bytes. Missing
    // means nothing exists under that name; anything else that cannot be read
    // (a folder, a device, a larger file, no permission) has failed.
    virtual ReadResult read(const FilePath &path, qint64 maxBytes) const = 0;

    // Puts bytes in place of the file's content, all at once: the file holds
    // either its old or its new content at any moment. Returns false, with the
    // reason, when that could not be done; the file is then as it was.
    virtual bool replace(const FilePath &path, const QByteArray &bytes, QString &reason) = 0;
};

} // namespace platform
