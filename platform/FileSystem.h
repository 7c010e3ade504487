#pragma once

#include <QString>

namespace platform {

// Whether anything exists at path: a file, a folder or whatever else the file
// system holds there. Optional files beside the program are looked for this
// way; a folder under such a name counts as present (and then reads as empty).
bool pathExists(const QString &path);

// Whether path leads, through any symbolic links, to a regular file: the only
// kind that can be read without the risk of waiting forever (a FIFO with no
// writer) or reading without end (a device).
bool isRegularFile(const QString &path);

} // namespace platform
