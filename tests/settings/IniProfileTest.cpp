// SPDX-License-Identifier: GPL-3.0-or-later
// A profile works on the store it is given, and on nothing else: every read
// and every replacement goes there, and what the store says goes back to the
// caller.
#include "settings/IniProfile.h"
#include "ProfileCharset.h"
#include "platform/files/FileStore.h"

#include <gtest/gtest.h>

#include <QHash>

using namespace Qt::StringLiterals;
using platform::FilePath;
using platform::FileStore;

namespace {

// Files in memory, under names that exist nowhere on disk. A name in
// m_unreadable fails to read; replacements fail while m_full is set.
class MemoryFileStore : public FileStore {
public:
    ReadResult read(const FilePath &path, qint64 maxBytes) const override {
        if (m_unreadable.contains(path.bytes()))
            return {ReadStatus::Failed, {}, u"Permission denied"_s};
        const auto file = m_files.constFind(path.bytes());
        if (file == m_files.constEnd())
            return {ReadStatus::Missing, {}, {}};
        if (file->size() > maxBytes)
            return {ReadStatus::Failed, {}, u"too large"_s};
        return {ReadStatus::Read, *file, {}};
    }
    bool replace(const FilePath &path, const QByteArray &bytes, QString &reason) override {
        if (m_full) {
            reason = u"No space left on device"_s;
            return false;
        }
        m_files.insert(path.bytes(), bytes);
        ++m_replacements;
        return true;
    }

    QHash<QByteArray, QByteArray> m_files;
    QList<QByteArray> m_unreadable;
    bool m_full = false;
    int m_replacements = 0;
};

class IniProfileTest : public testing::Test {
protected:
    const FilePath m_file{"/nowhere/profile.ini"};
    ProfileCharset m_charset{"UTF-8"};
    MemoryFileStore m_store;
    IniProfile m_profile{m_store};
};

TEST_F(IniProfileTest, ReadsAndWritesTheStoresFiles) {
    m_store.m_files.insert(m_file.bytes(), "[Option]\r\nIntervalSec=5\r\n[Old]\r\nKey=1\r\n");
    EXPECT_EQ(m_profile.readString(u"Option"_s, u"IntervalSec"_s, m_file), u"5"_s);
    EXPECT_EQ(m_profile.sectionNames(m_file), QStringList({u"Option"_s, u"Old"_s}));

    m_profile.writeStrings({{u"Option"_s, u"IntervalSec"_s, u"7"_s}, {u"New"_s, u"A"_s, u"b"_s}},
                           m_file);
    m_profile.deleteSection(u"Old"_s, m_file);
    EXPECT_EQ(m_store.m_replacements, 2);
    EXPECT_EQ(m_store.m_files.value(m_file.bytes()),
              QByteArray("[Option]\r\nIntervalSec=7\r\n[New]\r\nA=b\r\n"));

    // A copy is the same profile over the same store.
    const IniProfile copy = m_profile;
    EXPECT_EQ(copy.readString(u"New"_s, u"A"_s, m_file), u"b"_s);
    EXPECT_EQ(&copy.files(), &m_store);
}

// A section read whole holds each key once, as a lookup of that key reads
// it: the first of a key spelt twice, in any case, across the section's
// parts; nothing for a section or a file that is not there.
TEST_F(IniProfileTest, ASectionReadWholeIsWhatItsKeysRead) {
    m_store.m_files.insert(
        m_file.bytes(),
        QByteArrayLiteral("[Msgs]\r\nA=1\r\n b = \"two\" \r\n[Other]\r\nA=x\r\n"
                          "[msgs]\r\na=again\r\nC=3\0hidden\r\n; c=4\r\nno key\r\n"));
    const QList<std::pair<QString, QString>> expected = {
        {u"A"_s, u"1"_s}, {u"b"_s, u"two"_s}, {u"C"_s, u"3"_s}};
    const QList<std::pair<QString, QString>> read = m_profile.readSection(u"Msgs"_s, m_file);
    EXPECT_EQ(read, expected);
    for (const auto &[key, value] : read)
        EXPECT_EQ(m_profile.readString(u"Msgs"_s, key, m_file), value) << key.toStdString();
    EXPECT_TRUE(m_profile.readSection(u"None"_s, m_file).isEmpty());
    EXPECT_TRUE(m_profile.readSection(u"Msgs"_s, FilePath("/nowhere/else.ini")).isEmpty());
}

TEST_F(IniProfileTest, TheStoresFailuresReachTheCaller) {
    const QByteArray original = "[Option]\r\nIntervalSec=5\r\n";
    m_store.m_files.insert(m_file.bytes(), original);
    m_store.m_full = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(m_profile.writeChosenStrings(
        {{u"Option"_s, u"IntervalSec"_s, u"9"_s}}, [](const IniWrite &, bool) { return true; },
        m_file));
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("No space left on device"), std::string::npos) << report;
    EXPECT_EQ(m_store.m_files.value(m_file.bytes()), original);

    EXPECT_EQ(m_profile.whyUnreadable(m_file), std::nullopt);
    m_store.m_unreadable.append(m_file.bytes());
    EXPECT_EQ(m_profile.whyUnreadable(m_file), std::optional<QString>(u"Permission denied"_s));
    EXPECT_EQ(m_profile.readString(u"Option"_s, u"IntervalSec"_s, m_file), iniAbsent);
}

} // namespace
