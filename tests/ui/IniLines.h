// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

// The lines of a settings file as written, without their line ends: the
// profile reader drops the blank that Zelk writes before a number, so the
// tests look at the file itself.
inline QStringList iniLines(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        lines << QString::fromUtf8(line).remove(QLatin1Char('\r'));
    }
    return lines;
}
