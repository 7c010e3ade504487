// SPDX-License-Identifier: GPL-3.0-or-later
// Files that are not what they should be: too large, binary, unwritable.
#include "FileSizeLimit.h"
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Each test gets a temporary folder of its own, removed with the fixture, and a UTF-8
// ProfileCharset for the whole test.
class ProfileFailureTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
};

// The one line a failed save leaves on standard error.
void expectOneLineNaming(const std::string &stderrText, const QString &file) {
    // Exactly one newline means the failure is reported once, however many steps failed, and the
    // line must contain the file's path.
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
    EXPECT_NE(stderrText.find(file.toStdString()), std::string::npos) << stderrText;
}

// The ';' filler alone is maxProfileFileBytes long, so the header pushes the file past the limit.
// Such a file reads as "?", the absent marker. A write must refuse it, because a rewrite from that
// empty view would drop the whole file.
TEST_F(ProfileFailureTest, AFileTooLargeReadsAsEmptyAndIsNotRewritten) {
    const QByteArray huge = "[Option]\r\nIntervalSec=5\r\n" + QByteArray(maxProfileFileBytes, ';');
    const QString file = TestFiles::write(path(u"huge.ini"_s), huge);
    EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, file), u"?"_s);
    testing::internal::CaptureStderr();
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u"6"_s, file);
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(file), huge);
}

TEST_F(ProfileFailureTest, BinaryContentReadsWithoutHarm) {
    // 1.5 MiB of pseudo-random bytes goes on each side of the section. The fixed seed gives every
    // run the same noise.
    QByteArray noise(1536 * 1024, '\0');
    QRandomGenerator random(20240613);
    for (char &byte : noise)
        byte = static_cast<char>(random.bounded(256));
    // sizeof - 1 drops the literal's closing NUL but keeps the NUL embedded after "4".
    const char section[] = "\r\n[Option]\r\nIntervalSec=4\0hidden\r\n";
    const QByteArray binary = noise + QByteArray(section, sizeof section - 1) + noise;
    const QString file = TestFiles::write(path(u"binary.ini"_s), binary);
    // A NUL ends the value, as it ends a string in C.
    EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, file), u"4"_s);
    // The section list is not checked: the call only has to get through the noise.
    GetIniSectionNames(file);
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u"6"_s, file);
    EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, file), u"6"_s);
    QByteArray expected = binary;
    // The 20-byte needle is "IntervalSec=4" (13), the NUL (1) and "hidden" (6). The write replaces
    // the value up to the line end, so the bytes hidden behind the NUL go too, and all the noise
    // stays byte for byte.
    expected.replace(QByteArray("IntervalSec=4\0hidden", 20), "IntervalSec=6");
    EXPECT_EQ(TestFiles::readAll(file), expected);
}

// Neither a FIFO nor a folder is a regular file. Each must read as missing, and a write must be
// reported rather than put a file in its place.
TEST_F(ProfileFailureTest, SomethingThatIsNoFileReadsAsMissingAndIsNotReplaced) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path(u"fifo.ini"_s)).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.ini"_s));
    for (const QString &name : {path(u"fifo.ini"_s), path(u"folder.ini"_s)}) {
        EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, name), u"?"_s);
        testing::internal::CaptureStderr();
        WriteIniString(u"Option"_s, u"IntervalSec"_s, u"6"_s, name);
        expectOneLineNaming(testing::internal::GetCapturedStderr(), name);
    }
    // The FIFO must not have been swapped for a regular file, and the folder must hold no leftover
    // written into it.
    EXPECT_FALSE(QFileInfo(path(u"fifo.ini"_s)).isFile());
    EXPECT_TRUE(QDir(path(u"folder.ini"_s)).isEmpty());
}

// keep.ini plus 600 filler bytes is more than 400 bytes, so the rewrite cannot fit under the
// limit.
TEST_F(ProfileFailureTest, AFullDiskLeavesTheFileAsItWas) {
    // Longer than the limit below, so that the rewrite cannot fit.
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s) + QByteArray(600, ';') + "\r\n";
    const QString file = TestFiles::write(path(u"zelk.ini"_s), original);
    testing::internal::CaptureStderr();
    {
        // The limit lasts only inside the braces, so the checks after them read the file with no
        // cap.
        const FileSizeLimit limit(400);
        WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 9"_s, file);
    }
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(file), original);
    // Only zelk.ini is left: the failed save left no temporary file behind in the folder.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({u"zelk.ini"_s}));
}

