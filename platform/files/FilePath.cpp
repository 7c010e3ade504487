// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/FilePath.h"

#include <QFile>

namespace platform {

FilePath::FilePath(const QString &name) : m_bytes(QFile::encodeName(name)) {
}

FilePath FilePath::withTrailingSlash() const {
    // A name already ending in "/" is returned unchanged, so "/" stays "/" and no second slash is
    // added.
    return m_bytes.endsWith('/') ? *this : FilePath(m_bytes + '/');
}

FilePath FilePath::folder() const {
    const qsizetype slash = m_bytes.lastIndexOf('/');
    if (slash < 0)
        return FilePath(QByteArrayLiteral("."));
    // For example, "/opt/zelk/bin" gives "/opt/zelk", "/zelk" has its slash at 0 and gives "/",
    // and "zelk" gives ".".
    return FilePath(slash == 0 ? QByteArrayLiteral("/") : m_bytes.left(slash));
}

QString FilePath::toString() const {
    return QString::fromUtf8(m_bytes);
}

} // namespace platform
