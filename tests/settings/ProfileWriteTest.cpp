// WriteIniString: one value changes, every other byte of the file stays.
#include "ProfileFileTest.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

class WriteIniStringTest : public ProfileFileTest {};

TEST_F(WriteIniStringTest, ChangesOnlyTheValue) {
    const QByteArray original = TestFiles::fixture("keep.ini");
    WriteIniString("Option", "IntervalSec", " 7", file(original));
    QByteArray expected = original;
    expected.replace("IntervalSec= 3\r\n", "IntervalSec= 7\r\n");
    EXPECT_EQ(content(), expected);
}

TEST_F(WriteIniStringTest, ANewKeyFollowsTheLastKeyOfItsSection) {
    const QByteArray original = TestFiles::fixture("keep.ini");
    WriteIniString("option", "CountDownSec", " 10", file(original));
    QByteArray expected = original;
    expected.replace("StartExitSec= 10\r\n", "StartExitSec= 10\r\nCountDownSec= 10\r\n");
    EXPECT_EQ(content(), expected);
    EXPECT_EQ(ReadIniString("Option", "CountDownSec", path()), "10");
}

TEST_F(WriteIniStringTest, ANewKeyInASectionWithoutKeysFollowsItsHeader) {
    const QString path = file("[Empty]\r\n; nothing yet\r\n\r\n[Next]\r\nA=1\r\n");
    WriteIniString("Empty", "B", "2", path);
    EXPECT_EQ(content(), "[Empty]\r\nB=2\r\n; nothing yet\r\n\r\n[Next]\r\nA=1\r\n");
}

TEST_F(WriteIniStringTest, ANewSectionGoesAtTheEnd) {
    const QByteArray original = TestFiles::fixture("keep.ini");
    WriteIniString("Added", "Key", "value", file(original));
    EXPECT_EQ(content(), original + "[Added]\r\nKey=value\r\n");
}

// Blanks and tabs around the names given do not count, as in the classic
// profile functions: the names are found, and written, without them.
TEST_F(WriteIniStringTest, NamesGivenWithBlanksAreTrimmed) {
    file("[Option]\r\nIntervalSec= 5\r\n");
    EXPECT_EQ(ReadIniString(" Option ", "\tIntervalSec  ", path()), "5");
    WriteIniString("\tOption", " IntervalSec ", " 6", path());
    WriteIniString(" New ", " Key\t", "v", path());
    EXPECT_EQ(content(), "[Option]\r\nIntervalSec= 6\r\n[New]\r\nKey=v\r\n");
    // Other white space is part of a name.
    EXPECT_EQ(ReadIniString("Option\n", "IntervalSec", path()), "?");
}

TEST_F(WriteIniStringTest, AMissingFileIsCreated) {
    const QString path = m_dir.filePath("new.ini");
    WriteIniString("Option", "IntervalSec", " 3", path);
    EXPECT_EQ(TestFiles::readAll(path), "[Option]\r\nIntervalSec= 3\r\n");
}

TEST_F(WriteIniStringTest, ALastLineWithoutEndGetsOneBeforeTheNewLine) {
    WriteIniString("A", "y", "2", file("[A]\r\nx=1"));
    EXPECT_EQ(content(), "[A]\r\nx=1\r\ny=2\r\n");
    WriteIniString("B", "z", "3", file("[A]\r\nx=1"));
    EXPECT_EQ(content(), "[A]\r\nx=1\r\n[B]\r\nz=3\r\n");
}

// A changed line keeps its own end; only new lines are ended by CR LF.
TEST_F(WriteIniStringTest, LineEndsOfOtherProgramsStay) {
    WriteIniString("A", "x", "9", file("[A]\nx=1\ny=2\n"));
    EXPECT_EQ(content(), "[A]\nx=9\ny=2\n");
    WriteIniString("A", "z", "3", file("[A]\rx=1\r"));
    EXPECT_EQ(content(), "[A]\rx=1\rz=3\r\n");
}

TEST_F(WriteIniStringTest, TheLineIsWrittenAsKeyEqualsValueWithTheKeyAsSpelt) {
    WriteIniString("option", "IntervalSec", " 5", file("[Option]\r\n  intervalSEC = 3 \r\n"));
    EXPECT_EQ(content(), "[Option]\r\nintervalSEC= 5\r\n");
}

TEST_F(WriteIniStringTest, OnlyTheFirstOfDuplicateKeysChanges) {
    const QByteArray original = TestFiles::fixture("duplicates.ini");
    WriteIniString("Option", "IntervalSec", "9", file(original));
    QByteArray expected = original;
    expected.replace("IntervalSec=1\r\n", "IntervalSec=9\r\n");
    EXPECT_EQ(content(), expected);
}

TEST_F(WriteIniStringTest, ANewKeyOfASplitSectionFollowsItsLastKey) {
    const QByteArray original = TestFiles::fixture("duplicates.ini");
    WriteIniString("Option", "HowToExit", "2", file(original));
    EXPECT_EQ(content(), original + "HowToExit=2\r\n");
}

TEST_F(WriteIniStringTest, BytesThatAreNoTextStayAsTheyWere) {
    const QByteArray original("[A]\r\nx=1\r\nbroken=\xff\xfe\x80\r\n\x93\xfa=sjis\r\n");
    WriteIniString("A", "x", "2", file(original));
    QByteArray expected = original;
    expected.replace("x=1", "x=2");
    EXPECT_EQ(content(), expected);
}

TEST_F(WriteIniStringTest, SeveralWritesGiveWhatSeparateWritesGive) {
    const QByteArray original = TestFiles::fixture("keep.ini");
    WriteIniString("Option", "IntervalSec", " 4", file(original));
    WriteIniString("New", "A", "1", path());
    WriteIniString("Option", "HowToExit", " 2", path());
    const QByteArray separately = content();

    WriteIniStrings(
        {{"Option", "IntervalSec", " 4"}, {"New", "A", "1"}, {"Option", "HowToExit", " 2"}},
        file(original));
    EXPECT_EQ(content(), separately);
}

class JapaneseText : public testing::TestWithParam<const char *> {};

TEST_P(JapaneseText, IsStoredInTheCharsetAndReadsBackTheSame) {
    const ProfileCharset charset(GetParam());
    QTemporaryDir dir;
    const QString path = dir.filePath("zelkmsg.ini");
    const QString text = QStringLiteral("終了予約中・カウントダウン");
    WriteIniString("MainForm", "msg4", text, path);
    // The second bytes of 表 (0x95 0x5C), ‐ (0x81 0x5D) and ー (0x81 0x5B)
    // are "\", "]" and "[": the name must still end at the real "]".
    WriteIniString("表‐ー", "キー", "値", path);
    EXPECT_EQ(ReadIniString("MainForm", "msg4", path), text);
    EXPECT_EQ(ReadIniString("表‐ー", "キー", path), "値");
    EXPECT_EQ(GetIniSectionNames(path), 2);
    EXPECT_EQ(iniSectionNames.back(), "表‐ー");
    // 終 is 0x8F 0x49 in Shift_JIS.
    EXPECT_TRUE(TestFiles::readAll(path).contains("msg4=\x8f\x49"));
}

INSTANTIATE_TEST_SUITE_P(ShiftJis, JapaneseText, testing::Values("SHIFT_JIS", "CP932"));

} // namespace
