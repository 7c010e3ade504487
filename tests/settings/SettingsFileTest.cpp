// SPDX-License-Identifier: GPL-3.0-or-later
// zelk.ini: loading with defaults, saving the values, what a save writes, and
// saves that fail.
#include "settings/SettingsFile.h"
#include "FileSizeLimit.h"
#include "ProfileCharset.h"
#include "ScreenAndWindow.h"
#include "TestFiles.h"
#include "core/ActivityConditionRows.h"
#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"
#include "settings/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <functional>
#include <ostream>
#include <string>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Counts replacements on the way to the real files.
class CountingFileStore : public platform::LocalFileStore {
public:
    // Counts the call and then forwards it to LocalFileStore, so the file is still written for
    // real; tests read replacements to tell whether a save touched the file at all.
    bool replace(const platform::FilePath &path, const QByteArray &bytes,
                 QString &reason) override {
        ++replacements;
        return LocalFileStore::replace(path, bytes, reason);
    }
    // Starts at zero for each test, because gtest builds a new fixture for every test.
    int replacements = 0;
};

// Gives each test its own temporary folder with a zelk.ini path in it; the file does not exist
// until writeFile or a save creates it.
class SettingsFileTest : public testing::Test {
protected:
    // Only names the file; nothing is read or written here, so a test that never writes starts
    // with no file at all.
    SettingsFileTest() { m_settings.setIniFileName(m_dir.filePath(u"zelk.ini"_s)); }

    // Writes raw bytes, so a test chooses its line endings (\r\n or \n) and spacing exactly.
    void writeFile(const QByteArray &content) {
        TestFiles::write(m_settings.iniFileName(), content);
    }
    // Raw bytes back, for byte-exact comparisons against what a save wrote.
    QByteArray fileContent() const { return TestFiles::readAll(m_settings.iniFileName()); }
    // Overwrites m_options and m_placement from the file, so a test sets other values first to
    // prove the loaded ones replaced them.
    void load() { m_settings.setFile2Options(m_options, m_placement); }

    QTemporaryDir m_dir;
    // Kept alive for the whole test; the stand-alone tests below also construct one before
    // reading.
    ProfileCharset m_charset{"UTF-8"};
    // The settings under test replace their file through it.
    CountingFileStore m_files;
    // Must be declared after m_files, since it is built with a reference to it and members are
    // built in declaration order.
    SettingsFile m_settings{m_files};
    Options m_options;
    // Starts from screenAndWindow(), the same placement every other test passes in, so the loaded
    // window defaults can be compared.
    WindowPlacement m_placement = screenAndWindow();
};

// Uses its own store and SettingsFile, because the fixture has already set a name: a fresh one has
// none until MakeIniFileName puts zelk.ini in AppFolder().
TEST_F(SettingsFileTest, TheFileIsZelkIniInTheApplicationFolder) {
    platform::LocalFileStore files;
    SettingsFile settings(files);
    EXPECT_TRUE(settings.iniFileName().isEmpty());
    settings.MakeIniFileName();
    EXPECT_EQ(settings.iniFileName(), AppFolder() + "zelk.ini");
}

TEST_F(SettingsFileTest, WithoutAFileEverythingIsDefaultAndTheFirstSaveWritesEveryValue) {
    // The braces fill IntervalSec, StartExitSec, StartExitRate, CountDownSec, HowToExit and
    // ForceExit in that order, as SavedValuesComeBack confirms.
    m_options = Options{1, 2, 3, 4, 5, false}; // anything but the defaults
    m_options.activity.set(u"network"_s, 6);
    m_options.activity.set(u"disk"_s, 7);
    for (const QString &name : {u"inhibitor"_s, u"remote login"_s, u"user input"_s})
        m_options.activity.set(name, 0);
    // There is no file yet, so every value below must be the loader's default.
    load();
    EXPECT_EQ(m_placement.left, 8100);
    EXPECT_EQ(m_placement.top, 6600);
    EXPECT_EQ(m_options.IntervalSec, 3);
    EXPECT_EQ(m_options.StartExitSec, 10);
    EXPECT_EQ(m_options.StartExitRate, 15);
    EXPECT_EQ(m_options.CountDownSec, 10);
    EXPECT_EQ(m_options.HowToExit, 1);
    EXPECT_TRUE(m_options.ForceExit);
    // Activity defaults: thresholds of 50 for network and 1000 for disk, and all three switches
    // on.
    EXPECT_EQ(m_options.activity.value(u"network"_s), 50);
    EXPECT_EQ(m_options.activity.value(u"disk"_s), 1000);
    EXPECT_TRUE(m_options.activity.isOn(u"inhibitor"_s));
    EXPECT_TRUE(m_options.activity.isOn(u"remote login"_s));
    EXPECT_TRUE(m_options.activity.isOn(u"user input"_s));

    // The first save writes the sections in the order MainWindow, Option, Activity with \r\n line
    // ends. Positive numbers carry a space where a minus sign would go (compare PosLeft=-120
    // further down). ForceExit and the switches are written bare as 0 or 1.
    m_settings.SetOptions2File(m_options, m_placement);
    EXPECT_EQ(fileContent(), "[MainWindow]\r\n"
                             "PosLeft= 8100\r\n"
                             "PosTop= 6600\r\n"
                             "[Option]\r\n"
                             "IntervalSec= 3\r\n"
                             "StartExitSec= 10\r\n"
                             "StartExitRate= 15\r\n"
                             "CountDownSec= 10\r\n"
                             "HowToExit= 1\r\n"
                             "ForceExit=1\r\n"
                             "[Activity]\r\n"
                             "NetworkKBps= 50\r\n"
                             "DiskKBps= 1000\r\n"
                             "Inhibitors=1\r\n"
                             "RemoteLogins=1\r\n"
                             "UserInput=1\r\n");
}