// The parent "plain" is a regular file, so the folder for zelk.ini cannot be created, and "plain"
// must keep its bytes.
TEST_F(ProfileFailureTest, AFolderThatCannotBeMadeIsReported) {
    TestFiles::write(path(u"plain"_s), "a file, not a folder");
    const QString file = path(u"plain/zelk.ini"_s);
    testing::internal::CaptureStderr();
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 9"_s, file);
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(path(u"plain"_s)), "a file, not a folder");
}

// A file's write bits hold for root too; a folder's do not stop root, so the
// run as an ordinary user shows that a read-only folder alone keeps the file.
TEST_F(ProfileFailureTest, AReadOnlyFolderOrFileKeepsItsBytes) {
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"ro"_s));
    const QString inReadOnlyFolder = TestFiles::write(path(u"ro/zelk.ini"_s), original);
    const QString readOnlyFile = TestFiles::write(path(u"zelk.ini"_s), original);
    // Modes 0444 on the file and 0555 on the folder take away every write bit.
    ASSERT_EQ(chmod(QFile::encodeName(inReadOnlyFolder).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path(u"ro"_s)).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(readOnlyFile).constData(), 0444), 0);
    for (const QString &file : {inReadOnlyFolder, readOnlyFile}) {
        testing::internal::CaptureStderr();
        WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 9"_s, file);
        expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
        EXPECT_EQ(TestFiles::readAll(file), original);
    }
    // The folder gets its write bit back so that QTemporaryDir can delete what is inside it.
    chmod(QFile::encodeName(path(u"ro"_s)).constData(), 0755);
}

// An administrator made zelk.ini writable beside an installed program: no new
// file can take its place there, so it is written in place, the same file.
TEST_F(ProfileFailureTest, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
    // Root ignores the folder's write bits, so for root the save could replace the file and the
    // in-place path would go untested.
    if (geteuid() == 0)
        GTEST_SKIP() << "root may make files in any folder";
    const QByteArray original = TestFiles::fixture(u"keep.ini"_s);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"ro"_s));
    const QString file = TestFiles::write(path(u"ro/zelk.ini"_s), original);
    ASSERT_EQ(chmod(QFile::encodeName(path(u"ro"_s)).constData(), 0555), 0);
    // The inode is taken before the saves and compared after them.
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);
    // The fixture's value is " 3". The first save grows the line and the second shrinks it, so the
    // in-place write must both extend and cut the file.
    for (const char *value : {" 123456789", " 9"}) { // longer, then shorter than before
        testing::internal::CaptureStderr();
        WriteIniString(u"Option"_s, u"IntervalSec"_s, QString::fromUtf8(value), file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, file),
                  QString::fromUtf8(value).trimmed());
    }
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &after), 0);
    // Same inode: the file was rewritten in place, not replaced by a new file.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Hidden entries are listed too, so a leftover temporary dotfile would show here.
    EXPECT_EQ(QDir(path(u"ro"_s)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{u"zelk.ini"_s});
    // The same bytes as a save that could replace the file.
    const QString copy = TestFiles::write(path(u"copy.ini"_s), original);
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 9"_s, copy);
    // The copy lives in the writable temporary folder, so its save can replace the file. Both
    // saves must give the same bytes.
    EXPECT_EQ(TestFiles::readAll(file), TestFiles::readAll(copy));
    chmod(QFile::encodeName(path(u"ro"_s)).constData(), 0755);
}

// Saving through the symbolic link must write the target and leave the link a link.
TEST_F(ProfileFailureTest, ASaveKeepsTheModeAndTheLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"real"_s));
    const QString target =
        TestFiles::write(path(u"real/zelk.ini"_s), TestFiles::fixture(u"keep.ini"_s));
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(target, path(u"zelk.ini"_s)));
    WriteIniString(u"Option"_s, u"IntervalSec"_s, u" 9"_s, path(u"zelk.ini"_s));
    EXPECT_TRUE(QFileInfo(path(u"zelk.ini"_s)).isSymLink());
    EXPECT_EQ(ReadIniString(u"Option"_s, u"IntervalSec"_s, target), u"9"_s);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
    // Masking with 07777 compares the permission, setuid, setgid and sticky bits, all of which
    // must stay 0600.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

} // namespace
