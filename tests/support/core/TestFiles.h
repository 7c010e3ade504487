// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QByteArray>
#include <QString>

// Files for the tests: fixtures from tests/fixtures/settings and scratch files.
// Paths are taken as text or as bytes (platform::FilePath).
namespace TestFiles {

QString fixturePath(const QString &name);
QByteArray fixture(const QString &name);

QByteArray readAll(const platform::FilePath &path);
void writeBytes(const platform::FilePath &path, const QByteArray &bytes);

// Writes bytes to path (replacing it) and returns the path.
template <typename Path> Path write(const Path &path, const QByteArray &bytes) {
    writeBytes(platform::FilePath(path), bytes);
    return path;
}

} // namespace TestFiles
