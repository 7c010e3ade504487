// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QString>

namespace platform {

// An exclusive lock on a file (flock), held until this object goes, or the
// process ends however it ends: a crash leaves no lock behind. Keeps a second
// Zelk from starting where the session bus cannot tell of the first.
class InstanceLock {
public:
    enum class Result {
        Held,        // this process holds the lock
        HeldByOther, // another process holds it
        Failed,      // the file could not be made or locked: nobody can tell
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Makes the file when it is missing (readable by the user alone) and
    // takes the lock without waiting. reason says why not, when Failed.
    Result acquire(const FilePath &file, QString &reason);

private:
    int m_fd = -1;
};

} // namespace platform
