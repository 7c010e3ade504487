// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestFiles.h"

#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace TestFiles {

// ZELK_TEST_FIXTURE_DIR must be a string literal, joined with "/settings/" at compile time; name
// is appended unchecked.
QString fixturePath(const QString &name) {
    return QStringLiteral(ZELK_TEST_FIXTURE_DIR "/settings/") + name;
}

QByteArray fixture(const QString &name) {
    return readAll(fixturePath(name));
}

QByteArray readAll(const platform::FilePath &path) {
    // A failed open throws. Reading continues in 64 KiB chunks until read returns 0 at the end, or
    // -1; an error after some bytes still throws, and those bytes are dropped.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray bytes;
    char chunk[65536];
    ssize_t count = 0;
    while ((count = ::read(fd, chunk, sizeof chunk)) > 0)
        bytes.append(chunk, count);
    ::close(fd);
    if (count < 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    return bytes;
}

void writeBytes(const platform::FilePath &path, const QByteArray &bytes) {
    // Mode 0644, less the umask, applies only to a new file; an existing one is truncated first. A
    // short write counts as a failure, and the descriptor is closed before throwing.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace TestFiles
