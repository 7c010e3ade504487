// Files that are not what they should be: too large, binary, unwritable.
#include "FileSizeLimit.h"
#include "ProfileCharset.h"
#include "TestFiles.h"
#include "platform/LocalFileStore.h"
#include "settings/ProfileAccess.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProfileFailureTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
};

// The one line a failed save leaves on standard error.
void expectOneLineNaming(const std::string &stderrText, const QString &file) {
    EXPECT_EQ(std::count(stderrText.begin(), stderrText.end(), '\n'), 1) << stderrText;
    EXPECT_NE(stderrText.find(file.toStdString()), std::string::npos) << stderrText;
}

TEST_F(ProfileFailureTest, AFileTooLargeReadsAsEmptyAndIsNotRewritten) {
    const QByteArray huge = "[Option]\r\nIntervalSec=5\r\n" + QByteArray(maxProfileFileBytes, ';');
    const QString file = TestFiles::write(path("huge.ini"), huge);
    EXPECT_EQ(ReadIniString("Option", "IntervalSec", file), "?");
    testing::internal::CaptureStderr();
    WriteIniString("Option", "IntervalSec", "6", file);
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(file), huge);
}

TEST_F(ProfileFailureTest, BinaryContentReadsWithoutHarm) {
    QByteArray noise(1536 * 1024, '\0');
    QRandomGenerator random(20240613);
    for (char &byte : noise)
        byte = static_cast<char>(random.bounded(256));
    const char section[] = "\r\n[Option]\r\nIntervalSec=4\0hidden\r\n";
    const QByteArray binary = noise + QByteArray(section, sizeof section - 1) + noise;
    const QString file = TestFiles::write(path("binary.ini"), binary);
    // A NUL ends the value, as it ends a string in C.
    EXPECT_EQ(ReadIniString("Option", "IntervalSec", file), "4");
    GetIniSectionNames(file);
    WriteIniString("Option", "IntervalSec", "6", file);
    EXPECT_EQ(ReadIniString("Option", "IntervalSec", file), "6");
    QByteArray expected = binary;
    expected.replace(QByteArray("IntervalSec=4\0hidden", 20), "IntervalSec=6");
    EXPECT_EQ(TestFiles::readAll(file), expected);
}

TEST_F(ProfileFailureTest, SomethingThatIsNoFileReadsAsMissingAndIsNotReplaced) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ini"));
    for (const QString &name : {path("fifo.ini"), path("folder.ini")}) {
        EXPECT_EQ(ReadIniString("Option", "IntervalSec", name), "?");
        testing::internal::CaptureStderr();
        WriteIniString("Option", "IntervalSec", "6", name);
        expectOneLineNaming(testing::internal::GetCapturedStderr(), name);
    }
    EXPECT_FALSE(QFileInfo(path("fifo.ini")).isFile());
    EXPECT_TRUE(QDir(path("folder.ini")).isEmpty());
}

TEST_F(ProfileFailureTest, AFullDiskLeavesTheFileAsItWas) {
    // Longer than the limit below, so that the rewrite cannot fit.
    const QByteArray original = TestFiles::fixture("keep.ini") + QByteArray(600, ';') + "\r\n";
    const QString file = TestFiles::write(path("zelk.ini"), original);
    testing::internal::CaptureStderr();
    {
        const FileSizeLimit limit(400);
        WriteIniString("Option", "IntervalSec", " 9", file);
    }
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(file), original);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList({"zelk.ini"}));
}

TEST_F(ProfileFailureTest, AFolderThatCannotBeMadeIsReported) {
    TestFiles::write(path("plain"), "a file, not a folder");
    const QString file = path("plain/zelk.ini");
    testing::internal::CaptureStderr();
    WriteIniString("Option", "IntervalSec", " 9", file);
    expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
    EXPECT_EQ(TestFiles::readAll(path("plain")), "a file, not a folder");
}

// File modes do not stop root, so these need an ordinary user.
TEST_F(ProfileFailureTest, AReadOnlyFolderOrFileKeepsItsBytes) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes whatever the modes say; see AFullDiskLeavesTheFileAsItWas";
    const QByteArray original = TestFiles::fixture("keep.ini");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("ro"));
    const QString inReadOnlyFolder = TestFiles::write(path("ro/zelk.ini"), original);
    const QString readOnlyFile = TestFiles::write(path("zelk.ini"), original);
    ASSERT_EQ(chmod(QFile::encodeName(inReadOnlyFolder).constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(path("ro")).constData(), 0555), 0);
    ASSERT_EQ(chmod(QFile::encodeName(readOnlyFile).constData(), 0444), 0);
    for (const QString &file : {inReadOnlyFolder, readOnlyFile}) {
        testing::internal::CaptureStderr();
        WriteIniString("Option", "IntervalSec", " 9", file);
        expectOneLineNaming(testing::internal::GetCapturedStderr(), file);
        EXPECT_EQ(TestFiles::readAll(file), original);
    }
    chmod(QFile::encodeName(path("ro")).constData(), 0755);
}

// An administrator made zelk.ini writable beside an installed program: no new
// file can take its place there, so it is written in place, the same file.
TEST_F(ProfileFailureTest, AWritableFileInAReadOnlyFolderIsSavedInPlace) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root may make files in any folder";
    const QByteArray original = TestFiles::fixture("keep.ini");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("ro"));
    const QString file = TestFiles::write(path("ro/zelk.ini"), original);
    ASSERT_EQ(chmod(QFile::encodeName(path("ro")).constData(), 0555), 0);
    struct stat before {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &before), 0);
    for (const char *value : {" 123456789", " 9"}) { // longer, then shorter than before
        testing::internal::CaptureStderr();
        WriteIniString("Option", "IntervalSec", value, file);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ReadIniString("Option", "IntervalSec", file), QString(value).trimmed());
    }
    struct stat after {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(QDir(path("ro")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"zelk.ini"});
    // The same bytes as a save that could replace the file.
    const QString copy = TestFiles::write(path("copy.ini"), original);
    WriteIniString("Option", "IntervalSec", " 9", copy);
    EXPECT_EQ(TestFiles::readAll(file), TestFiles::readAll(copy));
    chmod(QFile::encodeName(path("ro")).constData(), 0755);
}

TEST_F(ProfileFailureTest, ASaveKeepsTheModeAndTheLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    const QString target = TestFiles::write(path("real/zelk.ini"), TestFiles::fixture("keep.ini"));
    ASSERT_EQ(chmod(QFile::encodeName(target).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(target, path("zelk.ini")));
    WriteIniString("Option", "IntervalSec", " 9", path("zelk.ini"));
    EXPECT_TRUE(QFileInfo(path("zelk.ini")).isSymLink());
    EXPECT_EQ(ReadIniString("Option", "IntervalSec", target), "9");
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(target).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

} // namespace