// A file from before the activity settings keeps them at their defaults;
// each can be turned off, a threshold by 0, a switch by 0.
TEST_F(SettingsFileTest, ActivitySettingsAreReadWithTheirDefaults) {
    // NetworkKBps=0 turns the threshold off. DiskKBps shows that a fraction is kept. RemoteLogins
    // is left out, and UserInput is not a number.
    writeFile("[Option]\r\nIntervalSec= 5\r\n"
              "[Activity]\r\nNetworkKBps= 0\r\nDiskKBps= 2.5\r\nInhibitors=0\r\n"
              "UserInput=yes\r\n");
    load();
    EXPECT_EQ(m_options.IntervalSec, 5);
    EXPECT_EQ(m_options.activity.value(u"network"_s), 0);
    EXPECT_EQ(m_options.activity.value(u"disk"_s), 2.5);
    EXPECT_FALSE(m_options.activity.isOn(u"inhibitor"_s));
    EXPECT_TRUE(m_options.activity.isOn(u"remote login"_s)) << "absent: the default";
    EXPECT_TRUE(m_options.activity.isOn(u"user input"_s)) << "not a number: the default, never off";
}

// A hand-edited value in [Activity]: only an explicit 0 turns a condition
// off; anything else that is not a number in the setup dialog's range keeps
// the default and says so in one line.
struct ActivityCase {
    // The whole key line as it is written under [Activity], and the key used to find the table row
    // to read back.
    const char *line;
    const char *key;
    double loaded;       // the setting once loaded (a switch as 0 or 1)
    const char *warning; // the line on standard error, or nothing
};

// Lets gtest print the line itself, not raw bytes, when a case fails.
void PrintTo(const ActivityCase &activityCase, std::ostream *out) {
    *out << activityCase.line;
}

class HandEditedActivity : public SettingsFileTest,
                           public testing::WithParamInterface<ActivityCase> {
protected:
    // Finds the table row whose key matches the case and reads the option through that row. If no
    // row has the key, the test fails and -1 comes back, which equals no expected value, since
    // those are never negative.
    double loadedValue() const {
        for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
            if (row.key == QLatin1String(GetParam().key))
                return m_options.activity.value(row);
        }
        ADD_FAILURE() << "no row for " << GetParam().key;
        return -1;
    }
};

TEST_P(HandEditedActivity, OnlyAnExplicitZeroTurnsAConditionOff) {
    // One section with one line, so every other setting stays at its default and cannot add
    // warnings.
    const QByteArray file = QByteArray("[Activity]\r\n") + GetParam().line + "\r\n";
    writeFile(file);
    // Captures only around the load, so the save below cannot add lines to the report.
    testing::internal::CaptureStderr();
    load();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(loadedValue(), GetParam().loaded);
    const std::string warning = GetParam().warning;
    // With no expected warning, only an [Activity] message is ruled out; with one, there must be
    // exactly one line containing it. Cases give either the full line or just its start.
    if (warning.empty()) {
        EXPECT_EQ(report.find("[Activity]"), std::string::npos) << report;
    } else {
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
        EXPECT_NE(report.find(warning), std::string::npos) << report;
    }
    // The closing save leaves the user's text as it is.
    m_settings.SetOptions2File(m_options, m_placement);
    // The user's exact text survives, trailing spaces and wrong values included, because loading
    // it changed nothing that the save would rewrite.
    const QByteArray line = QByteArray(GetParam().line) + "\r\n";
    EXPECT_TRUE(fileContent().contains(line)) << fileContent().toStdString();
}

