// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A private folder for the files a fuzz target writes, made once per process
// and removed at exit.
class FuzzTempDir {
public:
    static QString path();
    // Replaces folder/name with the given bytes; returns the file's path.
    static QString writeFile(const QString &name, const QByteArray &content);
};
