// SPDX-License-Identifier: GPL-3.0-or-later
// GetIniSectionNames and DeleteIniSection.
#include "ProfileFileTest.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

class SectionsTest : public ProfileFileTest {};

TEST_F(SectionsTest, NamesComeInFileOrder) {
    EXPECT_EQ(GetIniSectionNames(file("[MainWindow]\r\nPosLeft= 2835\r\n[Option]\r\nA=1\r\n")), 2);
    EXPECT_EQ(iniSectionCount, 2);
    EXPECT_EQ(iniSectionNames, QStringList({u"MainWindow"_s, u"Option"_s}));
}

TEST_F(SectionsTest, AMissingOrEmptyFileHasNoSections) {
    file("[A]\r\n");
    ASSERT_EQ(GetIniSectionNames(path()), 1);
    EXPECT_EQ(GetIniSectionNames(m_dir.filePath(u"missing.ini"_s)), 0);
    EXPECT_EQ(iniSectionCount, 0);
    EXPECT_EQ(GetIniSectionNames(file("")), 0);
}

// Names as the reader sees them: a section in two parts is one section.
TEST_F(SectionsTest, EachSectionIsNamedOnce) {
    EXPECT_EQ(GetIniSectionNames(TestFiles::fixturePath(u"duplicates.ini"_s)), 2);
    EXPECT_EQ(iniSectionNames, QStringList({u"Option"_s, u"MainWindow"_s}));
    EXPECT_EQ(GetIniSectionNames(file("x=1\r\n[]\r\n  [ B ] note\r\n[C\r\n")), 1);
    EXPECT_EQ(iniSectionNames, QStringList({u"B"_s}));
}

// The count is a 16-bit number; names beyond it are left out.
TEST_F(SectionsTest, NoMoreNamesThanTheCountCanHold) {
    QByteArray many;
    for (int i = 0; i < 40000; ++i)
        many += "[s" + QByteArray::number(i) + "]\r\n";
    EXPECT_EQ(GetIniSectionNames(file(many)), 32767);
    EXPECT_EQ(iniSectionNames.size(), 32767);
    EXPECT_EQ(iniSectionNames.back(), u"s32766"_s);
}

TEST_F(SectionsTest, DeletingASectionDropsItsLinesOnly) {
    DeleteIniSection(u"Option"_s, file("[MainWindow]\r\nPosLeft= 2835\r\n[Option]\r\nIntervalSec= "
                                       "3\r\n[Other]\r\nA=1\r\n"));
    EXPECT_EQ(content(), "[MainWindow]\r\nPosLeft= 2835\r\n[Other]\r\nA=1\r\n");
}

TEST_F(SectionsTest, DeletingComparesTheHeaderPrefixWithCase) {
    DeleteIniSection(u"Option"_s,
                     file("top=1\n[Option] ; note\nA=1\n[option]\nB=2\n[Option]\nC=3"));
    // Every line that stays is ended by CR LF.
    EXPECT_EQ(content(), "top=1\r\n[option]\r\nB=2\r\n");
}

// A section ends where the reader sees the next one begin: an indented
// header is a header. A "[" without "]" is no header and goes with the
// section. The name given is trimmed as the reader trims it.
TEST_F(SectionsTest, DeletingEndsAtAnyHeaderTheReaderSees) {
    DeleteIniSection(u" Option\t"_s, file("[Option]\nA=1\n[broken\n  [Kept]\nB=2\n\t[Also]\nC=3\n"
                                          "  [Option]\nD=4\n"));
    EXPECT_EQ(content(), "  [Kept]\r\nB=2\r\n\t[Also]\r\nC=3\r\n");
    EXPECT_EQ(GetIniSectionNames(path()), 2);
}

TEST_F(SectionsTest, DeletingFromAMissingFileCreatesNothing) {
    const QString path = m_dir.filePath(u"missing.ini"_s);
    DeleteIniSection(u"Option"_s, path);
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
