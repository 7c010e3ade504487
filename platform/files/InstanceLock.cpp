// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

InstanceLock::~InstanceLock() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// O_NOFOLLOW: a link put in the lock's place must not make Zelk create or
// lock a file elsewhere.
InstanceLock::Result InstanceLock::acquire(const FilePath &file, QString &reason) {
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        reason = QString::fromLocal8Bit(std::strerror(errno));
        return Result::Failed;
    }
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return Result::HeldByOther;
        }
        reason = QString::fromLocal8Bit(std::strerror(error));
        return Result::Failed;
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
    return Result::Held;
}

} // namespace platform
