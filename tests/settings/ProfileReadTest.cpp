// SPDX-License-Identifier: GPL-3.0-or-later
// ReadIniString over small fixture files made the way other programs make them.
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

using namespace Qt::StringLiterals;

namespace {

struct ReadCase {
    const char *fixture;
    const char *section;
    const char *key;
    QString expected;
    const char *charset = "UTF-8";
};

std::ostream &operator<<(std::ostream &out, const ReadCase &c) {
    return out << c.fixture << " [" << c.section << "] " << c.key;
}

class ReadIniStringTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadIniStringTest, ReadsAsWindowsProfileFunctionsDo) {
    const ReadCase &c = GetParam();
    const ProfileCharset charset(c.charset);
    EXPECT_EQ(ReadIniString(QString::fromUtf8(c.section), QString::fromUtf8(c.key),
                            TestFiles::fixturePath(QString::fromUtf8(c.fixture))),
              c.expected);
}

const QString absent = QStringLiteral("?");

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ReadIniStringTest,
    testing::Values(ReadCase{"reading.ini", "Option", "IntervalSec", u"5"_s},
                    // Names match without regard to case.
                    ReadCase{"reading.ini", "OPTION", "intervalsec", u"5"_s},
                    // Blanks and tabs around names and values do not count.
                    ReadCase{"reading.ini", "Option", "Spaced Key", u"spaced value"_s},
                    ReadCase{"reading.ini", "Blank Section", "Key",
                             u"value in a section with blanks"_s},
                    // One pair of matching quotes goes, and only that.
                    ReadCase{"reading.ini", "Option", "Quoted", u"  inside quotes  "_s},
                    ReadCase{"reading.ini", "Option", "Single", u"single"_s},
                    ReadCase{"reading.ini", "Option", "Mismatched", u"\"open'"_s},
                    ReadCase{"reading.ini", "Option", "Lonely", u"\""_s},
                    ReadCase{"reading.ini", "Option", "Inner", u"a \"b\" c"_s},
                    ReadCase{"reading.ini", "Option", "Twice", u"\"x\""_s},
                    // An empty value is there; a missing key is not.
                    ReadCase{"reading.ini", "Option", "Empty", u""_s},
                    ReadCase{"reading.ini", "Option", "Blank", u""_s},
                    ReadCase{"reading.ini", "Option", "Missing", absent},
                    // A stored "?" cannot be told from a missing key.
                    ReadCase{"reading.ini", "Option", "Question", absent},
                    ReadCase{"reading.ini", "Option", "Semicolon", u"a;b ; still the value"_s},
                    ReadCase{"reading.ini", "Option", "Equals", u"a=b"_s},
                    ReadCase{"reading.ini", "Option", "NoEquals line", absent},
                    ReadCase{"reading.ini", "Option", "; Commented", absent},
                    ReadCase{"reading.ini", "Option", "Long", QString(255, u'x')},
                    // Lines before the first section are in no section at all.
                    ReadCase{"reading.ini", "", "Before", absent},
                    ReadCase{"reading.ini", "Other", "IntervalSec", absent},
                    ReadCase{"no-such-file.ini", "Option", "IntervalSec", absent},
                    ReadCase{"lf_only.ini", "Option", "IntervalSec", u"7"_s},
                    ReadCase{"lf_only.ini", "Option", "HowToExit", u"2"_s},
                    ReadCase{"cr_only.ini", "Option", "IntervalSec", u"8"_s},
                    ReadCase{"cr_only.ini", "Option", "HowToExit", u"3"_s},
                    // A section in two parts is one section; the first of two keys counts.
                    ReadCase{"duplicates.ini", "Option", "IntervalSec", u"1"_s},
                    ReadCase{"duplicates.ini", "Option", "CountDownSec", u"30"_s},
                    ReadCase{"duplicates.ini", "MainWindow", "PosLeft", u"100"_s},
                    // 255 bytes: "a" and 84 three-byte characters leave 2 bytes, too few
                    // for the 85th; 127 two-byte Shift_JIS characters leave 1 byte.
                    ReadCase{"cut_utf8.ini", "Text", "Japanese", u'a' + QString(84, u'日')},
                    ReadCase{"cut_cp932.ini", "Text", "Japanese", QString(127, u'日'), "CP932"},
                    ReadCase{"cut_cp932.ini", "Text", "After", QStringLiteral("本"), "CP932"}));

} // namespace
