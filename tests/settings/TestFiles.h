#pragma once

#include <QByteArray>
#include <QString>

// Files for the tests: fixtures from tests/fixtures/settings and scratch files.
namespace TestFiles {

QString fixturePath(const QString &name);
QByteArray fixture(const QString &name);

QByteArray readAll(const QString &path);
// Writes bytes to path (replacing it) and returns the path.
QString write(const QString &path, const QByteArray &bytes);

} // namespace TestFiles
