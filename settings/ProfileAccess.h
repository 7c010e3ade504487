#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Free functions for profile (INI) files and for the folder the program lives
// in. Text is Unicode in memory; the files are in the locale's character set.

// The absent-value sentinel: a missing file, section or key reads as "?".
inline const QString iniAbsent = QStringLiteral("?");

// The folder of the running executable, with exactly one trailing "/".
QString AppFolder();

// One value, or "?" when the file, the section or the key does not exist.
// Values are cut to 255 bytes in the file's character set.
QString ReadIniString(const QString &section, const QString &key, const QString &file);

// Creates the file, the section and the key as needed and replaces an existing
// value; every other line of the file stays as it was. The file is replaced
// atomically; a failure leaves it untouched and is reported on standard error.
void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file);

// Section names in file order, left in iniSectionNames; returns their count.
extern QStringList iniSectionNames;
extern std::int16_t iniSectionCount;
int GetIniSectionNames(const QString &file);

// Drops every header line "[section]..." (case-sensitive prefix) and the lines
// up to the next header.
void DeleteIniSection(const QString &section, const QString &file);
