// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"
#include "settings/IniProfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The classic free functions for profile (INI) files, on the local files,
// and the folder the program lives in. Each does what the IniProfile
// operation of the same meaning does (see there); a class that reads or
// writes files takes an IniProfile over the store it is given instead.
// Paths are bytes (platform::FilePath): a folder name need not be valid text.

// The folder of the running executable, with exactly one trailing "/"
// (platform::FilePath::withTrailingSlash).
platform::FilePath AppFolder();

// IniProfile::readString.
QString ReadIniString(const QString &section, const QString &key, const platform::FilePath &file);

// IniProfile::writeString.
void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const platform::FilePath &file);

// IniProfile::writeStrings.
void WriteIniStrings(const QList<IniWrite> &writes, const platform::FilePath &file);

// IniProfile::writeChosenStrings.
bool WriteChosenIniStrings(const QList<IniWrite> &writes, const IniWriteChooser &chosen,
                           const platform::FilePath &file);

// Section names in file order, left in iniSectionNames; returns their count.
extern QStringList iniSectionNames;
extern std::int16_t iniSectionCount;
int GetIniSectionNames(const platform::FilePath &file);

// IniProfile::deleteSection.
void DeleteIniSection(const QString &section, const platform::FilePath &file);

// IniProfile::whyUnreadable.
std::optional<QString> whyUnreadable(const platform::FilePath &file);
