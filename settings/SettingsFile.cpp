// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include "core/ActivityConditionRows.h"
#include "core/NumberText.h"
#include "core/Options.h"
#include "platform/log/SystemLog.h"
#include "settings/SettingsHome.h"
#include "settings/SettingsLog.h"
#include "settings/WindowPlacement.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

using platform::logWarning;

namespace {

const QString mainWindowSection = QStringLiteral("MainWindow");
const QString optionSection = QStringLiteral("Option");

QString switchText(bool on) {
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// One entry of the known values: names are matched without regard to case,
// as the file's reader matches them.
QString knownKey(const IniWrite &write) {
    return write.section.toLower() + QLatin1Char('\n') + write.key.toLower();
}

float centred(float screenSize, float windowSize) {
    return (screenSize - windowSize) / 2;
}

// A window position: the whole text must be a number, read by the C rules
// with "." as the decimal point. The locale's rules would misread files
// written with "." as soon as the user runs a locale that writes ",".
// Non-finite values and values beyond single precision are no position.
std::optional<float> readPosition(const QString &text) {
    QByteArray bytes = text.toLatin1();
    if (bytes.startsWith('+') && !bytes.startsWith("+-") && !bytes.startsWith("++"))
        bytes.remove(0, 1);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return static_cast<float>(value);
}

// A value of [Activity]: the whole text (blanks around it aside) must be a
// finite number, by the C rules as for a position.
std::optional<double> readWholeNumber(const QString &text) {
    QByteArray bytes = text.trimmed().toUtf8();
    if (bytes.startsWith('+'))
        bytes.remove(0, 1);
    double value = 0;
    const char *end = bytes.constData() + bytes.size();
    const auto result = std::from_chars(bytes.constData(), end, value);
    if (bytes.isEmpty() || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// How the range of a value of [Activity] is said.
QString rangeText(double from, double to) {
    if (from == 0 && to == 1)
        return QStringLiteral("0 or 1");
    return QStringLiteral("a number from %1 to %2")
        .arg(NumberText::plainNumber(from), NumberText::plainNumber(to));
}

// A value is named in full up to this many characters, which any number
// fits: a runaway line in the file makes no runaway message.
constexpr qsizetype shownValueLength = 40;

} // namespace

void SettingsFile::MakeIniFileName() {
    const SettingsHome home = SettingsHome::forThisProgram(m_profile.files());
    m_iniFileName = home.prepareSettingsFile();
    m_readOnly = !home.maySave(m_iniFileName);
}

QString SettingsFile::GetIniFile(const QString &section, const QString &key,
                                 const QString &defs) const {
    const QString value = m_profile.readString(section, key, m_iniFileName);
    return value == iniAbsent ? defs : value;
}

QString SettingsFile::GetIniFile(const QString &section, const QString &key, double defs) const {
    return GetIniFile(section, key, NumberText::plainNumber(defs));
}

void SettingsFile::PutIniFile(const QString &section, const QString &key,
                              const QString &value) const {
    m_profile.writeString(section, key, value, m_iniFileName);
}

// A position that is there but is no number falls back to the centred
// default of that key, as a missing one does.
void SettingsFile::setFile2Options(Options &options, WindowPlacement &placement) {
    const std::optional<QString> whyNot = m_profile.whyUnreadable(m_iniFileName);
    m_wasUnreadable = whyNot.has_value();
    if (whyNot)
        qCWarning(settingsLog,
                  "Zelk: cannot read %s (%s); using the default settings and leaving the file "
                  "alone",
                  qUtf8Printable(m_iniFileName.toString()), qUtf8Printable(*whyNot));
    const float defaultLeft = centred(placement.screenWidth, placement.windowWidth);
    placement.left =
        readPosition(GetIniFile(mainWindowSection, QStringLiteral("PosLeft"), defaultLeft))
            .value_or(defaultLeft);
    const float defaultTop = centred(placement.screenHeight, placement.windowHeight);
    placement.top =
        readPosition(GetIniFile(mainWindowSection, QStringLiteral("PosTop"), defaultTop))
            .value_or(defaultTop);

    using NumberText::readNumber;
    options.IntervalSec = readNumber(GetIniFile(optionSection, QStringLiteral("IntervalSec"), 3));
    options.StartExitSec =
        readNumber(GetIniFile(optionSection, QStringLiteral("StartExitSec"), 10));
    options.StartExitRate =
        readNumber(GetIniFile(optionSection, QStringLiteral("StartExitRate"), 15));
    options.CountDownSec =
        readNumber(GetIniFile(optionSection, QStringLiteral("CountDownSec"), 10));
    options.HowToExit = readNumber(GetIniFile(optionSection, QStringLiteral("HowToExit"), 1));
    options.ForceExit = readNumber(GetIniFile(optionSection, QStringLiteral("ForceExit"), 1)) != 0;
    readActivity(options);

    // As the values are in memory now, so they would be written: a save
    // writes what differs from this.
    m_known.clear();
    for (const IniWrite &entry : entriesOf(options, placement))
        m_known.insert(knownKey(entry), entry.value);
}

// What else keeps the machine from counting as idle, a value for each
// condition's row; a file from before these settings has none of them and
// gets the defaults. A switch is on for any value but 0.
void SettingsFile::readActivity(Options &options) const {
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        if (!row.hasSetting())
            continue;
        const double value = readActivityValue(row);
        const bool isSwitch = row.kind == ActivityConditionRow::Kind::Switch;
        options.activity.set(row.name, isSwitch ? double(value != 0) : value);
    }
}

// Each of these keeps the machine on, so a value that is not what the setup
// dialog would write must not switch it off: only an explicit 0 does. Any
// other value outside the range keeps the default, and says so. The file is
// left as it is; its text is not what is in memory, but a save writes a
// value only once it differs from what was loaded (m_known), so the user's
// text stays until the setting is changed.
double SettingsFile::readActivityValue(const ActivityConditionRow &row) const {
    const QString text = m_profile.readString(row.section, row.key, m_iniFileName);
    if (text == iniAbsent)
        return row.defaultValue;
    const std::optional<double> value = readWholeNumber(text);
    if (value && *value >= row.from && *value <= row.to)
        return *value;
    const QString shown =
        text.size() > shownValueLength ? text.left(shownValueLength) + QStringLiteral("...") : text;
    // A safeguard kept on against the file's word belongs in the system log
    // too, where whoever wonders why the machine stayed on looks.
    logWarning(QStringLiteral("zelk.ini [%1] %2=%3 is not %4; using %5")
                   .arg(row.section, row.key, shown, rangeText(row.from, row.to),
                        NumberText::plainNumber(row.defaultValue)));
    return row.defaultValue;
}

// The changed values go to the file in one replacement, in the order that
// separate writes would take: a save cut short at any moment leaves the old
// file or the new one, never a file with some of the values changed.
void SettingsFile::SetOptions2File(const Options &options, const WindowPlacement &placement) {
    if (m_readOnly) {
        qCWarning(settingsLog, "Zelk: not saving %s: it belongs to the installed program",
                  qUtf8Printable(m_iniFileName.toString()));
        return;
    }
    QList<IniWrite> written;
    const bool saved = m_profile.writeChosenStrings(
        entriesOf(options, placement),
        [this, &written](const IniWrite &entry, bool inFile) {
            const auto known = m_known.constFind(knownKey(entry));
            const bool changed = !inFile || known == m_known.constEnd() || *known != entry.value;
            if (changed)
                written.append(entry);
            return changed;
        },
        m_iniFileName);
    if (saved) {
        for (const IniWrite &entry : written)
            m_known.insert(knownKey(entry), entry.value);
    }
}

QList<IniWrite> SettingsFile::entriesOf(const Options &options, const WindowPlacement &placement) {
    using NumberText::writeNumber;
    using NumberText::writeSingle;
    QList<IniWrite> entries = {
        {mainWindowSection, QStringLiteral("PosLeft"), writeSingle(placement.left)},
        {mainWindowSection, QStringLiteral("PosTop"), writeSingle(placement.top)},
        {optionSection, QStringLiteral("IntervalSec"), writeNumber(options.IntervalSec)},
        {optionSection, QStringLiteral("StartExitSec"), writeNumber(options.StartExitSec)},
        {optionSection, QStringLiteral("StartExitRate"), writeNumber(options.StartExitRate)},
        {optionSection, QStringLiteral("CountDownSec"), writeNumber(options.CountDownSec)},
        {optionSection, QStringLiteral("HowToExit"), writeNumber(options.HowToExit)},
        {optionSection, QStringLiteral("ForceExit"), switchText(options.ForceExit)},
    };
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        if (!row.hasSetting())
            continue;
        const double value = options.activity.value(row);
        entries.append({row.section, row.key,
                        row.kind == ActivityConditionRow::Kind::Switch ? switchText(value != 0)
                                                                       : writeNumber(value)});
    }
    return entries;
}
