// SPDX-License-Identifier: GPL-3.0-or-later
// Profile files that begin with a byte-order mark, as editors on Windows
// write them: UTF-8 with a mark, UTF-16 in either byte order.
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QTemporaryDir>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

// One case: the fixture name, the byte-order mark the file starts with, and the encoding of the
// text after the mark.
struct FormCase {
    const char *fixture;
    QByteArray mark;
    QStringConverter::Encoding encoding;
};

// gtest prints a case by its fixture name in failure messages.
std::ostream &operator<<(std::ostream &out, const FormCase &c) {
    return out << c.fixture;
}

// The file's text, for comparing what a save changed.
QString textOf(const QByteArray &bytes, QStringConverter::Encoding encoding) {
    // Both the old bytes and the new ones are decoded this way, so the test compares text and not
    // encoded bytes.
    QStringDecoder decoder(encoding);
    return decoder.decode(bytes);
}

class ProfileFileFormTest : public testing::TestWithParam<FormCase> {
protected:
    // Each case copies its fixture into a fresh zelk.ini and points the settings at it, so no case
    // sees another's save.
    void SetUp() override {
        m_settings.setIniFileName(
            TestFiles::write(m_dir.filePath(u"zelk.ini"_s),
                             TestFiles::fixture(QString::fromUtf8(GetParam().fixture))));
    }

    QTemporaryDir m_dir;
    platform::LocalFileStore m_files;
    SettingsFile m_settings{m_files};
    Options m_options;
    WindowPlacement m_placement;
};

// Read in a UTF-8 locale and in a Shift_JIS one alike: the mark tells.
TEST_P(ProfileFileFormTest, TheFirstSectionIsSeenAndTheTestModeKept) {
    // CP932 is the Windows form of Shift_JIS. Reading must give the same options under either
    // locale, because the mark, not the locale, picks the encoding.
    for (const char *charset : {"UTF-8", "CP932"}) {
        const ProfileCharset locale(charset);
        m_settings.setFile2Options(m_options, m_placement);
        EXPECT_EQ(m_options.HowToExit, 3) << charset;
        EXPECT_EQ(m_options.IntervalSec, 5) << charset;
        EXPECT_EQ(m_options.ForceExit, false) << charset;
        // PosLeft comes from [MainWindow], the second section, so a mark that spoiled the first
        // line would not hide it.
        EXPECT_EQ(m_placement.left, 1500) << charset;
    }
}

TEST_P(ProfileFileFormTest, ASaveKeepsTheMarkTheEncodingAndOneOptionSection) {
    const FormCase &c = GetParam();
    const ProfileCharset locale("UTF-8");
    const QByteArray before = TestFiles::readAll(m_settings.iniFileName());
    m_settings.setFile2Options(m_options, m_placement);
    m_options.IntervalSec = 7;
    m_settings.SetOptions2File(m_options, m_placement);

    const QByteArray after = TestFiles::readAll(m_settings.iniFileName());
    // The mark must still open the file after the save.
    ASSERT_TRUE(after.startsWith(c.mark));
    QString expected = textOf(before, c.encoding);
    // The expected text is derived from the old one: IntervalSec changes, and each missing key
    // follows its section's last key (PosTop after PosLeft; StartExitRate and CountDownSec after
    // ForceExit). A whole [Activity] section goes at the end.
    expected.replace(u"IntervalSec= 5"_s, u"IntervalSec= 7"_s);
    expected.replace(u"[MainWindow]\r\nPosLeft= 1500\r\n"_s,
                     u"[MainWindow]\r\nPosLeft= 1500\r\nPosTop= 0\r\n"_s);
    expected.replace(u"ForceExit=0\r\n"_s,
                     u"ForceExit=0\r\nStartExitRate= 15\r\nCountDownSec= 10\r\n"_s);
    expected += u"[Activity]\r\nNetworkKBps= 50\r\nDiskKBps= 1000\r\nInhibitors=1\r\n"
                u"RemoteLogins=1\r\nUserInput=1\r\n"_s;
    EXPECT_EQ(textOf(after, c.encoding), expected);
    // The save edits the existing [Option] and does not add a second one.
    EXPECT_EQ(textOf(after, c.encoding).count(u"[Option]"_s), 1);

    // A fresh Options is filled only from the file, so these values prove the save reached it.
    Options reread;
    m_settings.setFile2Options(reread, m_placement);
    EXPECT_EQ(reread.IntervalSec, 7);
    EXPECT_EQ(reread.HowToExit, 3);
}

// A UTF-8 mark, a little-endian UTF-16 mark and a big-endian UTF-16 mark.
INSTANTIATE_TEST_SUITE_P(
    Marks, ProfileFileFormTest,
    testing::Values(FormCase{"mark_utf8.ini", "\xEF\xBB\xBF", QStringConverter::Utf8},
                    FormCase{"mark_utf16le.ini", "\xFF\xFE", QStringConverter::Utf16LE},
                    FormCase{"mark_utf16be.ini", "\xFE\xFF", QStringConverter::Utf16BE}));

// A lone surrogate would not come back as it was: the file is read, but a
// save leaves it alone and says why.
TEST(ProfileFileForm, BrokenUtf16IsReadButNeverRewritten) {
    // The file is still read, so HowToExit gives "3" despite the lone surrogate.
    const ProfileCharset locale("UTF-8");
    QTemporaryDir dir;
    const QByteArray original = TestFiles::fixture(u"broken_utf16le.ini"_s);
    const QString file = TestFiles::write(dir.filePath(u"zelk.ini"_s), original);
    EXPECT_EQ(ReadIniString(u"Option"_s, u"HowToExit"_s, file), u"3"_s);
    testing::internal::CaptureStderr();
    WriteIniString(u"Option"_s, u"HowToExit"_s, u" 1"_s, file);
    const std::string report = testing::internal::GetCapturedStderr();
    // The report must name UTF-16 as the reason, and the bytes must stay as they were.
    EXPECT_NE(report.find("UTF-16"), std::string::npos) << report;
    EXPECT_EQ(TestFiles::readAll(file), original);
}

// Without a mark nothing changes: a new file has none.
TEST(ProfileFileForm, ANewFileHasNoMark) {
    const ProfileCharset locale("UTF-8");
    QTemporaryDir dir;
    const QString file = dir.filePath(u"new.ini"_s);
    WriteIniString(u"Option"_s, u"HowToExit"_s, u" 3"_s, file);
    // A new file is plain bytes with CR LF line ends and no mark.
    EXPECT_EQ(TestFiles::readAll(file), "[Option]\r\nHowToExit= 3\r\n");
}

} // namespace
