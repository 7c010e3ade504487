// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/dbus/BusProbe.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

using Outcome = BusProbe::Outcome;
using Result = BusProbe::Result;

// Percent escapes of an address value (%2f and so on) turned back into bytes.
QByteArray unescaped(const QString &value) {
    return QByteArray::fromPercentEncoding(value.toUtf8());
}

class Socket {
public:
    Socket() : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    int fd() const { return m_fd; }

    // Waits for the socket to become ready for events; false at the deadline.
    bool waitFor(short events, const QDeadlineTimer &deadline) const {
        for (;;) {
            pollfd entry{m_fd, events, 0};
            const int waitMs = static_cast<int>(deadline.remainingTime());
            const int ready = ::poll(&entry, 1, waitMs < 0 ? 0 : waitMs);
            if (ready > 0) {
                return true;
            }
            if (ready == 0 || errno != EINTR) {
                return false;
            }
        }
    }

    bool sendAll(QByteArray data, const QDeadlineTimer &deadline) const {
        while (!data.isEmpty()) {
            const ssize_t sent = ::send(m_fd, data.constData(), data.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                data.remove(0, sent);
            } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
                return false;
            } else if (!waitFor(POLLOUT, deadline)) {
                return false;
            }
        }
        return true;
    }

    // Reads until the data holds a line end (or, with lineEnd empty, any
    // byte); empty at the deadline or when the bus hangs up.
    QByteArray receive(const QByteArray &lineEnd, const QDeadlineTimer &deadline) const {
        QByteArray data;
        char buffer[256];
        while (data.isEmpty() || (!lineEnd.isEmpty() && !data.contains(lineEnd))) {
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                data.append(buffer, got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                return QByteArray();
            } else if (!waitFor(POLLIN, deadline)) {
                return QByteArray();
            }
        }
        return data;
    }

private:
    int m_fd;
};

// Appends zero bytes up to a multiple of the alignment.
void pad(QByteArray &message, int alignment) {
    while (message.size() % alignment != 0) {
        message.append('\0');
    }
}

void appendUint32(QByteArray &message, quint32 value) {
    pad(message, 4);
    const quint32 littleEndian = qToLittleEndian(value);
    message.append(reinterpret_cast<const char *>(&littleEndian), 4);
}

// One header field (a STRUCT of a BYTE code and a VARIANT holding a string
// or an object path).
void appendField(QByteArray &message, char code, char type, const QByteArray &value) {
    pad(message, 8);
    message.append(code);
    message.append('\1');
    message.append(type);
    message.append('\0');
    appendUint32(message, static_cast<quint32>(value.size()));
    message.append(value);
    message.append('\0');
}

Outcome outcome(Result result, const QString &detail) {
    return {result, detail};
}

Outcome connectTo(const Socket &socket, const QByteArray &where) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (where.size() >= static_cast<int>(sizeof address.sun_path)) {
        return outcome(Result::Failed, QStringLiteral("the bus address is too long"));
    }
    std::memcpy(address.sun_path, where.constData(), where.size());
    // An abstract name is as long as it is; a path ends at its zero byte.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + where.size() +
                                                    (where.startsWith('\0') ? 0 : 1));
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), length) == 0) {
        return outcome(Result::Answered, QString());
    }
    const int error = errno;
    if (error == ENOENT || error == ECONNREFUSED) {
        return outcome(Result::Absent, QString::fromLocal8Bit(std::strerror(error)));
    }
    // A unix socket puts the caller off only when the bus does not even take
    // connections off its queue.
    if (error == EAGAIN || error == EINPROGRESS) {
        return outcome(Result::Silent, QStringLiteral("the bus did not take the connection"));
    }
    return outcome(Result::Failed, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QByteArray BusProbe::unixSocketOf(const QString &address) {
    for (const QString &entry : address.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QLatin1String("unix:"))) {
            continue;
        }
        for (const QString &pair : entry.mid(5).split(QLatin1Char(','))) {
            if (pair.startsWith(QLatin1String("path="))) {
                return unescaped(pair.mid(5));
            }
            if (pair.startsWith(QLatin1String("abstract="))) {
                return QByteArray(1, '\0') + unescaped(pair.mid(9));
            }
        }
    }
    return QByteArray();
}

QByteArray BusProbe::helloMessage() {
    const QByteArray bus("org.freedesktop.DBus");
    QByteArray message;
    message.append("l\1\0\1", 4);           // little endian, method call, no flags, version 1
    appendUint32(message, 0);               // no body
    appendUint32(message, 1);               // serial
    appendUint32(message, 0);               // length of the header fields, set below
    const int fieldsStart = message.size(); // 16: the first field needs no padding
    appendField(message, 1, 'o', "/org/freedesktop/DBus");
    appendField(message, 2, 's', bus);
    appendField(message, 3, 's', "Hello");
    appendField(message, 6, 's', bus);
    const quint32 fieldsLength =
        qToLittleEndian(static_cast<quint32>(message.size() - fieldsStart));
    std::memcpy(message.data() + 12, &fieldsLength, 4);
    pad(message, 8);
    return message;
}

BusProbe::Outcome BusProbe::probe(const QString &address, int timeoutMs) {
    if (address.isEmpty()) {
        return outcome(Result::Absent, QStringLiteral("no bus address"));
    }
    const QByteArray where = unixSocketOf(address);
    if (where.isEmpty()) {
        return outcome(Result::Failed,
                       QStringLiteral("%1 is not the address of a unix socket").arg(address));
    }
    const QDeadlineTimer deadline(timeoutMs);
    const Socket socket;
    if (socket.fd() < 0) {
        return outcome(Result::Failed, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const Outcome connected = connectTo(socket, where);
    if (connected.result != Result::Answered) {
        return connected;
    }
    const QByteArray uid = QByteArray::number(::getuid()).toHex();
    const Outcome silent =
        outcome(Result::Silent, QStringLiteral("the bus took the connection but did not answer"));
    if (!socket.sendAll(QByteArray(1, '\0') + "AUTH EXTERNAL " + uid + "\r\n", deadline)) {
        return silent;
    }
    const QByteArray greeting = socket.receive("\r\n", deadline);
    if (greeting.isEmpty()) {
        return silent;
    }
    if (!greeting.startsWith("OK ")) {
        return outcome(Result::Failed, QStringLiteral("the bus refused the authentication: %1")
                                           .arg(QString::fromUtf8(greeting.trimmed())));
    }
    if (!socket.sendAll("BEGIN\r\n" + helloMessage(), deadline) ||
        socket.receive(QByteArray(), deadline).isEmpty()) {
        return silent;
    }
    return outcome(Result::Answered, QString());
}

} // namespace platform