// Thresholds accept any decimal or exponent form from 0 to 1000000 inclusive: 1e3 is 1000, and
// 1000001 is rejected. The following are all rejected and replaced by the row's default: NaN,
// infinities, overflow (1e400), a trailing unit, &H hex and an empty value. Switches accept
// exactly 0 or 1. The 50-digit value is shown as its first 40 characters followed by "...".
INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedActivity,
    testing::Values(
        ActivityCase{"NetworkKBps=0", "NetworkKBps", 0, ""},
        ActivityCase{"NetworkKBps= 0.0 ", "NetworkKBps", 0, ""},
        ActivityCase{"NetworkKBps=75", "NetworkKBps", 75, ""},
        ActivityCase{"NetworkKBps= .5", "NetworkKBps", 0.5, ""},
        ActivityCase{"NetworkKBps=1e3", "NetworkKBps", 1000, ""},
        ActivityCase{"NetworkKBps=1000000", "NetworkKBps", 1e6, ""},
        ActivityCase{"NetworkKBps=abc", "NetworkKBps", 50,
                     "zelk: zelk.ini [Activity] NetworkKBps=abc is not a number from 0 to "
                     "1000000; using 50"},
        ActivityCase{"NetworkKBps=", "NetworkKBps", 50,
                     "zelk: zelk.ini [Activity] NetworkKBps= is not a number"},
        ActivityCase{"NetworkKBps=nan", "NetworkKBps", 50, "NetworkKBps=nan is not"},
        ActivityCase{"NetworkKBps=inf", "NetworkKBps", 50, "NetworkKBps=inf is not"},
        ActivityCase{"NetworkKBps=-5", "NetworkKBps", 50, "NetworkKBps=-5 is not"},
        ActivityCase{"NetworkKBps=1000001", "NetworkKBps", 50, "NetworkKBps=1000001 is not"},
        ActivityCase{"NetworkKBps=1e400", "NetworkKBps", 50, "NetworkKBps=1e400 is not"},
        ActivityCase{"NetworkKBps=50 KB", "NetworkKBps", 50, "NetworkKBps=50 KB is not"},
        ActivityCase{"NetworkKBps=&H10", "NetworkKBps", 50, "NetworkKBps=&H10 is not"},
        // A runaway value is named by its start.
        ActivityCase{"NetworkKBps=12345678901234567890123456789012345678901234567890",
                     "NetworkKBps", 50,
                     "NetworkKBps=1234567890123456789012345678901234567890... is not"},
        ActivityCase{"DiskKBps=-1", "DiskKBps", 1000,
                     "zelk: zelk.ini [Activity] DiskKBps=-1 is not a number from 0 to 1000000; "
                     "using 1000"},
        ActivityCase{"Inhibitors=0", "Inhibitors", 0, ""},
        ActivityCase{"Inhibitors=1", "Inhibitors", 1, ""},
        ActivityCase{"Inhibitors=yes", "Inhibitors", 1,
                     "zelk: zelk.ini [Activity] Inhibitors=yes is not 0 or 1; using 1"},
        ActivityCase{"RemoteLogins=", "RemoteLogins", 1, "RemoteLogins= is not 0 or 1"},
        ActivityCase{"UserInput=2", "UserInput", 1, "UserInput=2 is not 0 or 1; using 1"},
        ActivityCase{"UserInput=-1", "UserInput", 1, "UserInput=-1 is not 0 or 1"},
        ActivityCase{"UserInput=off", "UserInput", 1, "UserInput=off is not 0 or 1"}),
    [](const testing::TestParamInfo<ActivityCase> &info) {
        // gtest names may hold only letters, digits and underscores. The cast keeps isalnum
        // defined for bytes above 127, and the index keeps names unique where two lines reduce to
        // the same text.
        std::string name;
        for (const char c : std::string(info.param.line))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name + "_" + std::to_string(info.index);
    });

// Every row of the activity conditions' table goes through zelk.ini under its
// key, once: a value other than the default comes back; a file without the
// key gives the default, as does a value that is no number or lies outside
// the row's range, with one line on standard error.
QList<ActivityConditionRow> rowsWithSettings() {
    // Only rows with a setting go through zelk.ini. The list is built when the suite is
    // instantiated, before any test runs.
    QList<ActivityConditionRow> rows;
    for (const ActivityConditionRow &row : ActivityConditionRows::all()) {
        if (row.hasSetting())
            rows.append(row);
    }
    return rows;
}

