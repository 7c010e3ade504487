// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"

namespace platform {
class FileStore;
}

// Where Zelk keeps its files for the user who runs it.
//
// An installed program (the Debian package, any install under a system
// prefix: built so, and running from its install folder) never writes beside
// itself: every user, root included, keeps zelk.ini in the user's
// configuration folder, $XDG_CONFIG_HOME/zelk/ (~/.config/zelk/), starting
// from an administrator's zelk.ini beside the program when the user has none
// yet; that copy is only ever read. zelkmsg.ini and zelk.ico are looked for
// in the user's folder first and then beside the program.
//
// A copy of Zelk in a folder of its own (unpacked or built) keeps zelk.ini,
// zelkmsg.ini and zelk.ico beside itself. When it may not write in that
// folder, it does as an installed program, with one exception: a zelk.ini
// made writable for the user beside it stays in use there (it is then
// written in place).
class SettingsHome {
public:
    // files: where the user's first zelk.ini is copied. appFolder: the
    // program's folder. userFolder: the folder for Zelk in the user's
    // configuration folder, or empty when there is none. installedLayout: the
    // program is an installed one.
    SettingsHome(platform::FileStore &files, const platform::FilePath &appFolder,
                 const platform::FilePath &userFolder, bool installedLayout = false);
    // For the running program: AppFolder() and userFolderFromEnvironment(),
    // installed when the build says so and the program runs from the folder
    // an install puts it in.
    static SettingsHome forThisProgram(platform::FileStore &files);
    // Whether a build with the installed layout treats a program in
    // appFolder as installed: appFolder ends in the install folder.
    static bool isInstallFolder(const platform::FilePath &appFolder);
    // "$XDG_CONFIG_HOME/zelk/" or "~/.config/zelk/"; empty without a home.
    static platform::FilePath userFolderFromEnvironment();

    const platform::FilePath &appFolder() const { return m_appFolder; }
    const platform::FilePath &userFolder() const { return m_userFolder; }
    // Whether the user's folder comes first: an installed program, or one
    // whose folder is closed to this user.
    bool isInstalled() const { return m_installed; }
    // Whether settings read from file may be saved there: never into the
    // folder of an installed program.
    bool maySave(const platform::FilePath &file) const;

    // The zelk.ini to read and save, after getting it ready: for an
    // installed program, the user's folder is made and the program's copy
    // taken over when the user has no zelk.ini yet. Where that fails (one
    // line on standard error says why), the program's copy is used, read
    // only.
    platform::FilePath prepareSettingsFile() const;

    // An optional file (zelkmsg.ini, zelk.ico) where it is found: in the
    // user's folder first for an installed program, else beside the program.
    // The name beside the program when it is in neither place.
    platform::FilePath optionalFile(const char *name) const;

private:
    platform::FileStore &m_files;
    platform::FilePath m_appFolder;
    platform::FilePath m_userFolder;
    bool m_installedLayout;
    bool m_installed;
};
