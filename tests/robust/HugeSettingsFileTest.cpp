// SPDX-License-Identifier: GPL-3.0-or-later
// zelk.ini that is huge or binary: it loads without a crash and in bounded
// time (the ctest timeout), every setting finite, and a save never replaces it
// with something Zelk could not read back.
//
// The defined behaviour:
// - Up to maxProfileFileBytes (4 MiB) the file is read as a profile file,
//   whatever bytes it holds: a NUL ends a value, bytes that are no text in the
//   character set become "?", values are cut to 255 bytes.
// - A larger file reads as empty (all defaults, the window centred) and is
//   never replaced: a save reports on standard error and leaves it as it is.
// - A save that would take the file beyond 4 MiB is not made either, since
//   the next start could not read it back; it is reported the same way.
#include "GeneratedContent.h"
#include "ProfileCharset.h"
#include "SanitizerBuild.h"
#include "ScreenAndWindow.h"
#include "TestFiles.h"
#include "core/ExitReservationMonitor.h"
#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <ostream>

using namespace Qt::StringLiterals;

namespace {

using GeneratedContent::noise;
using GeneratedContent::repeatedTo;

// Leaves room for a save to add the keys a file lacks.
constexpr qsizetype nearlyFull = (maxProfileFileBytes - 64 * 1024) / SanitizerBuild::sizeDivisor;

struct HugeCase {
    const char *name;
    std::function<QByteArray()> content;
    double intervalSec; // what loading gives
};

void PrintTo(const HugeCase &hugeCase, std::ostream *out) {
    *out << hugeCase.name;
}

class HugeSettingsFile : public testing::TestWithParam<HugeCase> {
protected:
    HugeSettingsFile() { m_settings.setIniFileName(m_dir.filePath(u"zelk.ini"_s)); }

    void load() { m_settings.setFile2Options(m_options, m_placement); }

