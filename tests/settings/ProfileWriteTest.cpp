// SPDX-License-Identifier: GPL-3.0-or-later
// WriteIniString: one value changes, every other byte of the file stays.
#include "ProfileFileTest.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// An empty subclass that only names the suite. The file helpers come from ProfileFileTest.
class WriteIniStringTest : public ProfileFileTest {};

// The fixture's line is "IntervalSec= 3". The leading blank of " 7" is stored as given, and the
// reader trims it away.
TEST_F(WriteIniStringTest, ChangesOnlyTheValue) {
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 7"_s, file(original));
    QByteArray expected = original;
    expected.replace("IntervalSec= 3\r\n", "IntervalSec= 7\r\n");
    EXPECT_EQ(content(), expected);
}

TEST_F(WriteIniStringTest, ANewKeyFollowsTheLastKeyOfItsSection) {
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    // "option" finds [Option] whatever the case. The new key goes after StartExitSec, the
    // section's last key, and not at the end of the file.
    WriteIniString(u"option"_s, u"CountDownSec"_s, u" 10"_s, file(original));
    QByteArray expected = original;
    expected.replace("StartExitSec= 10\r\n", "StartExitSec= 10\r\nCountDownSec= 10\r\n");
    EXPECT_EQ(content(), expected);
    EXPECT_EQ(ReadIniString(u"Option"_s, u"CountDownSec"_s, path()), u"10"_s);
}

TEST_F(WriteIniStringTest, ANewKeyInASectionWithoutKeysFollowsItsHeader) {
    // A comment and a blank line are not keys, so the new key goes straight under the header,
    // above them.
    const QString path = file("[Empty]\r\n; nothing yet\r\n\r\n[Next]\r\nA=1\r\n");
    WriteIniString(u"Empty"_s, u"B"_s, u"2"_s, path);
    EXPECT_EQ(content(), "[Empty]\r\nB=2\r\n; nothing yet\r\n\r\n[Next]\r\nA=1\r\n");
}

TEST_F(WriteIniStringTest, ANewSectionGoesAtTheEnd) {
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    // A section not yet in the file is appended after the last byte, with CR LF line ends.
    WriteIniString(u"Added"_s, u"Key"_s, u"value"_s, file(original));
    EXPECT_EQ(content(), original + "[Added]\r\nKey=value\r\n");
}

// Blanks and tabs around the names given do not count, as in the classic
// profile functions: the names are found, and written, without them.
TEST_F(WriteIniStringTest, NamesGivenWithBlanksAreTrimmed) {
    file("[Option]\r\nIntervalSec= 5\r\n");
    EXPECT_EQ(ReadIniString(u" Option "_s, u"\tIntervalSec  "_s, path()), u"5"_s);
    WriteIniString(u"\tOption"_s, u" IntervalSec "_s, u" 6"_s, path());
    WriteIniString(u" New "_s, u" Key\t"_s, u"v"_s, path());
    // Both names are stored trimmed, and the existing line keeps its spelling.
    EXPECT_EQ(content(), "[Option]\r\nIntervalSec= 6\r\n[New]\r\nKey=v\r\n");
    // Other white space is part of a name.
    EXPECT_EQ(ReadIniString(u"Option\n"_s, u"IntervalSec"_s, path()), u"?"_s);
}

TEST_F(WriteIniStringTest, AMissingFileIsCreated) {
    // Writing to a path that does not exist creates the file with one section and one key.
    const QString path = m_dir.filePath(u"new.ini"_s);
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 3"_s, path);
    EXPECT_EQ(TestFiles::readAll(path), "[Option]\r\nIntervalSec= 3\r\n");
}

TEST_F(WriteIniStringTest, ALastLineWithoutEndGetsOneBeforeTheNewLine) {
    // The unended "x=1" gets CR LF first; without it the new line would join it. This holds for a
    // new key and for a new section alike.
    WriteIniString(u"A"_s, u"y"_s, u"2"_s, file("[A]\r\nx=1"));
    EXPECT_EQ(content(), "[A]\r\nx=1\r\ny=2\r\n");
    WriteIniString(u"B"_s, u"z"_s, u"3"_s, file("[A]\r\nx=1"));
    EXPECT_EQ(content(), "[A]\r\nx=1\r\n[B]\r\nz=3\r\n");
}

// A changed line keeps its own end; only new lines are ended by CR LF.
TEST_F(WriteIniStringTest, LineEndsOfOtherProgramsStay) {
    // The rewritten x line keeps its LF. In the CR-only file only the appended z line gets CR LF.
    WriteIniString(u"A"_s, u"x"_s, u"9"_s, file("[A]\nx=1\ny=2\n"));
    EXPECT_EQ(content(), "[A]\nx=9\ny=2\n");
    WriteIniString(u"A"_s, u"z"_s, u"3"_s, file("[A]\rx=1\r"));
    EXPECT_EQ(content(), "[A]\rx=1\rz=3\r\n");
}

