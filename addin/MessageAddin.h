// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/files/FilePath.h"
#include "settings/IniProfile.h"

#include <QHash>
#include <QString>

#include <array>
#include <optional>

class CaptionTarget;
class SettingsHome;

// The optional message file zelkmsg.ini beside the program: read once at
// start-up, then applied by each window at the start of its load. Also holds
// the run-time texts that the add-in can replace. One instance for the run.
//
// Every text here comes from a file anyone can edit: it is data, never markup.
// The windows show it as plain text (a "<b>" in a message shows as "<b>").
class MessageAddin {
public:
    // Window ids passed to ApplyMessages, and the sections of the file: one
    // for each window, and one for the notices that tell why an exit failed.
    enum WindowId {
        MainWindow = 1,
        SetupDialog = 2,
        CountDownDialog = 3,
        VersionDialog = 4,
        Notices = 5
    };

    // files: where the message file is read.
    explicit MessageAddin(platform::FileStore &files) : m_profile(files) {}

    // Locates zelkmsg.ini where the settings home finds it (the program's
    // own by default, or only the given folder) and loads it when anything
    // exists at that path.
    void InitMessages();
    void InitMessages(const SettingsHome &home);
    void InitMessages(const platform::FilePath &appFolder);
    // Reads the messages of every section; sets msgFileLoaded first. The
    // first 4, 14 and 8 keys of the three window sections are the original
    // ones: one that is absent reads "未定義". A later key that is absent
    // keeps the built-in text, as older files expect. The sections of the
    // main window and the setup dialog have no last number: every key
    // msg<number> they hold is read (1 or more, written without leading
    // zeros), as the activity conditions' rows take the next numbers. The
    // others end at 17 (countdown), 1 (version) and 13 (notices).
    void LoadMessages();
    QString GetMessage(const QString &section, const QString &key, const QString &defs) const;
    // Sets the captions of window id from the table (and, for id 1 and 3, the
    // texts below). Any other id does nothing.
    void ApplyMessages(int id, CaptionTarget &window);

    const platform::FilePath &msgFileName() const { return m_msgFileName; }
    bool msgFileLoaded() const { return m_msgFileLoaded; }
    // The message number of window (1 to 5). One that was never loaded is
    // empty.
    QString message(int number, int window) const;
    // Whether the file gave the message, or holds it to be "未定義"; false for
    // a later key that it leaves out, which keeps its built-in text.
    bool hasMessage(int number, int window) const;
    // The message where the file has it; the built-in text otherwise, also
    // without a message file.
    QString textOr(int number, int window, const QString &builtIn) const;
    std::optional<QString> optionalMessage(int number, int window) const;

    // The section of the file that holds window id's messages ("MainForm"),
    // empty for any other id.
    static QString sectionName(int id);

    QString addinTitle() const { return m_addinTitle; }
    QString rsvIdleCaption() const { return m_rsvIdleCaption; }
    QString rsvArmedCaption() const { return m_rsvArmedCaption; }
    QString cancelMessage() const { return m_cancelMessage; }
    QString toDoShutdownText() const { return m_toDoShutdownText; }
    QString toDoRebootText() const { return m_toDoRebootText; }

    // zelk.ico where the settings home finds it (or in the given folder) when
    // that file exists, else an empty path.
    static platform::FilePath addinIconPath(const SettingsHome &home);
    static platform::FilePath addinIconPath(const platform::FilePath &appFolder);

private:
    void loadFrom(const platform::FilePath &msgFileName);
    void loadSection(int window);
    // The numbers given in window's section, in order.
    QList<int> givenNumbers(int window) const;
    void applyMainWindow(CaptionTarget &window);
    void applyCountDownDialog(CaptionTarget &window);

    static constexpr int windowCount = 6; // indexes 0 to 5; 0 is unused

    IniProfile m_profile;
    platform::FilePath m_msgFileName;
    bool m_msgFileLoaded = false;
    // By window, the messages the file gives (or holds to be "未定義"), by
    // number.
    std::array<QHash<int, QString>, windowCount> m_messages;
    QString m_addinTitle;
    QString m_rsvIdleCaption;
    QString m_rsvArmedCaption;
    QString m_cancelMessage;
    QString m_toDoShutdownText;
    QString m_toDoRebootText;
};