    void expectAllFinite() const {
        for (const double value :
             {m_options.IntervalSec, m_options.StartExitSec, m_options.StartExitRate,
              m_options.CountDownSec, m_options.HowToExit})
            EXPECT_TRUE(std::isfinite(value)) << value;
        EXPECT_TRUE(std::isfinite(m_placement.left));
        EXPECT_TRUE(std::isfinite(m_placement.top));
    }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
    platform::LocalFileStore m_files;
    SettingsFile m_settings{m_files};
    Options m_options;
    WindowPlacement m_placement = screenAndWindow();
};

TEST_P(HugeSettingsFile, LoadsAndSavesWithEveryValueFinite) {
    const QByteArray original = GetParam().content();
    ASSERT_LE(original.size(), nearlyFull);
    TestFiles::write(m_settings.iniFileName(), original);
    load();
    expectAllFinite();
    EXPECT_EQ(m_options.IntervalSec, GetParam().intervalSec);
    // The timer gets a defined interval from whatever was read.
    const int interval = ExitReservationMonitor::timerIntervalFor(m_options.IntervalSec);
    EXPECT_GE(interval, 1);

    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(m_options, m_placement);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Options reloaded;
    WindowPlacement placement = screenAndWindow();
    m_settings.setFile2Options(reloaded, placement);
    EXPECT_EQ(reloaded.IntervalSec, m_options.IntervalSec);
    EXPECT_EQ(reloaded.CountDownSec, m_options.CountDownSec);
    EXPECT_EQ(placement.left, m_placement.left);
}

const QByteArray option = "[Option]\r\n";

INSTANTIATE_TEST_SUITE_P(
    Contents, HugeSettingsFile,
    testing::Values(
        HugeCase{"OneLineWithoutEnd", [] { return QByteArray(nearlyFull, 'x'); }, 3},
        HugeCase{"OnlyLineEnds", [] { return repeatedTo("\r", nearlyFull); }, 3},
        HugeCase{"OnlyOpeningBrackets", [] { return QByteArray(nearlyFull, '['); }, 3},
        HugeCase{"OnlyEqualSigns",
                 []() -> QByteArray { return option + QByteArray(nearlyFull - 16, '='); }, 3},
        HugeCase{"OnlyOptionHeaders", [] { return repeatedTo("[Option]\n", nearlyFull); }, 3},
        HugeCase{"ManyOptionPartsBeforeTheValue",
                 []() -> QByteArray {
                     return repeatedTo(option + "K=1\n", nearlyFull - 32) + "IntervalSec=7\r\n";
                 },
                 7},
        // Cut to 255 digits: a huge but finite number.
        HugeCase{"AHugeValueOfNines",
                 []() -> QByteArray {
                     return option + "IntervalSec=" + QByteArray(nearlyFull - 32, '9');
                 },
                 1e255},
        HugeCase{"AHugeExponent",
                 []() -> QByteArray {
                     return option + "IntervalSec=1E" + QByteArray(nearlyFull - 32, '9');
                 },
                 std::numeric_limits<double>::max()},
        HugeCase{"NoiseAroundTheSection",
                 []() -> QByteArray {
                     return noise(nearlyFull / 2, 1) + "\r\n" + option +
                            QByteArrayLiteral("IntervalSec=4\0hidden\r\n") +
                            "CountDownSec=\xff\xfe"
                            "5\r\n" +
                            noise(nearlyFull / 2 - 64, 2);
                 },
                 4},
        HugeCase{"NoiseOnly", [] { return noise(nearlyFull, 3); }, 3}),
    [](const testing::TestParamInfo<HugeCase> &info) { return std::string(info.param.name); });

class SettingsFileAtTheLimit : public HugeSettingsFile {};

// Comment lines up to the given size, after the lines given.
QByteArray paddedTo(const QByteArray &lines, qsizetype size) {
    QByteArray padded = lines;
    while (padded.size() + 66 <= size)
        padded += ';' + QByteArray(63, '-') + "\r\n";
    padded += ';' + QByteArray(size - padded.size() - 3, '-') + "\r\n";
    return padded;
}

TEST_F(SettingsFileAtTheLimit, FourMebibytesAreRead) {
    const QByteArray original = paddedTo(option + "IntervalSec=7\r\n", maxProfileFileBytes);
    ASSERT_EQ(original.size(), maxProfileFileBytes);
    TestFiles::write(m_settings.iniFileName(), original);
    load();
    EXPECT_EQ(m_options.IntervalSec, 7);
}

TEST_F(SettingsFileAtTheLimit, OneByteMoreReadsAsEmptyAndIsNeverReplaced) {
    const QByteArray original = paddedTo(option + "IntervalSec=7\r\n", maxProfileFileBytes + 1);
    TestFiles::write(m_settings.iniFileName(), original);
    m_options.IntervalSec = 9;
    load();
    EXPECT_EQ(m_options.IntervalSec, 3);
    EXPECT_EQ(m_placement.left, 8100);
    EXPECT_EQ(m_placement.top, 6600);

    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(m_options, m_placement);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("could not save"), std::string::npos) << report;
    EXPECT_EQ(TestFiles::readAll(m_settings.iniFileName()), original);
}

// Written, such a file would read as empty at the next start: every setting
// would be lost instead of this one save.
TEST_F(SettingsFileAtTheLimit, ASaveThatWouldPassTheLimitIsNotMade) {
    const QByteArray original = paddedTo(option + "IntervalSec=7\r\n", maxProfileFileBytes - 8);
    TestFiles::write(m_settings.iniFileName(), original);
    load();
    m_options.IntervalSec = 2.5;

    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(m_options, m_placement);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("could not save"), std::string::npos) << report;
    EXPECT_EQ(TestFiles::readAll(m_settings.iniFileName()), original);
    load();
    EXPECT_EQ(m_options.IntervalSec, 7);
}

} // namespace
