#include "platform/LocalFileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links as the kernel follows before it gives up (ELOOP).
constexpr int maxLinkDepth = 40;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out of read().
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The file a name finally stands for, following symbolic links, so that a
// replacement goes to the link's target instead of turning the link into a
// plain file. Nothing when the links go round in circles.
std::optional<QString> resolveLinks(const QString &path) {
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == maxLinkDepth)
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info.filePath();
}

// A replacement is a new file: it gets the old one's owner and mode, as far as
// this process may give them. Failing that is no reason to lose the save.
void keepOwnerAndMode(int fd, const struct stat &old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid)
        (void)::fchown(fd, old.st_uid, old.st_gid);
    (void)::fchmod(fd, old.st_mode & 07777);
}

} // namespace

namespace platform {

FileStore::ReadResult LocalFileStore::read(const QString &path, qint64 maxBytes) const {
    ReadResult result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check
    // below then turns it away.
    const Descriptor fd(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        result.status = error == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.reason = errnoText(error);
        return result;
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        result.status = ReadStatus::Failed;
        result.reason = QStringLiteral("not a regular file");
        return result;
    }
    // Read until the end rather than trusting the size from fstat: the file
    // may change meanwhile. One byte past the limit tells a file too large.
    QByteArray bytes;
    bytes.reserve(std::min<qint64>(status.st_size, maxBytes) + 1);
    char chunk[65536];
    while (bytes.size() <= maxBytes) {
        const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result.status = ReadStatus::Failed;
            result.reason = errnoText(errno);
            return result;
        }
        if (count == 0)
            break;
        bytes.append(chunk, count);
    }
    if (bytes.size() > maxBytes) {
        result.status = ReadStatus::Failed;
        result.reason = QStringLiteral("larger than %1 bytes").arg(maxBytes);
        return result;
    }
    result.status = ReadStatus::Read;
    result.bytes = bytes;
    return result;
}

bool LocalFileStore::replace(const QString &path, const QByteArray &bytes, QString &reason) {
    const std::optional<QString> resolved = resolveLinks(path);
    if (!resolved) {
        reason = errnoText(ELOOP);
        return false;
    }
    const QString &target = *resolved;
    struct stat old {};
    const bool existed = ::stat(QFile::encodeName(target).constData(), &old) == 0;

    QSaveFile file(target);
    // Unbuffered, so that a short write (a full disk) shows in the count that
    // write() returns: written through QIODevice's buffer, the shortfall only
    // comes up while commit() closes the file, and Qt 6.4 still renames the
    // cut-off temporary over the old file then.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        reason = file.errorString();
        return false;
    }
    if (existed)
        keepOwnerAndMode(file.handle(), old);
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        reason = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace platform
