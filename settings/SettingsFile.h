// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"
#include "settings/IniProfile.h"

#include <QHash>
#include <QList>
#include <QString>

struct ActivityConditionRow;
struct Options;
struct WindowPlacement;

// zelk.ini: the main window's position and the settings ([Option], and in
// [Activity] what else keeps the machine from counting as idle). The
// operations keep their names from the main window they serve.
class SettingsFile {
public:
    // files: where zelk.ini is read and written.
    explicit SettingsFile(platform::FileStore &files) : m_profile(files) {}

    // iniFileName := zelk.ini in the program's folder, or in the user's
    // folder for an installed program (SettingsHome). Must run before the
    // others.
    void MakeIniFileName();
    // For tests and tools: use another file.
    void setIniFileName(const platform::FilePath &fileName) { m_iniFileName = fileName; }
    // A file that is only read, never written (the copy beside an installed
    // program, when the user has no folder of their own).
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    const platform::FilePath &iniFileName() const { return m_iniFileName; }

    // The stored value, or defs when it is absent ("?").
    QString GetIniFile(const QString &section, const QString &key, const QString &defs) const;
    QString GetIniFile(const QString &section, const QString &key, double defs) const;
    void PutIniFile(const QString &section, const QString &key, const QString &value) const;

    // Reads placement.left/top (with the centred default computed from the
    // sizes in placement) and all of options, those of the activity
    // conditions as their rows say (ActivityConditionRows). A file that is
    // there but cannot be read gives the defaults, with one line on standard
    // error. In [Activity], only a 0 switches a condition off: a value that is not a
    // number within the setup dialog's range keeps the default, with one
    // line on standard error, and stays in the file until that setting is
    // changed and saved.
    void setFile2Options(Options &options, WindowPlacement &placement);
    // Writes the values that this program changed since it last read or
    // wrote the file, and those that the file lacks, into the file as it is
    // now: another program (a second Zelk, an editor) may have changed
    // others meanwhile, and they stay as it left them. The first save of a
    // new file writes them all: the position, the six settings, then the
    // activity section, one key a row in the rows' order.
    void SetOptions2File(const Options &options, const WindowPlacement &placement);

    // Every value the file keeps, in the order of a first save, as it is
    // written.
    static QList<IniWrite> entriesOf(const Options &options, const WindowPlacement &placement);

    // Whether the file was there but could not be read when the settings were
    // loaded. Its content is unknown then: a save that nobody asked for (the
    // one at closing) must not put the defaults over it.
    bool wasUnreadable() const { return m_wasUnreadable; }

private:
    void readActivity(Options &options) const;
    double readActivityValue(const ActivityConditionRow &row) const;

    IniProfile m_profile;
    platform::FilePath m_iniFileName;
    bool m_wasUnreadable = false;
    bool m_readOnly = false;
    // What the file held, as written, when this program last read or wrote
    // it; by section and key.
    QHash<QString, QString> m_known;
};