TEST_F(WriteIniStringTest, TheLineIsWrittenAsKeyEqualsValueWithTheKeyAsSpelt) {
    // The line is written as the key spelt in the file, then "=", then the value as given, so the
    // blanks around the old key and value go.
    WriteIniString(u"option"_s, u"IntervalSec"_s, u" 5"_s,
                   file("[Option]\r\n  intervalSEC = 3 \r\n"));
    EXPECT_EQ(content(), "[Option]\r\nintervalSEC= 5\r\n");
}

TEST_F(WriteIniStringTest, OnlyTheFirstOfDuplicateKeysChanges) {
    const QByteArray original = TestFiles::fixture(u"duplicates.ini"_s);
    // In duplicates.ini the first IntervalSec holds 1. Only that line changes, and later copies
    // stay.
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u"9"_s, file(original));
    QByteArray expected = original;
    expected.replace("IntervalSec=1\r\n", "IntervalSec=9\r\n");
    EXPECT_EQ(content(), expected);
}

TEST_F(WriteIniStringTest, ANewKeyOfASplitSectionFollowsItsLastKey) {
    const QByteArray original = TestFiles::fixture(u"duplicates.ini"_s);
    // The file ends with the second part of [Option], so its last key is the last line, and the
    // new key is simply appended.
    WriteIniString(u"Option"_s, u"HowToExit"_s, u"2"_s, file(original));
    EXPECT_EQ(content(), original + "HowToExit=2\r\n");
}

TEST_F(WriteIniStringTest, BytesThatAreNoTextStayAsTheyWere) {
    // The values hold bytes that are not valid UTF-8 and a Shift_JIS key. The rewrite keeps every
    // line it does not change as raw bytes.
    const QByteArray original("[A]\r\nx=1\r\nbroken=\xff\xfe\x80\r\n\x93\xfa=sjis\r\n");
    WriteIniString(u"A"_s, u"x"_s, u"2"_s, file(original));
    QByteArray expected = original;
    expected.replace("x=1", "x=2");
    EXPECT_EQ(content(), expected);
}

// Three single writes give the reference bytes; the batch below on a fresh copy of the same
// fixture must give the same bytes.
TEST_F(WriteIniStringTest, SeveralWritesGiveWhatSeparateWritesGive) {
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 4"_s, file(original));
    WriteIniString(u"New"_s, u"A"_s, u"1"_s, path());
    WriteIniString(u"Option"_s, u"HowToExit"_s, u" 2"_s, path());
    const QByteArray separately = content();

    WriteIniStrings({{u"Option"_s, u"IntervalSec"_s, u" 4"_s},
                     {u"New"_s, u"A"_s, u"1"_s},
                     {u"Option"_s, u"HowToExit"_s, u" 2"_s}},
                    file(original));
    EXPECT_EQ(content(), separately);
}

class JapaneseText : public testing::TestWithParam<const char *> {};

// The parameter is the locale charset. Text is converted to it on write and back on read.
TEST_P(JapaneseText, IsStoredInTheCharsetAndReadsBackTheSame) {
    const ProfileCharset charset(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"zelkmsg.ini"_s);
    const QString text = QStringLiteral("終了予約中・カウントダウン");
    WriteIniString(u"MainForm"_s, u"msg4"_s, text, path);
    // The second bytes of 表 (0x95 0x5C), ‐ (0x81 0x5D) and ー (0x81 0x5B)
    // are "\", "]" and "[": the name must still end at the real "]".
    WriteIniString(u"表‐ー"_s, u"キー"_s, u"値"_s, path);
    EXPECT_EQ(ReadIniString(u"MainForm"_s, u"msg4"_s, path), text);
    EXPECT_EQ(ReadIniString(u"表‐ー"_s, u"キー"_s, path), u"値"_s);
    // Two sections prove the header with a "]" as a second byte was not cut short into a third.
    EXPECT_EQ(GetIniSectionNames(path), 2);
    EXPECT_EQ(iniSectionNames.back(), u"表‐ー"_s);
    // 終 is 0x8F 0x49 in Shift_JIS.
    EXPECT_TRUE(TestFiles::readAll(path).contains("msg4=\x8f\x49"));
}

INSTANTIATE_TEST_SUITE_P(ShiftJis, JapaneseText, testing::Values("SHIFT_JIS", "CP932"));

} // namespace
