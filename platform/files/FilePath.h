// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace platform {

// A file or folder name exactly as the system gives it and takes it: bytes.
// A name need not be valid text in the locale's character set (a folder
// copied from another machine, a Japanese name under a UTF-8 locale), so it
// is never decoded on its way from readlink() or the environment to open().
class FilePath {
public:
    FilePath() = default;
    FilePath(const QByteArray &bytes) : m_bytes(bytes) {}
    FilePath(const char *bytes) : m_bytes(bytes) {}
    // For names made up as text (in tests, in tools), which are valid text by
    // construction; encoded the way Qt encodes file names.
    FilePath(const QString &name);

    const QByteArray &bytes() const { return m_bytes; }
    const char *c_str() const { return m_bytes.constData(); }
    bool isEmpty() const { return m_bytes.isEmpty(); }

    // The same folder with exactly one trailing "/": "/opt/zelk" becomes
    // "/opt/zelk/" and the root stays "/".
    FilePath withTrailingSlash() const;
    // The folder part: everything before the last "/" ("/" for a name in the
    // root, "." for a bare name).
    FilePath folder() const;
    // name appended to this folder, which must end in "/".
    FilePath operator+(const char *name) const { return FilePath(m_bytes + name); }

    // For messages and tests only: the name as text, with bytes that are no
    // text in UTF-8 shown as replacement characters.
    QString toString() const;
    std::string toStdString() const { return m_bytes.toStdString(); }

    friend bool operator==(const FilePath &a, const FilePath &b) { return a.m_bytes == b.m_bytes; }
    friend bool operator!=(const FilePath &a, const FilePath &b) { return a.m_bytes != b.m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace platform
