// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsHome.h"

#include "platform/files/FileStore.h"
#include "platform/files/FileSystem.h"
#include "platform/files/UserFolders.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsLog.h"

using platform::FilePath;

namespace {

// The file name that every path below is built from; both folders are stored with a trailing
// slash, so folder + name is always a full path, and maySave compares against exactly that sum.
const char settingsFileName[] = "zelk.ini";

// The program's zelk.ini becomes the user's first one, byte for byte.
bool copyFile(platform::FileStore &store, const FilePath &from, const FilePath &to,
              QString &reason) {
    // Reading stops at maxProfileFileBytes. A missing source counts as success and writes nothing,
    // so the caller then goes on with a user path that does not exist yet.
    const platform::FileStore::ReadResult read = store.read(from, maxProfileFileBytes);
    if (read.status == platform::FileStore::ReadStatus::Missing)
        return true;
    // The reason goes back to prepareSettingsFile, which puts it in its warning before falling
    // back to the program's copy.
    if (read.status == platform::FileStore::ReadStatus::Failed) {
        reason = read.reason;
        return false;
    }
    // The bytes are written unchanged; whether replace succeeds, and its reason if not, decide the
    // result.
    return store.replace(to, read.bytes, reason);
}

} // namespace

// m_installed is also set for an uninstalled copy whose folder this user may not write, so such a
// copy looks in the user's folder first. An empty user folder stays empty so the isEmpty checks
// below still see it.
SettingsHome::SettingsHome(platform::FileStore &files, const FilePath &appFolder,
                           const FilePath &userFolder, bool installedLayout)
    : m_files(files), m_appFolder(appFolder.withTrailingSlash()),
      m_userFolder(userFolder.isEmpty() ? FilePath() : userFolder.withTrailingSlash()),
      m_installedLayout(installedLayout),
      m_installed(installedLayout || !platform::isWritableFolder(m_appFolder)) {
}

SettingsHome SettingsHome::forThisProgram(platform::FileStore &files) {
    const FilePath appFolder = AppFolder();
    // The build macro alone is not enough: the program must also be running from the install
    // folder, so a build tree of an installed-layout build keeps its files beside itself.
    return SettingsHome(files, appFolder, userFolderFromEnvironment(),
                        ZELK_INSTALLED_LAYOUT && isInstallFolder(appFolder));
}

bool SettingsHome::isInstallFolder(const FilePath &appFolder) {
    // The leading "/" makes the install folder's name match whole, so a folder whose name only
    // ends in the same letters does not count.
    return appFolder.withTrailingSlash().bytes().endsWith(QByteArray("/" ZELK_INSTALL_DIR "/"));
}

bool SettingsHome::maySave(const FilePath &file) const {
    // Only the installed layout forbids a file, and only the zelk.ini beside the program; an
    // uninstalled copy in a closed folder may still save to a zelk.ini made writable there.
    return !m_installedLayout || file != m_appFolder + settingsFileName;
}

FilePath SettingsHome::userFolderFromEnvironment() {
    const FilePath config = platform::configHome();
    // No configuration home gives an empty folder, which prepareSettingsFile and optionalFile
    // treat as having no user folder.
    return config.isEmpty() ? FilePath() : config.withTrailingSlash() + "zelk/";
}

FilePath SettingsHome::prepareSettingsFile() const {
    const FilePath beside = m_appFolder + settingsFileName;
    // The copy beside the program is used when the program is not treated as installed, or when
    // only its folder is closed and the file itself is writable; the installed layout never takes
    // this branch.
    if (!m_installed || (!m_installedLayout && platform::isWritableFile(beside)))
        return beside;
    if (m_userFolder.isEmpty()) {
        qCWarning(settingsLog,
                  "Zelk: no home folder to save the settings in; using %s, which cannot be saved",
                  qUtf8Printable(beside.toString()));
        return beside;
    }
    const FilePath own = m_userFolder + settingsFileName;
    // An existing user file always wins and is never overwritten by the program's copy.
    if (platform::pathExists(own))
        return own;
    QString reason;
    // The copy is tried only once the folder exists; either failure fills reason. When there is no
    // copy beside the program, copyFile succeeds and own is returned although it does not exist
    // yet.
    if (!platform::makeFolders(m_userFolder, reason) || !copyFile(m_files, beside, own, reason)) {
        qCWarning(settingsLog, "Zelk: could not set up %s: %s; using %s, which cannot be saved",
                  qUtf8Printable(own.toString()), qUtf8Printable(reason),
                  qUtf8Printable(beside.toString()));
        return beside;
    }
    return own;
}

FilePath SettingsHome::optionalFile(const char *name) const {
    // Same order as for zelk.ini, but nothing is copied: the user's folder counts only when the
    // file is already there; otherwise the path beside the program is returned, found or not.
    if (m_installed && !m_userFolder.isEmpty() && platform::pathExists(m_userFolder + name))
        return m_userFolder + name;
    return m_appFolder + name;
}
