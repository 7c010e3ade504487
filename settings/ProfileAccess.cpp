#include "settings/ProfileAccess.h"

#include "platform/ErrorReport.h"
#include "platform/ExecutablePath.h"
#include "platform/FileStore.h"
#include "platform/LocalFileStore.h"
#include "platform/TextCodec.h"
#include "settings/ProfileDocument.h"

#include <functional>
#include <limits>

QStringList iniSectionNames;
std::int16_t iniSectionCount = 0;

namespace {

platform::FileStore *chosenStore = nullptr;
QByteArray chosenCharset;

platform::FileStore &fileStore() {
    static platform::LocalFileStore localFiles;
    return chosenStore ? *chosenStore : localFiles;
}

QByteArray charset() {
    return chosenCharset.isEmpty() ? platform::TextCodec::localeCharset() : chosenCharset;
}

// Reading never fails: a file that cannot be read holds nothing.
QByteArray contentForReading(const QString &file) {
    const platform::FileStore::ReadResult read = fileStore().read(file, maxProfileFileBytes);
    return read.status == platform::FileStore::ReadStatus::Read ? read.bytes : QByteArray();
}

void reportNotSaved(const QString &file, const QString &reason) {
    platform::reportError(QStringLiteral("Zelk: could not save %1: %2").arg(file, reason));
}

// Reads the whole file, edits it in memory and replaces it once. A file that
// is there but cannot be read is left alone: writing it anew would lose what
// it holds.
void editFile(const QString &file, bool createIfMissing,
              const std::function<void(ProfileDocument &)> &edit) {
    const platform::FileStore::ReadResult read = fileStore().read(file, maxProfileFileBytes);
    if (read.status == platform::FileStore::ReadStatus::Failed) {
        reportNotSaved(file, read.reason);
        return;
    }
    if (read.status == platform::FileStore::ReadStatus::Missing && !createIfMissing)
        return;
    const platform::TextCodec codec(charset());
    ProfileDocument document(read.bytes, codec);
    edit(document);
    // Larger, the file would read as empty at the next start and lose every
    // value in it, not just this change.
    if (document.toBytes().size() > maxProfileFileBytes) {
        reportNotSaved(file,
                       QStringLiteral("it would grow beyond %1 bytes").arg(maxProfileFileBytes));
        return;
    }
    QString reason;
    if (!fileStore().replace(file, document.toBytes(), reason))
        reportNotSaved(file, reason);
}

} // namespace

QString AppFolder() {
    return withTrailingSlash(platform::executableFolder());
}

QString withTrailingSlash(const QString &folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString ReadIniString(const QString &section, const QString &key, const QString &file) {
    const platform::TextCodec codec(charset());
    const ProfileDocument document(contentForReading(file), codec);
    return document.value(section, key).value_or(iniAbsent);
}

void WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &file) {
    WriteIniStrings({{section, key, value}}, file);
}

void WriteIniStrings(const QList<IniWrite> &writes, const QString &file) {
    editFile(file, true, [&writes](ProfileDocument &document) {
        for (const IniWrite &write : writes)
            document.setValue(write.section, write.key, write.value);
    });
}

int GetIniSectionNames(const QString &file) {
    const platform::TextCodec codec(charset());
    const ProfileDocument document(contentForReading(file), codec);
    // The count is 16 bits wide; names beyond it could not be counted.
    iniSectionNames = document.sectionNames().mid(0, std::numeric_limits<std::int16_t>::max());
    iniSectionCount = static_cast<std::int16_t>(iniSectionNames.size());
    return iniSectionCount;
}

void DeleteIniSection(const QString &section, const QString &file) {
    editFile(file, false,
             [&section](ProfileDocument &document) { document.removeSection(section); });
}

void setProfileFileStore(platform::FileStore *store) {
    chosenStore = store;
}

void setProfileCharset(const QByteArray &charset) {
    chosenCharset = charset;
}