class ActivityRowSetting : public SettingsFileTest,
                           public testing::WithParamInterface<ActivityConditionRow> {};

TEST_P(ActivityRowSetting, ComesBackFromTheFileUnderItsKey) {
    const ActivityConditionRow &row = GetParam();
    // Picks a value other than the default: a switch is flipped from its default (1 becomes 0),
    // and a threshold uses the top of its range, to.
    const bool isSwitch = row.kind == ActivityConditionRow::Kind::Switch;
    const double other = isSwitch ? 1 - row.defaultValue : row.to;
    m_options.activity.set(row.name, other);
    m_settings.SetOptions2File(m_options, m_placement);
    // Searching for "\n" followed by key= matches the key only at the start of a line, so a count
    // of 1 also proves the key was not written twice.
    const QByteArray line = (row.key + u'=').toUtf8();
    EXPECT_EQ(fileContent().count(QByteArray("\n" + line)), 1) << fileContent().toStdString();
    EXPECT_TRUE(fileContent().contains(QByteArray("[" + row.section.toUtf8() + "]\r\n")));

    // A fresh Options object, so the value can only have come from the file.
    Options loaded;
    m_settings.setFile2Options(loaded, m_placement);
    EXPECT_EQ(loaded.activity.value(row), other);
}

TEST_P(ActivityRowSetting, AnAbsentOrUnusableValueIsTheDefault) {
    const ActivityConditionRow &row = GetParam();
    const QByteArray header = "[" + row.section.toUtf8() + "]\r\n";
    // Four files for the row: the header alone (key absent, silent), a non-number, and values one
    // above to and one below from (each expected to warn once).
    const std::pair<QByteArray, bool> contents[] = {
        {header, false},
        {header + row.key.toUtf8() + "=lots\r\n", true},
        {header + row.key.toUtf8() + "=" + QByteArray::number(row.to + 1) + "\r\n", true},
        {header + row.key.toUtf8() + "=" + QByteArray::number(row.from - 1) + "\r\n", true},
    };
    for (const auto &[content, warned] : contents) {
        writeFile(content);
        // Set off the default before every load, so a pass shows that the load reset it instead of
        // keeping the previous value.
        m_options.activity.set(row.name, row.defaultValue + 1);
        testing::internal::CaptureStderr();
        load();
        const std::string report = testing::internal::GetCapturedStderr();
        EXPECT_EQ(m_options.activity.value(row), row.defaultValue) << content.toStdString();
        // The shared start of both message kinds, "zelk.ini [section] key=", which matches whether
        // the row is a switch or a threshold.
        const std::string warning =
            QString(u"zelk.ini ["_s + row.section + u"] "_s + row.key + u'=').toStdString();
        EXPECT_EQ(report.find(warning) != std::string::npos, warned) << report;
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), warned ? 1 : 0) << report;
    }
}

// Each row's key becomes its test name, so keys must be unique and consist of letters and digits
// only.
INSTANTIATE_TEST_SUITE_P(EveryRow, ActivityRowSetting, testing::ValuesIn(rowsWithSettings()),
                         [](const testing::TestParamInfo<ActivityConditionRow> &info) {
                             return info.param.key.toStdString();
                         });

// The value the user typed stays until the user changes that setting.
TEST_F(SettingsFileTest, AWrongValueIsReplacedOnlyByAChangedSetting) {
    // Both values are unusable and load as their defaults; the warnings are captured and dropped
    // at the next step so they stay out of the test output.
    writeFile("[Activity]\r\nNetworkKBps=abc\r\nDiskKBps=lots\r\n");
    testing::internal::CaptureStderr();
    load();
    testing::internal::GetCapturedStderr();
    // Only network changes. Its line is rewritten as "= 60", while DiskKBps keeps "lots" although
    // it was loaded as 1000.
    m_options.activity.set(u"network"_s, 60);
    m_settings.SetOptions2File(m_options, m_placement);
    EXPECT_TRUE(fileContent().contains("NetworkKBps= 60\r\n")) << fileContent().toStdString();
    EXPECT_TRUE(fileContent().contains("DiskKBps=lots\r\n")) << fileContent().toStdString();
}

