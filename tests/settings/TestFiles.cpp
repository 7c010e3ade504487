/*
 * Reads and writes whole files for the tests, and throws std::runtime_error naming the path when a
 * file cannot be opened or fully written, so a test fails loudly instead of comparing against
 * empty data.
 */
#include "TestFiles.h"

#include <QFile>

#include <stdexcept>

namespace TestFiles {

QString fixturePath(const QString &name) {
    return QStringLiteral(ZELK_TEST_FIXTURE_DIR "/settings/") + name;
}

QByteArray fixture(const QString &name) {
    return readAll(fixturePath(name));
}

QByteArray readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QString write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

} // namespace TestFiles
