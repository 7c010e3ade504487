// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

namespace platform {
class FileStore;
}

// Free functions for profile (INI) files and for the folder the program lives
// in. Text is Unicode in memory; the files are in the locale's character set,
// or in UTF-8 or UTF-16 when they begin with a byte-order mark (and stay so).
// Paths are bytes (platform::FilePath): a folder name need not be valid text.
// Section and key names are taken without the blanks and tabs around them.

using platform::FilePath;

// The absent-value sentinel: a missing file, section or key reads as "?".
inline const QString iniAbsent = QStringLiteral("?");

// The folder of the running executable, with exactly one trailing "/"
// (FilePath::withTrailingSlash).
FilePath AppFolder();

// Larger files are not profile files: they read as empty and are never
// rewritten, so that a wrong path costs neither time nor data. No write makes
// a file larger than this, since it could not be read back.
inline constexpr qint64 maxProfileFileBytes = 4 * 1024 * 1024;

// One value, or "?" when the file, the section or the key does not exist.
// Values are cut to 255 bytes in the file's character set.
QString ReadIniString(const QString &section, const QString &key, const FilePath &file);

// Creates the file, the section and the key as needed and replaces an existing
// value; every other line of the file stays as it was. The file is replaced
// atomically; a failure leaves it untouched and is reported on standard error.
void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const FilePath &file);

// Several writes to one file, applied in order exactly as that many
// WriteIniString calls would apply them, with a single replacement of the
// file: at any moment it holds either none or all of them.
struct IniWrite {
    QString section;
    QString key;
    QString value;
};
void WriteIniStrings(const QList<IniWrite> &writes, const FilePath &file);

// Of several writes, those that chosen picks, given whether the file holds
// the key at this moment (read afresh, a value "?" counting as absent), in
// one replacement of the file as WriteIniStrings makes; when it picks none,
// the file is left as it is. Returns false when the file could not be
// written (reported on standard error).
using IniWriteChooser = std::function<bool(const IniWrite &write, bool inFile)>;
bool WriteChosenIniStrings(const QList<IniWrite> &writes, const IniWriteChooser &chosen,
                           const FilePath &file);

// Section names in file order, left in iniSectionNames; returns their count.
extern QStringList iniSectionNames;
extern std::int16_t iniSectionCount;
int GetIniSectionNames(const FilePath &file);

// Drops every header line "[section]..." (case-sensitive prefix, blanks before
// it allowed) and the lines up to the next line that the reader takes for a
// section header. A file that does not exist stays so.
void DeleteIniSection(const QString &section, const FilePath &file);

// Why a file that exists cannot be read (not a regular file, too large, no
// permission); nothing when it can, or when there is no file.
std::optional<QString> whyUnreadable(const FilePath &file);

// Where the functions above read and write files, and in which character set.
// Tests put in a fake file system, or Shift_JIS; nullptr and an empty name
// bring back the real files and the locale's character set.
void setProfileFileStore(platform::FileStore *store);
void setProfileCharset(const QByteArray &charset);
