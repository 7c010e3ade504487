// SPDX-License-Identifier: GPL-3.0-or-later
// Any file content: reads, section listing, a write and a section removal must
// neither crash nor lose the value just written, and a write must leave the
// values of other sections as they were. Values never exceed 255 bytes. A
// UTF-16 file that is not well formed is the one file a write leaves alone.
#include "FuzzTempDir.h"
#include "settings/ProfileAccess.h"
#include "settings/ProfileFileForm.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

const QStringList sections = {QStringLiteral("Option"), QStringLiteral("MainWindow"),
                              QStringLiteral("Other")};
const QStringList keys = {QStringLiteral("IntervalSec"), QStringLiteral("PosLeft"),
                          QStringLiteral("A")};

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray content(reinterpret_cast<const char *>(data), size);
    const QString file = FuzzTempDir::writeFile(QStringLiteral("fuzz.ini"), content);
    if (!ProfileFileForm::of(content).roundTrips(content)) {
        WriteIniString(sections[0], keys[0], QStringLiteral("42"), file);
        QFile written(file);
        require(written.open(QIODevice::ReadOnly) && written.readAll() == content);
        return 0;
    }

    QStringList otherBefore;
    for (const QString &key : keys)
        otherBefore << ReadIniString(sections[2], key, file);
    for (const QString &section : sections)
        for (const QString &key : keys)
            require(ReadIniString(section, key, file).toUtf8().size() <= 255);
    GetIniSectionNames(file);

    WriteIniString(sections[0], keys[0], QStringLiteral("42"), file);
    require(ReadIniString(sections[0], keys[0], file) == QStringLiteral("42"));
    for (int i = 0; i < keys.size(); ++i)
        require(ReadIniString(sections[2], keys[i], file) == otherBefore[i]);

    DeleteIniSection(sections[1], file);
    return 0;
}