TEST_F(SettingsFileTest, ASaveChangesTheValuesAndNothingElse) {
    // The expected text is the fixture plus exactly the edits the save should make. Missing Option
    // keys are inserted after the StartExitSec line, and the absent [Activity] section is appended
    // at the end.
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    writeFile(original);
    m_placement.left = -120;
    m_placement.top = 1200;
    m_options.IntervalSec = 2.5;
    m_options.ForceExit = false;
    m_settings.SetOptions2File(m_options, m_placement);

    QByteArray expected = original;
    expected.replace("PosLeft= 2835\r\n", "PosLeft=-120\r\n");
    expected.replace("IntervalSec= 3\r\n", "IntervalSec= 2.5\r\n");
    expected.replace("StartExitSec= 10\r\n", "StartExitSec= 10\r\nStartExitRate= 15\r\n"
                                             "CountDownSec= 10\r\nHowToExit= 1\r\nForceExit=0\r\n");
    expected += "[Activity]\r\nNetworkKBps= 50\r\nDiskKBps= 1000\r\nInhibitors=1\r\n"
                "RemoteLogins=1\r\nUserInput=1\r\n";
    EXPECT_EQ(fileContent(), expected);
}

TEST_F(SettingsFileTest, SavedValuesComeBack) {
    // Edge values: StartExitSec at 65535, a zero rate and a fraction below one for CountDownSec.
    Options saved{2.5, 65535, 0, 0.5, 3, false};
    saved.activity.set(u"network"_s, 0);
    saved.activity.set(u"disk"_s, 1e6);
    saved.activity.set(u"inhibitor"_s, 0);
    saved.activity.set(u"remote login"_s, 1);
    saved.activity.set(u"user input"_s, 0);
    m_placement.left = -120;
    // A float with a .5 part, which must come back exactly.
    m_placement.top = 1234.5f;
    m_settings.SetOptions2File(saved, m_placement);

    WindowPlacement loadedPlacement = screenAndWindow();
    m_settings.setFile2Options(m_options, loadedPlacement);
    EXPECT_EQ(loadedPlacement.left, -120);
    EXPECT_EQ(loadedPlacement.top, 1234.5f);
    EXPECT_EQ(m_options.IntervalSec, 2.5);
    EXPECT_EQ(m_options.StartExitSec, 65535);
    EXPECT_EQ(m_options.StartExitRate, 0);
    EXPECT_EQ(m_options.CountDownSec, 0.5);
    EXPECT_EQ(m_options.HowToExit, 3);
    EXPECT_FALSE(m_options.ForceExit);
    EXPECT_EQ(m_options.activity.value(u"network"_s), 0);
    EXPECT_EQ(m_options.activity.value(u"disk"_s), 1e6);
    EXPECT_FALSE(m_options.activity.isOn(u"inhibitor"_s));
    EXPECT_TRUE(m_options.activity.isOn(u"remote login"_s));
    EXPECT_FALSE(m_options.activity.isOn(u"user input"_s));
    // A fraction below one is written without its leading zero.
    EXPECT_TRUE(fileContent().contains("CountDownSec= .5\r\n"));
}

struct OptionCase {
    const char *line;
    double intervalSec;
};

// Each case builds its own folder, store and SettingsFile, so nothing from the fixture is
// involved.
class HandEditedInterval : public testing::TestWithParam<OptionCase> {};

TEST_P(HandEditedInterval, ReadsByTheReadingRule) {
    QTemporaryDir dir;
    const ProfileCharset charset("UTF-8");
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(TestFiles::write(
        dir.filePath(u"zelk.ini"_s), QByteArray("[Option]\r\n") + GetParam().line + "\r\n"));
    Options options;
    WindowPlacement placement = screenAndWindow();
    settings.setFile2Options(options, placement);
    EXPECT_EQ(options.IntervalSec, GetParam().intervalSec) << GetParam().line;
}

// IntervalSec reads a leading number and ignores the rest. An empty value or "abc" gives 0, spaces
// inside digits are dropped ("1 0" is 10), and &H10 gives 16. Key case and spaces around = are
// ignored. Only "?" or an absent key gives the default, 3.
INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedInterval,
    testing::Values(OptionCase{"IntervalSec=", 0}, OptionCase{"IntervalSec=?", 3},
                    OptionCase{"IntervalSec= 5 seconds", 5}, OptionCase{"IntervalSec=abc", 0},
                    OptionCase{"IntervalSec=1 0", 10}, OptionCase{"IntervalSec=2.5", 2.5},
                    OptionCase{"IntervalSec=&H10", 16}, OptionCase{"intervalsec = 7", 7},
                    OptionCase{"Other=1", 3}));

struct FlagCase {
    const char *line;
    bool forceExit;
};

class HandEditedForceExit : public testing::TestWithParam<FlagCase> {};

