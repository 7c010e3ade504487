// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the activity conditions: rows that the settings file, the
// setup dialog and the message file can take as they are, and the settings
// and words built from them.
#include "core/ActivityConditionRows.h"
#include "core/Options.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;
using Kind = ActivityConditionRow::Kind;

namespace {

const QList<ActivityConditionRow> &rows() {
    return ActivityConditionRows::all();
}

// The message numbers the windows read for themselves, which no row may take.
bool windowsOwn(const QString &section, int number) {
    if (section == u"MainForm"_s)
        return number <= 18 || number == 23 || number == 24;
    if (section == u"SetupForm"_s)
        return number <= 15 || (number >= 21 && number <= 30);
    return true;
}

TEST(ActivityConditionRowsTest, TheFigureComesFirstAndAlone) {
    ASSERT_FALSE(rows().isEmpty());
    EXPECT_EQ(rows().constFirst().kind, Kind::Figure);
    for (qsizetype index = 1; index < rows().size(); ++index)
        EXPECT_NE(rows()[index].kind, Kind::Figure) << rows()[index].name.toStdString();
}

TEST(ActivityConditionRowsTest, NamesKeysAndControlsAreEachOnce) {
    QSet<QString> names;
    QSet<QString> keys;
    QSet<QString> controls;
    for (const ActivityConditionRow &row : rows()) {
        EXPECT_FALSE(row.name.isEmpty());
        EXPECT_FALSE(names.contains(row.name)) << row.name.toStdString();
        names.insert(row.name);
        EXPECT_TRUE(row.make) << row.name.toStdString();
        if (!row.hasSetting())
            continue;
        EXPECT_EQ(row.section, u"Activity"_s) << row.name.toStdString();
        EXPECT_FALSE(keys.contains(row.key.toLower())) << row.key.toStdString();
        keys.insert(row.key.toLower());
        EXPECT_FALSE(row.control.isEmpty()) << row.name.toStdString();
        EXPECT_FALSE(controls.contains(row.control)) << row.control.toStdString();
        controls.insert(row.control);
    }
}

TEST(ActivityConditionRowsTest, DefaultsLieInTheirRanges) {
    for (const ActivityConditionRow &row : rows()) {
        if (!row.hasSetting())
            continue;
        EXPECT_LT(row.from, row.to) << row.name.toStdString();
        EXPECT_GE(row.defaultValue, row.from) << row.name.toStdString();
        EXPECT_LE(row.defaultValue, row.to) << row.name.toStdString();
        if (row.kind == Kind::Switch) {
            EXPECT_EQ(std::pair(row.from, row.to), std::pair(0, 1)) << row.name.toStdString();
            EXPECT_TRUE(row.defaultValue == 0 || row.defaultValue == 1);
        }
    }
}

// Each message of a row has a number of its own, none that a window reads
// for itself: every caption and word of the table reaches its one place.
TEST(ActivityConditionRowsTest, EachMessageHasANumberOfItsOwn) {
    QSet<std::pair<QString, int>> taken;
    for (const ActivityConditionRow &row : rows()) {
        EXPECT_GT(row.holds.number, 0) << row.name.toStdString();
        EXPECT_EQ(row.holds.section, u"MainForm"_s) << row.name.toStdString();
        if (row.hasSetting()) {
            EXPECT_GT(row.caption.number, 0) << row.name.toStdString();
            EXPECT_EQ(row.caption.section, u"SetupForm"_s) << row.name.toStdString();
        }
        for (const ActivityConditionRow::Message &message :
             {row.caption, row.unit, row.holds, row.unknown}) {
            if (message.number == 0)
                continue;
            const std::pair key(message.section, message.number);
            EXPECT_FALSE(windowsOwn(message.section, message.number))
                << row.name.toStdString() << ": msg" << message.number;
            EXPECT_FALSE(taken.contains(key))
                << row.name.toStdString() << ": msg" << message.number;
            taken.insert(key);
            EXPECT_FALSE(message.builtIn.isEmpty()) << row.name.toStdString();
        }
    }
}

TEST(ActivityConditionRowsTest, FindsARowByItsNameOnly) {
    for (const ActivityConditionRow &row : rows())
        EXPECT_EQ(ActivityConditionRows::find(row.name), &row);
    EXPECT_EQ(ActivityConditionRows::find(u"Network"), nullptr);
    EXPECT_EQ(ActivityConditionRows::find(u""), nullptr);
}

// Unset, a setting is its row's default; set, its value, whatever the row
// says; a name without a row is off.
TEST(ActivitySettingsTest, HoldTheRowsDefaultsUntilSet) {
    ActivitySettings settings;
    for (const ActivityConditionRow &row : rows()) {
        if (!row.hasSetting())
            continue;
        EXPECT_EQ(settings.value(row), row.defaultValue) << row.name.toStdString();
        EXPECT_EQ(settings.value(row.name), row.defaultValue) << row.name.toStdString();
        EXPECT_EQ(settings.isOn(row.name), row.defaultValue > 0) << row.name.toStdString();
    }
    settings.set(u"network"_s, 0.5);
    EXPECT_EQ(settings.value(u"network"_s), 0.5);
    EXPECT_TRUE(settings.isOn(u"network"_s));
    settings.set(u"network"_s, -1);
    EXPECT_FALSE(settings.isOn(u"network"_s));
    settings.set(u"network"_s, std::nan(""));
    EXPECT_FALSE(settings.isOn(u"network"_s));
    EXPECT_EQ(settings.value(u"no such condition"_s), 0);
    EXPECT_FALSE(settings.isOn(u"no such condition"_s));
}

// Without a message file, each condition says what its row has built in.
TEST(ActivityTextsTest, EachConditionsWordsAreThoseOfItsRow) {
    const ActivityTexts texts;
    for (const ActivityConditionRow &row : rows()) {
        EXPECT_EQ(texts.of(row.name).holds, row.holds.builtIn) << row.name.toStdString();
        EXPECT_EQ(texts.of(row.name).unknown, row.unknown.builtIn) << row.name.toStdString();
    }
    EXPECT_EQ(texts.of(u"no such condition"_s), ActivityTexts::ConditionWords());
}

} // namespace
