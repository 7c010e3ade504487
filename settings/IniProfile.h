// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

class ProfileDocument;
namespace platform {
class FileStore;
}

// The absent-value sentinel: a missing file, section or key reads as "?".
inline const QString iniAbsent = QStringLiteral("?");

// Larger files are not profile files: they read as empty and are never
// rewritten, so that a wrong path costs neither time nor data. No write makes
// a file larger than this, since it could not be read back.
inline constexpr qint64 maxProfileFileBytes = 4 * 1024 * 1024;

// One value to write: see IniProfile::writeStrings.
struct IniWrite {
    QString section;
    QString key;
    QString value;
};

// Picks, of several writes, those to make, given whether the file holds the
// key at this moment: see IniProfile::writeChosenStrings.
using IniWriteChooser = std::function<bool(const IniWrite &write, bool inFile)>;

// Profile (INI) files, read and written through the file store it is given.
// Text is Unicode in memory; the files are in the locale's character set (or
// the one set by setProfileCharset), or in UTF-8 or UTF-16 when they begin
// with a byte-order mark (and stay so). Section and key names are taken
// without the blanks and tabs around them.
//
// A profile holds no state of its own: copies work on the same store, and
// every operation reads the file afresh.
class IniProfile {
public:
    explicit IniProfile(platform::FileStore &files) : m_files(&files) {}

    platform::FileStore &files() const { return *m_files; }

    // One value, or "?" when the file, the section or the key does not exist.
    // Values are cut to 255 bytes in the file's character set.
    QString readString(const QString &section, const QString &key,
                       const platform::FilePath &file) const;

    // Creates the file, the section and the key as needed and replaces an
    // existing value; every other line of the file stays as it was. The file
    // is replaced atomically; a failure leaves it untouched and is reported on
    // standard error.
    void writeString(const QString &section, const QString &key, const QString &value,
                     const platform::FilePath &file) const;

    // Several writes to one file, applied in order exactly as that many
    // writeString calls would apply them, with a single replacement of the
    // file: at any moment it holds either none or all of them.
    void writeStrings(const QList<IniWrite> &writes, const platform::FilePath &file) const;

    // Of several writes, those that chosen picks, given whether the file holds
    // the key at this moment (read afresh, a value "?" counting as absent), in
    // one replacement of the file as writeStrings makes; when it picks none,
    // the file is left as it is. Returns false when the file could not be
    // written (reported on standard error).
    bool writeChosenStrings(const QList<IniWrite> &writes, const IniWriteChooser &chosen,
                            const platform::FilePath &file) const;

    // Every key of a section with its value, as readString reads it, in the
    // order of the keys' first appearance; none when the file or the section
    // does not exist. One reading of the file, however many keys it holds.
    QList<std::pair<QString, QString>> readSection(const QString &section,
                                                   const platform::FilePath &file) const;

    // Section names in file order.
    QStringList sectionNames(const platform::FilePath &file) const;

    // Drops every header line "[section]..." (case-sensitive prefix, blanks
    // before it allowed) and the lines up to the next line that the reader
    // takes for a section header. A file that does not exist stays so.
    void deleteSection(const QString &section, const platform::FilePath &file) const;

    // Why a file that exists cannot be read (not a regular file, too large, no
    // permission); nothing when it can, or when there is no file.
    std::optional<QString> whyUnreadable(const platform::FilePath &file) const;

private:
    bool editFile(const platform::FilePath &file, bool createIfMissing,
                  const std::function<bool(ProfileDocument &)> &edit) const;

    // A pointer, so that the objects that keep a profile stay assignable.
    platform::FileStore *m_files;
};

// The character set of every profile's files; tests put in Shift_JIS. An
// empty name brings back the locale's character set.
void setProfileCharset(const QByteArray &charset);