// Any nonzero number is true. An empty value and "yes" read as 0, so they give false. "?" and an
// absent key give the default, true.
TEST_P(HandEditedForceExit, IsTrueForAnyNumberButZero) {
    QTemporaryDir dir;
    const ProfileCharset charset("UTF-8");
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(TestFiles::write(
        dir.filePath(u"zelk.ini"_s), QByteArray("[Option]\r\n") + GetParam().line + "\r\n"));
    Options options;
    WindowPlacement placement = screenAndWindow();
    settings.setFile2Options(options, placement);
    EXPECT_EQ(options.ForceExit, GetParam().forceExit) << GetParam().line;
}

INSTANTIATE_TEST_SUITE_P(Values, HandEditedForceExit,
                         testing::Values(FlagCase{"ForceExit=0", false},
                                         FlagCase{"ForceExit=", false},
                                         FlagCase{"ForceExit=2", true},
                                         FlagCase{"ForceExit=-1", true},
                                         FlagCase{"ForceExit=yes", false},
                                         FlagCase{"ForceExit=?", true}, FlagCase{"Other=0", true}));

struct PositionCase {
    const char *value;
    float left;
};

class HandEditedPosition : public testing::TestWithParam<PositionCase> {};

// Unlike IntervalSec, PosLeft must be a whole float: sign, decimals and exponent are allowed.
// Anything else falls back to the centred default, including trailing text, inner spaces, a
// decimal comma, hex, inf, nan and values past float range (1e39). PosTop is read separately and
// stays 300.
TEST_P(HandEditedPosition, IsANumberOrTheCentredDefault) {
    QTemporaryDir dir;
    const ProfileCharset charset("UTF-8");
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(
        TestFiles::write(dir.filePath(u"zelk.ini"_s), QByteArray("[MainWindow]\r\nPosLeft=") +
                                                          GetParam().value + "\r\nPosTop=300\r\n"));
    Options options;
    WindowPlacement placement = screenAndWindow();
    settings.setFile2Options(options, placement);
    EXPECT_EQ(placement.left, GetParam().left) << "PosLeft=" << GetParam().value;
    EXPECT_EQ(placement.top, 300);
}

// The same left position the fixture tests expect when the file has none.
constexpr float centredLeft = 8100;

INSTANTIATE_TEST_SUITE_P(
    Values, HandEditedPosition,
    testing::Values(PositionCase{" 2835", 2835}, PositionCase{"-120", -120},
                    PositionCase{"2835.5", 2835.5f}, PositionCase{"+15", 15},
                    PositionCase{"1E3", 1000}, PositionCase{"1e30", 1e30f},
                    PositionCase{"", centredLeft}, PositionCase{"?", centredLeft},
                    PositionCase{"abc", centredLeft}, PositionCase{"12abc", centredLeft},
                    PositionCase{"1 0", centredLeft}, PositionCase{"2835,5", centredLeft},
                    PositionCase{"1e39", centredLeft}, PositionCase{"1e400", centredLeft},
                    PositionCase{"inf", centredLeft}, PositionCase{"nan", centredLeft},
                    PositionCase{"+-5", centredLeft}, PositionCase{"&H10", centredLeft}));

TEST_F(SettingsFileTest, AFileWithOnlyOptionsCentresTheWindow) {
    writeFile("[Option]\r\nIntervalSec=5\r\nHowToExit=3\r\n");
    load();
    EXPECT_EQ(m_placement.left, 8100);
    EXPECT_EQ(m_placement.top, 6600);
    EXPECT_EQ(m_options.IntervalSec, 5);
    EXPECT_EQ(m_options.HowToExit, 3);
}

// Returns text. "?" and a missing key give the default turned into text ("3", "2.5"), but a
// present, empty value stays empty rather than taking the default.
TEST_F(SettingsFileTest, GetIniFileGivesTheDefaultAsTextForAnAbsentValue) {
    writeFile("[Option]\r\nIntervalSec=?\r\nEmpty=\r\n");
    EXPECT_EQ(m_settings.GetIniFile(u"Option"_s, u"IntervalSec"_s, 3), u"3"_s);
    EXPECT_EQ(m_settings.GetIniFile(u"Option"_s, u"Missing"_s, 2.5), u"2.5"_s);
    EXPECT_EQ(m_settings.GetIniFile(u"Option"_s, u"Empty"_s, u"x"_s), u""_s);
    m_settings.PutIniFile(u"Option"_s, u"Empty"_s, u"filled"_s);
    EXPECT_EQ(m_settings.GetIniFile(u"Option"_s, u"Empty"_s, u"x"_s), u"filled"_s);
}

