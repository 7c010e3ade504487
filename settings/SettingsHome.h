#pragma once

#include "platform/FilePath.h"

using platform::FilePath;

// Where Zelk keeps its files for the user who runs it.
//
// A program in a folder it may write to keeps zelk.ini, zelkmsg.ini and
// zelk.ico beside itself. An installed program (a folder owned by root, as
// under /usr/lib or /usr/local) cannot save there, so its settings move to the
// user's configuration folder, $XDG_CONFIG_HOME/zelk/ (~/.config/zelk/):
// zelk.ini is read and saved there, starting from the copy beside the
// program when the user has none yet, and zelkmsg.ini and zelk.ico are
// looked for there first and then beside the program. One exception: a
// zelk.ini that an administrator made writable beside the program stays in
// use there (it is then written in place).
class SettingsHome {
public:
    // appFolder: the program's folder. userFolder: the folder for Zelk in the
    // user's configuration folder, or empty when there is none.
    SettingsHome(const FilePath &appFolder, const FilePath &userFolder);
    // For the running program: AppFolder() and userFolderFromEnvironment().
    static SettingsHome forThisProgram();
    // "$XDG_CONFIG_HOME/zelk/" or "~/.config/zelk/"; empty without a home.
    static FilePath userFolderFromEnvironment();

    const FilePath &appFolder() const { return m_appFolder; }
    const FilePath &userFolder() const { return m_userFolder; }
    // Whether the program's folder is closed to this user, so that the
    // user's folder comes first.
    bool isInstalled() const { return m_installed; }

    // The zelk.ini to read and save, after getting it ready: for an
    // installed program, the user's folder is made and the program's copy
    // taken over when the user has no zelk.ini yet. Where that fails (one
    // line on standard error says why), the program's copy is used, read
    // only.
    FilePath prepareSettingsFile() const;

    // An optional file (zelkmsg.ini, zelk.ico) where it is found: in the
    // user's folder first for an installed program, else beside the program.
    // The name beside the program when it is in neither place.
    FilePath optionalFile(const char *name) const;

private:
    FilePath m_appFolder;
    FilePath m_userFolder;
    bool m_installed;
};
