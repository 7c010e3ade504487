// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ProfileAccess.h"

#include "platform/files/ExecutablePath.h"
#include "platform/files/LocalFileStore.h"

#include <limits>

using platform::FilePath;

// Filled by GetIniSectionNames and replaced whole on each call; it never holds more than 32767
// names, so iniSectionCount can always hold its size.
QStringList iniSectionNames;
std::int16_t iniSectionCount = 0;

namespace {

// The classic functions have no store to be given: they always work on the
// local files.
IniProfile localProfile() {
    // Made once, on the first call, and shared by every IniProfile these functions build; each
    // call builds a fresh IniProfile over this one store.
    static platform::LocalFileStore localFiles;
    return IniProfile(localFiles);
}

} // namespace

FilePath AppFolder() {
    return platform::executableFolder().withTrailingSlash();
}

QString ReadIniString(const QString &section, const QString &key, const FilePath &file) {
    return localProfile().readString(section, key, file);
}

void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const FilePath &file) {
    localProfile().writeString(section, key, value, file);
}

void WriteIniStrings(const QList<IniWrite> &writes, const FilePath &file) {
    localProfile().writeStrings(writes, file);
}

bool WriteChosenIniStrings(const QList<IniWrite> &writes, const IniWriteChooser &chosen,
                           const FilePath &file) {
    return localProfile().writeChosenStrings(writes, chosen, file);
}

int GetIniSectionNames(const FilePath &file) {
    // The count is 16 bits wide; names beyond it could not be counted.
    iniSectionNames =
        localProfile().sectionNames(file).mid(0, std::numeric_limits<std::int16_t>::max());
    // The cut above keeps the size within 16 bits, so the cast keeps the value unchanged.
    iniSectionCount = static_cast<std::int16_t>(iniSectionNames.size());
    return iniSectionCount;
}

void DeleteIniSection(const QString &section, const FilePath &file) {
    localProfile().deleteSection(section, file);
}

std::optional<QString> whyUnreadable(const FilePath &file) {
    return localProfile().whyUnreadable(file);
}
