// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzTempDir.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

QString FuzzTempDir::path() {
    // Function-local static, made on the first call and shared by all later calls. A folder that
    // could not be created aborts the whole fuzz run.
    static QTemporaryDir dir;
    if (!dir.isValid())
        std::abort();
    return dir.path();
}

QString FuzzTempDir::writeFile(const QString &name, const QByteArray &content) {
    const QString fileName = path() + QLatin1Char('/') + name;
    QFile file(fileName);
    // A failed open or a short write aborts rather than let the target read stale content.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        std::abort();
    return fileName;
}
