#pragma once

#include <QString>

namespace platform {

// Whether anything exists at path: a file, a folder or whatever else the file
// system holds there. Optional files beside the program are looked for this
// way; a folder under such a name counts as present (and then reads as empty).
bool pathExists(const QString &path);

} // namespace platform