// A whole save, with every value, is a single replace of the file.
TEST_F(SettingsFileTest, ASaveReplacesTheFileOnce) {
    m_settings.SetOptions2File(m_options, m_placement);
    EXPECT_EQ(m_files.replacements, 1);
}

TEST_F(SettingsFileTest, AFailedSaveKeepsTheFileAndSaysSoOnStandardError) {
    // The padding puts the file over the 400-byte limit applied during the save, so writing it
    // fails.
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s) + QByteArray(600, ';') + "\r\n";
    writeFile(original);
    m_options.IntervalSec = 9;
    testing::internal::CaptureStderr();
    {
        // The limit lasts only for this block, so reading the file back afterwards happens outside
        // it.
        const FileSizeLimit limit(400);
        m_settings.SetOptions2File(m_options, m_placement);
    }
    const std::string report = testing::internal::GetCapturedStderr();
    // One line that names the file, and the file keeps its bytes.
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find(m_settings.iniFileName().toStdString()), std::string::npos) << report;
    EXPECT_EQ(fileContent(), original);
}

// A zelk.ini that is there but cannot be read: the defaults, one line that
// says so, and a note for the closing save to leave the file alone.
struct UnreadableCase {
    // Name used for the test name and PrintTo, and the function that puts something unreadable at
    // the settings path.
    const char *name;
    std::function<void(const QString &path)> make;
};

void PrintTo(const UnreadableCase &c, std::ostream *os) {
    *os << c.name;
}

class UnreadableSettingsFile : public SettingsFileTest,
                               public testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableSettingsFile, GivesTheDefaultsAndSaysSoOnce) {
    // Builds the obstacle at the fixture's path before loading.
    GetParam().make(m_settings.iniFileName().toString());
    testing::internal::CaptureStderr();
    load();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_NE(report.find("cannot read " + m_settings.iniFileName().toStdString()),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("using the default settings and leaving the file alone"),
              std::string::npos)
        << report;
    // 1 is the default: even the tooLarge file, whose first line sets 3, gives none of its values.
    EXPECT_EQ(m_options.HowToExit, 1);
    // This flag is the note for the closing save described above.
    EXPECT_TRUE(m_settings.wasUnreadable());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableSettingsFile,
    testing::Values(UnreadableCase{"tooLarge",
                                   [](const QString &path) {
                                       // maxProfileFileBytes of padding plus the header puts the
                                       // file over the size allowed.
                                       TestFiles::write(path,
                                                        "[Option]\r\nHowToExit= 3\r\n" +
                                                            QByteArray(maxProfileFileBytes, ';'));
                                   }},
                    UnreadableCase{"folder", [](const QString &path) { QDir().mkdir(path); }},
                    UnreadableCase{"fifo",
                                   [](const QString &path) {
                                       // A named pipe at the path instead of a regular file.
                                       mkfifo(QFile::encodeName(path).constData(), 0600);
                                   }}),
    [](const auto &info) { return std::string(info.param.name); });

// First with no file, then with one; neither case may print anything or mark the file unreadable.
// The final check shows the second load did read the file.
TEST_F(SettingsFileTest, AReadableOrMissingFileIsNoCauseForAWord) {
    for (const bool exists : {false, true}) {
        if (exists)
            writeFile("[Option]\r\nHowToExit= 3\r\n");
        testing::internal::CaptureStderr();
        load();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(m_settings.wasUnreadable());
    }
    EXPECT_EQ(m_options.HowToExit, 3);
}

} // namespace

// Saves write what this program changed since it read or wrote the file, and
// what the file lacks, into the file as it is at the moment of the save.
namespace {

// Two SettingsFile objects on one path and one store stand for two programs sharing the file;
// m_other must come after m_files, whose reference it takes.
class ChangedValuesTest : public SettingsFileTest {
protected:
    // A second program (another Zelk, an editor) with the same file.
    SettingsFile m_other{m_files};
    Options m_otherOptions;
    WindowPlacement m_otherPlacement = screenAndWindow();

    // SetUp runs after the base constructor has named m_settings's file, so the second object gets
    // the same path.
    void SetUp() override { m_other.setIniFileName(m_settings.iniFileName()); }
    void loadOther() { m_other.setFile2Options(m_otherOptions, m_otherPlacement); }
    // 0 when stat fails. Together with zero replacements, an unchanged inode number shows the file
    // itself was not swapped.
    ino_t inode() const {
        struct stat status {};
        return ::stat(m_settings.iniFileName().c_str(), &status) == 0 ? status.st_ino : 0;
    }
};

// \n line ends and no space after =, unlike anything a save writes, so every rewritten line stands
// out.
const QByteArray handWritten = "[MainWindow]\nPosLeft=3000\nPosTop=2400\n"
                               "[Option]\nIntervalSec=2\nStartExitSec=10\nStartExitRate=15\n"
                               "CountDownSec=30\nHowToExit=1\nForceExit=1\n"
                               "[Activity]\nNetworkKBps=50\nDiskKBps=1000\nInhibitors=1\n"
                               "RemoteLogins=1\nUserInput=1\n";

} // namespace

