// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/MessageAddin.h"

#include "addin/CaptionTarget.h"
#include "platform/files/FileSystem.h"
#include "settings/SettingsHome.h"

#include <algorithm>

namespace {

const char msgFileBaseName[] = "zelkmsg.ini";
const char iconFileBaseName[] = "zelk.ico";
// Shown in place of any message the file leaves out, so that a gap in a
// translation is visible instead of silently falling back to Japanese.
const QString undefinedMessage = QStringLiteral("未定義");

// The last of each section's original keys, which read "未定義" when absent.
constexpr int originalMessages[] = {0, 4, 14, 8, 0, 0};
// The last message number of each section, whose keys beyond it are never
// read; 0 for the sections with no last number, those of the main window and
// the setup dialog, where each activity condition's row adds its own.
constexpr int lastMessages[] = {0, 0, 0, 17, 1, 13};
const char *const sectionNames[] = {"",          "MainForm", "SetupForm", "CountDownForm",
                                    "AboutForm", "Notices"};

// Message numbers of the countdown dialog that are texts used at run time
// rather than captions of its controls.
constexpr int countDownCaptionMessages = 5;
constexpr int cancelMessageNumber = 6;
constexpr int shutdownTextNumber = 7;
constexpr int rebootTextNumber = 8;

// The number of a key msg<number>, as a reader looking the key up by its
// number finds it: without regard to case, the number without a sign or
// leading zeros; none for any other key, or a number of no message (0).
std::optional<int> messageNumber(const QString &key) {
    const QLatin1String prefix("msg");
    if (!key.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const QStringView digits = QStringView(key).mid(prefix.size());
    if (digits.isEmpty() || digits.front() == u'0')
        return std::nullopt;
    for (const QChar digit : digits) {
        if (digit < u'0' || digit > u'9')
            return std::nullopt;
    }
    bool fits = false;
    const int number = digits.toInt(&fits);
    return fits ? std::optional<int>(number) : std::nullopt;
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
    for (int window = MainWindow; window < windowCount; ++window)
        loadSection(window);
}

// The section is read in one pass, so that a file of many keys costs one
// reading. A value "?" is read as absent, as by a lookup of its key.
void MessageAddin::loadSection(int window) {
    QHash<int, QString> &messages = m_messages[window];
    messages.clear();
    const int last = lastMessages[window];
    for (const auto &[key, value] : m_profile.readSection(sectionName(window), m_msgFileName)) {
        const std::optional<int> number = messageNumber(key);
        if (number && (last == 0 || *number <= last) && value != iniAbsent)
            messages.insert(*number, value);
    }
    for (int number = 1; number <= originalMessages[window]; ++number) {
        if (!messages.contains(number))
            messages.insert(number, undefinedMessage);
    }
}

QString MessageAddin::sectionName(int id) {
    if (id < MainWindow || id >= windowCount)
        return QString();
    return QLatin1String(sectionNames[id]);
}

QList<int> MessageAddin::givenNumbers(int window) const {
    QList<int> numbers = m_messages[window].keys();
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

QString MessageAddin::GetMessage(const QString &section, const QString &key,
                                 const QString &defs) const {
    const QString value = m_profile.readString(section, key, m_msgFileName);
    return value == iniAbsent ? defs : value;
}

QString MessageAddin::message(int number, int window) const {
    if (window < 0 || window >= windowCount)
        return QString();
    return m_messages[window].value(number);
}

bool MessageAddin::hasMessage(int number, int window) const {
    if (!m_msgFileLoaded || window < 0 || window >= windowCount)
        return false;
    return m_messages[window].contains(number);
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
        for (const int number : givenNumbers(SetupDialog))
            window.applyCaption(number, message(number, SetupDialog));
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
    for (const int number : givenNumbers(MainWindow)) {
        if (number != 3 && number != 4)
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
