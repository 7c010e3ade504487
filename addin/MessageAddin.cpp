// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"

#include "addin/CaptionTarget.h"
#include "platform/files/FileSystem.h"
#include "settings/SettingsHome.h"

namespace {

const char msgFileBaseName[] = "zelkmsg.ini";
const char iconFileBaseName[] = "zelk.ico";
// Shown in place of any message the file leaves out, so that a gap in a
// translation is visible instead of silently falling back to Japanese.
const QString undefinedMessage = QStringLiteral("未定義");

// The last of each section's original keys, which read "未定義" when absent.
// Keys beyond a section's last message number are never read.
constexpr int originalMessages[] = {0, 4, 14, 8, 0, 0};

// Message numbers of the countdown dialog that are texts used at run time
// rather than captions of its controls.
constexpr int countDownCaptionMessages = 5;
constexpr int cancelMessageNumber = 6;
constexpr int shutdownTextNumber = 7;
constexpr int rebootTextNumber = 8;

QString messageKey(int number) {
    return QStringLiteral("msg") + QString::number(number);
}

platform::FilePath ifExists(const platform::FilePath &path) {
    return platform::pathExists(path) ? path : platform::FilePath();
}

} // namespace

void MessageAddin::InitMessages() {
    InitMessages(SettingsHome::forThisProgram(m_profile.files()));
}

void MessageAddin::InitMessages(const SettingsHome &home) {
    loadFrom(home.optionalFile(msgFileBaseName));
}

// Only the folder given: no user's folder to look in first.
void MessageAddin::InitMessages(const platform::FilePath &appFolder) {
    loadFrom(appFolder.withTrailingSlash() + msgFileBaseName);
}

void MessageAddin::loadFrom(const platform::FilePath &msgFileName) {
    m_msgFileName = msgFileName;
    if (platform::pathExists(m_msgFileName))
        LoadMessages();
}

void MessageAddin::LoadMessages() {
    // Set before reading: a file that is there but unreadable still counts as
    // loaded, and then shows every message as undefined.
    m_msgFileLoaded = true;
    m_addinTitle = GetMessage(QStringLiteral("Global"), QStringLiteral("AddinTitle"), QString());
    loadSection(QStringLiteral("MainForm"), MainWindow, mainFormMessages);
    loadSection(QStringLiteral("SetupForm"), SetupDialog, setupFormMessages);
    loadSection(QStringLiteral("CountDownForm"), CountDownDialog, countDownFormMessages);
    loadSection(QStringLiteral("AboutForm"), VersionDialog, aboutFormMessages);
    loadSection(QStringLiteral("Notices"), Notices, noticeMessages);
}

void MessageAddin::loadSection(const QString &section, int window, int lastNumber) {
    for (int number = 1; number <= lastNumber; ++number) {
        const QString value = m_profile.readString(section, messageKey(number), m_msgFileName);
        const bool absent = value == iniAbsent;
        if (absent && number > originalMessages[window]) {
            continue;
        }
        m_messageTable[number][window] = absent ? undefinedMessage : value;
        m_given[number][window] = true;
    }
}

QString MessageAddin::GetMessage(const QString &section, const QString &key,
                                 const QString &defs) const {
    const QString value = m_profile.readString(section, key, m_msgFileName);
    return value == iniAbsent ? defs : value;
}

QString MessageAddin::message(int number, int window) const {
    if (number < 0 || number >= messageCount || window < 0 || window >= windowCount)
        return QString();
    return m_messageTable[number][window];
}

bool MessageAddin::hasMessage(int number, int window) const {
    if (!m_msgFileLoaded || number < 0 || number >= messageCount || window < 0 ||
        window >= windowCount)
        return false;
    return m_given[number][window];
}

QString MessageAddin::textOr(int number, int window, const QString &builtIn) const {
    return hasMessage(number, window) ? message(number, window) : builtIn;
}

std::optional<QString> MessageAddin::optionalMessage(int number, int window) const {
    if (!hasMessage(number, window))
        return std::nullopt;
    return message(number, window);
}

void MessageAddin::ApplyMessages(int id, CaptionTarget &window) {
    switch (id) {
    case MainWindow:
        applyMainWindow(window);
        break;
    case SetupDialog:
        for (int number = 1; number <= setupFormMessages; ++number) {
            if (hasMessage(number, SetupDialog))
                window.applyCaption(number, message(number, SetupDialog));
        }
        break;
    case CountDownDialog:
        applyCountDownDialog(window);
        break;
    case VersionDialog:
        window.applyCaption(1, m_addinTitle);
        break;
    default:
        break;
    }
}

void MessageAddin::applyMainWindow(CaptionTarget &window) {
    for (int number = 1; number <= mainFormMessages; ++number) {
        if (number != 3 && number != 4 && hasMessage(number, MainWindow))
            window.applyCaption(number, message(number, MainWindow));
    }
    m_rsvIdleCaption = message(3, MainWindow);
    m_rsvArmedCaption = message(4, MainWindow);
}

void MessageAddin::applyCountDownDialog(CaptionTarget &window) {
    for (int number = 1; number <= countDownCaptionMessages; ++number)
        window.applyCaption(number, message(number, CountDownDialog));
    m_cancelMessage = message(cancelMessageNumber, CountDownDialog);
    m_toDoShutdownText = message(shutdownTextNumber, CountDownDialog);
    m_toDoRebootText = message(rebootTextNumber, CountDownDialog);
}

platform::FilePath MessageAddin::addinIconPath(const SettingsHome &home) {
    return ifExists(home.optionalFile(iconFileBaseName));
}

platform::FilePath MessageAddin::addinIconPath(const platform::FilePath &appFolder) {
    return ifExists(appFolder.withTrailingSlash() + iconFileBaseName);
}
