// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/LocalFileStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FilePath;

// As many links as the kernel follows before it gives up (ELOOP).
constexpr int maxLinkDepth = 40;
// Tries at a free temporary name before giving up.
constexpr int maxTemporaryNames = 100;

QString errnoText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Closes the descriptor on every way out.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    // Closing reports the last write errors of some file systems (NFS).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// The file a name finally stands for, following symbolic links, so that a
// replacement goes to the link's target instead of turning the link into a
// plain file. A relative target is taken from the link's own folder. Nothing
// when the links go round in circles.
std::optional<FilePath> resolveLinks(const FilePath &path) {
    FilePath current = path;
    for (int depth = 0;; ++depth) {
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || length == static_cast<ssize_t>(sizeof target))
            return current;
        if (depth == maxLinkDepth)
            return std::nullopt;
        const QByteArray bytes(target, length);
        current = bytes.startsWith('/')
                      ? FilePath(bytes)
                      : FilePath(current.folder().withTrailingSlash().bytes() + bytes);
    }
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

// Writes all of bytes from offset 0; false, with errno set, when fewer bytes
// went out than asked for.
bool writeAll(int fd, const QByteArray &bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::pwrite(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written),
                     static_cast<off_t>(written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            if (count == 0)
                errno = ENOSPC;
            return false;
        }
        written += count;
    }
    return true;
}

// "zelk.ini." and six letters or digits, as mkstemp would name it.
FilePath temporaryNameFor(const FilePath &target) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = target.bytes() + '.';
    for (int index = 0; index < 6; ++index)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return FilePath(name);
}

// Whether name is one that temporaryNameFor could give for target.
bool isTemporaryNameOf(const QByteArray &name, const QByteArray &targetName) {
    if (name.size() != targetName.size() + 7 || !name.startsWith(targetName) ||
        name.at(targetName.size()) != '.')
        return false;
    const QByteArray tail = name.right(6);
    return std::all_of(tail.begin(), tail.end(), [](char letter) {
        return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z') ||
               (letter >= '0' && letter <= '9');
    });
}

// A save that was killed between writing its temporary file and renaming it
// left the file behind. The next save removes such files of its own: named
// as its temporary files are, beside target, regular files of this user;
// nothing else in the folder is touched, and a file that cannot be removed
// stays.
void removeLeftTemporaries(const FilePath &target) {
    DIR *folder = ::opendir(target.folder().c_str());
    if (!folder)
        return;
    const QByteArray targetName = target.bytes().mid(target.bytes().lastIndexOf('/') + 1);
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        struct stat status {};
        if (!isTemporaryNameOf(name, targetName) ||
            ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            (void)::unlinkat(::dirfd(folder), entry->d_name, 0);
    }
    ::closedir(folder);
}

// Whether this process may write the file. The file's own write bits count
// for root too, who may write any file: a zelk.ini its owner made read-only
// is meant to stay as it is. errno says why not.
bool mayWrite(const FilePath &file, const struct stat &status) {
    if (::access(file.c_str(), W_OK) != 0)
        return false;
    if (::geteuid() == 0 && (status.st_mode & S_IWUSR) == 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// A new file in the folder of target, made with the usual permissions (0666
// less the umask). Where the file system allows, it has no name until it is
// complete (O_TMPFILE), so that a kill during the write leaves nothing
// behind; otherwise it gets a name nobody uses at once.
int createTemporary(const FilePath &target, FilePath &name) {
    const int unnamed = ::open(target.folder().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) {
        name = FilePath();
        return unnamed;
    }
    for (int attempt = 0; attempt < maxTemporaryNames; ++attempt) {
        name = temporaryNameFor(target);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Gives a complete unnamed file its temporary name, on the way to its own.
bool nameTemporary(int fd, const FilePath &target, FilePath &name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    for (int attempt = 0; attempt < maxTemporaryNames; ++attempt) {
        name = temporaryNameFor(target);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    name = FilePath();
    return false;
}

bool fail(QString &reason, int error) {
    reason = errnoText(error);
    return false;
}

// Room for length bytes, before the first byte of the old content is written
// over. Where the file system cannot reserve without growing the file, the
// reservation does so with zeros, and the old length is put back should it
// fail.
bool reserve(int fd, off_t length, off_t oldLength, QString &reason) {
    if (length <= oldLength)
        return true;
    if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return true;
    int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) {
        error = ::posix_fallocate(fd, 0, length);
        if (error == 0)
            return true;
        (void)::ftruncate(fd, oldLength);
    }
    return fail(reason, error);
}

// The old content, to put back should the new one not go in whole.
std::optional<QByteArray> readWhole(int fd, off_t size) {
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t count =
            ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done), done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        done += count;
    }
    bytes.truncate(done);
    return bytes;
}

// The file stays where it is; its content is written over and cut to length.
// The room is reserved first, so that a full disk leaves the file as it was;
// a write that fails all the same puts the old content back.
bool overwriteInPlace(const FilePath &target, const QByteArray &bytes, QString &reason) {
    Descriptor fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return fail(reason, errno);
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = QStringLiteral("not a regular file");
        return false;
    }
    const std::optional<QByteArray> old = readWhole(fd.get(), status.st_size);
    if (!old)
        return fail(reason, errno);
    if (!reserve(fd.get(), static_cast<off_t>(bytes.size()), status.st_size, reason))
        return false;
    if (!writeAll(fd.get(), bytes) || ::ftruncate(fd.get(), bytes.size()) != 0 ||
        ::fsync(fd.get()) != 0) {
        const int error = errno;
        if (writeAll(fd.get(), *old))
            (void)::ftruncate(fd.get(), old->size());
        (void)::fsync(fd.get());
        return fail(reason, error);
    }
    if (!fd.close())
        return fail(reason, errno);
    return true;
}

} // namespace

namespace platform {

FileStore::ReadResult LocalFileStore::read(const FilePath &path, qint64 maxBytes) const {
    ReadResult result;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; the type check
    // below then turns it away.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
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

bool LocalFileStore::replace(const FilePath &path, const QByteArray &bytes, QString &reason) {
    const std::optional<FilePath> resolved = resolveLinks(path);
    if (!resolved)
        return fail(reason, ELOOP);
    const FilePath &target = *resolved;
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    // A file its owner made read-only stays as it is, although the folder
    // would let a new file take its place.
    if (existed && S_ISREG(old.st_mode) && !mayWrite(target, old))
        return fail(reason, errno);

    FilePath temporary;
    Descriptor fd(createTemporary(target, temporary));
    if (fd.get() < 0) {
        const int error = errno;
        const bool folderClosed = error == EACCES || error == EPERM || error == EROFS;
        if (folderClosed && existed && S_ISREG(old.st_mode))
            return overwriteInPlace(target, bytes, reason);
        return fail(reason, error);
    }
    if (existed)
        keepOwnerAndMode(fd.get(), old);
    const bool unnamed = temporary.isEmpty();
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0 ||
        (unnamed && !nameTemporary(fd.get(), target, temporary)) || !fd.close() ||
        ::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        if (!temporary.isEmpty())
            ::unlink(temporary.c_str());
        return fail(reason, error);
    }
    removeLeftTemporaries(target);
    return true;
}

} // namespace platform
