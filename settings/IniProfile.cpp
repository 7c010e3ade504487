// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniProfile.h"

#include "platform/files/FileStore.h"
#include "platform/files/TextCodec.h"
#include "settings/ProfileDocument.h"
#include "settings/ProfileFileForm.h"
#include "settings/ProfileLine.h"
#include "settings/SettingsLog.h"

using platform::FilePath;
using platform::FileStore;

namespace {

QByteArray chosenCharset;

QByteArray charset() {
    return chosenCharset.isEmpty() ? platform::TextCodec::localeCharset() : chosenCharset;
}

// A file's text as the reader parses it, in the character set of its form.
struct ProfileText {
    ProfileFileForm form;
    QByteArray body;
};

ProfileText textOf(const QByteArray &fileBytes) {
    const ProfileFileForm form = ProfileFileForm::of(fileBytes);
    return {form, form.body(fileBytes)};
}

// Reading never fails: a file that cannot be read holds nothing.
ProfileText contentForReading(const FileStore &files, const FilePath &file) {
    const FileStore::ReadResult read = files.read(file, maxProfileFileBytes);
    return textOf(read.status == FileStore::ReadStatus::Read ? read.bytes : QByteArray());
}

void reportNotSaved(const FilePath &file, const QString &reason) {
    qCWarning(settingsLog, "Zelk: could not save %s: %s", qUtf8Printable(file.toString()),
              qUtf8Printable(reason));
}

} // namespace

QString IniProfile::readString(const QString &section, const QString &key,
                               const FilePath &file) const {
    const ProfileText text = contentForReading(*m_files, file);
    const platform::TextCodec codec(text.form.bodyCharset(charset()));
    const ProfileDocument document(text.body, codec);
    return document.value(ProfileLine::trimmedName(section), ProfileLine::trimmedName(key))
        .value_or(iniAbsent);
}

void IniProfile::writeString(const QString &section, const QString &key, const QString &value,
                             const FilePath &file) const {
    writeStrings({{section, key, value}}, file);
}

void IniProfile::writeStrings(const QList<IniWrite> &writes, const FilePath &file) const {
    editFile(file, true, [&writes](ProfileDocument &document) {
        for (const IniWrite &write : writes)
            document.setValue(ProfileLine::trimmedName(write.section),
                              ProfileLine::trimmedName(write.key), write.value);
        return true;
    });
}

bool IniProfile::writeChosenStrings(const QList<IniWrite> &writes, const IniWriteChooser &chosen,
                                    const FilePath &file) const {
    return editFile(file, true, [&writes, &chosen](ProfileDocument &document) {
        bool any = false;
        for (const IniWrite &write : writes) {
            const QString section = ProfileLine::trimmedName(write.section);
            const QString key = ProfileLine::trimmedName(write.key);
            const std::optional<QString> present = document.value(section, key);
            if (chosen(write, present && *present != iniAbsent)) {
                document.setValue(section, key, write.value);
                any = true;
            }
        }
        return any;
    });
}

QList<std::pair<QString, QString>> IniProfile::readSection(const QString &section,
                                                           const FilePath &file) const {
    const ProfileText text = contentForReading(*m_files, file);
    const platform::TextCodec codec(text.form.bodyCharset(charset()));
    return ProfileDocument(text.body, codec).values(ProfileLine::trimmedName(section));
}

QStringList IniProfile::sectionNames(const FilePath &file) const {
    const ProfileText text = contentForReading(*m_files, file);
    const platform::TextCodec codec(text.form.bodyCharset(charset()));
    return ProfileDocument(text.body, codec).sectionNames();
}

void IniProfile::deleteSection(const QString &section, const FilePath &file) const {
    editFile(file, false, [name = ProfileLine::trimmedName(section)](ProfileDocument &document) {
        document.removeSection(name);
        return true;
    });
}

std::optional<QString> IniProfile::whyUnreadable(const FilePath &file) const {
    const FileStore::ReadResult read = m_files->read(file, maxProfileFileBytes);
    if (read.status != FileStore::ReadStatus::Failed)
        return std::nullopt;
    return read.reason;
}

// Reads the whole file, edits it in memory and replaces it once; an edit that
// changes nothing (it returns false) leaves the file as it is. A file that is
// there but cannot be read is left alone: writing it anew would lose what it
// holds. Returns whether the file now holds the edit.
bool IniProfile::editFile(const FilePath &file, bool createIfMissing,
                          const std::function<bool(ProfileDocument &)> &edit) const {
    const FileStore::ReadResult read = m_files->read(file, maxProfileFileBytes);
    if (read.status == FileStore::ReadStatus::Failed) {
        reportNotSaved(file, read.reason);
        return false;
    }
    if (read.status == FileStore::ReadStatus::Missing && !createIfMissing)
        return true;
    const ProfileText text = textOf(read.bytes);
    // Broken UTF-16 would come back with other bytes changed too.
    if (!text.form.roundTrips(read.bytes)) {
        reportNotSaved(file, QStringLiteral("it is not well-formed UTF-16"));
        return false;
    }
    const platform::TextCodec codec(text.form.bodyCharset(charset()));
    ProfileDocument document(text.body, codec);
    if (!edit(document))
        return true;
    const std::optional<QByteArray> bytes = text.form.fileBytes(document.toBytes());
    if (!bytes) {
        reportNotSaved(file, QStringLiteral("the new text does not fit the file's encoding"));
        return false;
    }
    // Larger, the file would read as empty at the next start and lose every
    // value in it, not just this change.
    if (bytes->size() > maxProfileFileBytes) {
        reportNotSaved(file,
                       QStringLiteral("it would grow beyond %1 bytes").arg(maxProfileFileBytes));
        return false;
    }
    QString reason;
    if (!m_files->replace(file, *bytes, reason)) {
        reportNotSaved(file, reason);
        return false;
    }
    return true;
}

void setProfileCharset(const QByteArray &charset) {
    chosenCharset = charset;
}