// Only CountDownSec is rewritten, in the save's "= 45" form with the file's \n line end. Every
// other line keeps its hand-written form.
TEST_F(ChangedValuesTest, OnlyTheChangedValueIsWrittenTheRestKeepsItsForm) {
    writeFile(handWritten);
    load();
    m_options.CountDownSec = 45;
    m_settings.SetOptions2File(m_options, m_placement);
    QByteArray expected = handWritten;
    expected.replace("CountDownSec=30", "CountDownSec= 45");
    EXPECT_EQ(fileContent(), expected);
}

// The other program saves HowToExit=2 between this program's load and its save. Since this program
// changed only IntervalSec, its save writes just that into the current file, and 2 survives.
TEST_F(ChangedValuesTest, AValueAnotherProgramSetSurvivesASaveThatDidNotChangeIt) {
    writeFile(handWritten);
    load();
    loadOther();
    m_otherOptions.HowToExit = 2;
    m_other.SetOptions2File(m_otherOptions, m_otherPlacement);
    m_options.IntervalSec = 5;
    m_settings.SetOptions2File(m_options, m_placement);

    Options now;
    WindowPlacement placement = screenAndWindow();
    m_settings.setFile2Options(now, placement);
    EXPECT_EQ(now.HowToExit, 2);
    EXPECT_EQ(now.IntervalSec, 5);
}

// After the first save, 45 counts as known. The second save has nothing new to write, so the other
// program's 60 stays.
TEST_F(ChangedValuesTest, AWrittenValueCountsAsKnownAndAnotherProgramMayChangeItLater) {
    writeFile(handWritten);
    load();
    m_options.CountDownSec = 45;
    m_settings.SetOptions2File(m_options, m_placement);
    loadOther();
    m_otherOptions.CountDownSec = 60;
    m_other.SetOptions2File(m_otherOptions, m_otherPlacement);
    m_settings.SetOptions2File(m_options, m_placement); // nothing changed since its last save
    EXPECT_TRUE(fileContent().contains("CountDownSec= 60\n")) << fileContent().constData();
}

TEST_F(ChangedValuesTest, KeysTheFileLacksAreWrittenUnchangedOrNot) {
    // HowToExit=? loads as its default and is written out as "= 1". The missing [MainWindow] and
    // [Activity] sections and the missing keys are filled with defaults, while IntervalSec=2 keeps
    // its form.
    writeFile("[Option]\nIntervalSec=2\nHowToExit=?\n");
    load();
    m_settings.SetOptions2File(m_options, m_placement);
    const QByteArray saved = fileContent();
    EXPECT_TRUE(saved.contains("IntervalSec=2\n")) << saved.constData();
    for (const char *line : {"PosLeft= 8100", "PosTop= 6600", "StartExitSec= 10",
                             "StartExitRate= 15", "CountDownSec= 10", "HowToExit= 1", "ForceExit=1",
                             "[Activity]", "NetworkKBps= 50", "UserInput=1"}) {
        EXPECT_TRUE(saved.contains(line)) << line << " in " << saved.constData();
    }
}

// Nothing changed since the load: no replace call, the same inode and the same bytes.
TEST_F(ChangedValuesTest, ASaveWithNothingChangedLeavesTheFileAlone) {
    writeFile(handWritten);
    const ino_t before = inode();
    load();
    m_settings.SetOptions2File(m_options, m_placement);
    EXPECT_EQ(m_files.replacements, 0);
    EXPECT_EQ(inode(), before);
    EXPECT_EQ(fileContent(), handWritten);
}

// A value has changed, yet the save only reports "not saving" with the path and leaves the bytes
// as they were.
TEST_F(ChangedValuesTest, AReadOnlyFileIsNeverWritten) {
    writeFile(handWritten);
    load();
    m_settings.setReadOnly(true);
    m_options.CountDownSec = 45;
    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(m_options, m_placement);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("not saving " + m_settings.iniFileName().toStdString()),
              std::string::npos)
        << report;
    EXPECT_EQ(fileContent(), handWritten);
}
