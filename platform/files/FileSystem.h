// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QString>

namespace platform {

// Whether anything exists at path: a file, a folder or whatever else the file
// system holds there. Optional files beside the program are looked for this
// way; a folder under such a name counts as present (and then reads as empty).
bool pathExists(const FilePath &path);

// Whether this process may make and rename files in folder, which a safe
// replacement of a file there needs.
bool isWritableFolder(const FilePath &folder);

// Whether this process may write to the existing file at path.
bool isWritableFile(const FilePath &path);

// Makes folder and the folders above it that are missing, each readable by
// the user alone. Returns false, with the reason, when that fails.
bool makeFolders(const FilePath &folder, QString &reason);

} // namespace platform
