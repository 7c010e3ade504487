#pragma once

#include <QString>

struct Options;
struct WindowPlacement;

// zelk.ini in the application folder: the main window's position and the six
// settings. The operations keep their names from the main window they serve.
class SettingsFile {
public:
    // iniFileName := AppFolder() + "zelk.ini". Must run before the others.
    void MakeIniFileName();
    // For tests and tools: use another file.
    void setIniFileName(const QString &fileName) { m_iniFileName = fileName; }
    QString iniFileName() const { return m_iniFileName; }

    // The stored value, or defs when it is absent ("?").
    QString GetIniFile(const QString &section, const QString &key, const QString &defs) const;
    QString GetIniFile(const QString &section, const QString &key, double defs) const;
    void PutIniFile(const QString &section, const QString &key, const QString &value) const;

    // Reads placement.left/top (with the centred default computed from the
    // sizes in placement) and all of options.
    void setFile2Options(Options &options, WindowPlacement &placement) const;
    // Writes the eight values: the position, then the six settings.
    void SetOptions2File(const Options &options, const WindowPlacement &placement) const;

private:
    QString m_iniFileName;
};
