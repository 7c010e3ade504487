// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings live: beside a program that may write its folder, in the
// user's configuration folder for an installed one. The installed case needs
// an ordinary user (root may write any folder); see also
// tests/robust/installed-as-nobody.sh, which runs the real program so.
#include "settings/SettingsHome.h"
#include "TestFiles.h"
#include "platform/files/LocalFileStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using platform::FilePath;

namespace {

// A temporary folder holding program/, created in SetUp, and a config/zelk/ path that tests create
// only when they need it.
class SettingsHomeTest : public testing::Test {
protected:
    // With no name, the result is the folder path with a trailing slash.
    QString program(const QString &name = {}) const { return m_dir.filePath(u"program/"_s + name); }
    QString user(const QString &name = {}) const {
        return m_dir.filePath(u"config/zelk/"_s + name);
    }
    // ASSERT here stops the test if the program folder cannot be made.
    void SetUp() override { ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"program"_s)); }

    platform::LocalFileStore m_files;
    QTemporaryDir m_dir;
};

// The program folder is writable, so it is not an installed program. The settings and optional
// files resolve beside the program even though the user folder has a zelkmsg.ini, and nothing is
// copied there.
TEST_F(SettingsHomeTest, AWritableProgramFolderKeepsEverything) {
    TestFiles::write(program(u"zelk.ini"_s), "[Option]\r\n");
    ASSERT_TRUE(QDir().mkpath(user()));
    TestFiles::write(user(u"zelkmsg.ini"_s), "[MainForm]\r\n");
    const SettingsHome home(m_files, program(), user());
    EXPECT_FALSE(home.isInstalled());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program(u"zelk.ini"_s)));
    EXPECT_EQ(home.optionalFile("zelkmsg.ini"), FilePath(program(u"zelkmsg.ini"_s)));
    EXPECT_FALSE(QFile::exists(user(u"zelk.ini"_s)));
}

// setenv changes the whole process, so the previous value is restored at the end. EXPECT failures
// do not return early, so the restore always runs.
TEST_F(SettingsHomeTest, TheUserFolderFollowsXdgConfigHome) {
    const char *oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsHome::userFolderFromEnvironment(), FilePath("/somewhere/config/zelk/"));
    // A relative one does not count: ~/.config then.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const char *home = std::getenv("HOME");
    // The ~/.config fallback is checked only when HOME is an absolute path.
    if (home && home[0] == '/') {
        EXPECT_EQ(SettingsHome::userFolderFromEnvironment(),
                  FilePath(QByteArray(home) + "/.config/zelk/"));
    }
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

// The program's folder closed to this user, as an installed one is.
class InstalledSettingsHomeTest : public SettingsHomeTest {
protected:
    // chmod 0555 does not stop root, so these tests are skipped when running as root.
    void SetUp() override {
        SettingsHomeTest::SetUp();
        if (geteuid() == 0)
            GTEST_SKIP() << "root may write any folder";
    }
    void close() { ASSERT_EQ(chmod(QFile::encodeName(program()).constData(), 0555), 0); }
    // Restores write permission so the temporary folder can be removed.
    void TearDown() override { chmod(QFile::encodeName(program()).constData(), 0755); }
};

// The program's read-only copy is copied into the user folder, which is created with mode 0700. A
// later call keeps the user's file and copies nothing over it.
TEST_F(InstalledSettingsHomeTest, TheUserStartsFromTheProgramsCopy) {
    const QByteArray copy = "[Option]\r\nHowToExit= 3\r\n";
    TestFiles::write(program(u"zelk.ini"_s), copy);
    ASSERT_EQ(chmod(QFile::encodeName(program(u"zelk.ini"_s)).constData(), 0444), 0);
    close();
    const SettingsHome home(m_files, program(), user());
    EXPECT_TRUE(home.isInstalled());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(user(u"zelk.ini"_s)));
    EXPECT_EQ(TestFiles::readAll(user(u"zelk.ini"_s)), copy);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(user()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Once the user has a zelk.ini, it is kept as it is.
    TestFiles::write(user(u"zelk.ini"_s), "[Option]\r\nHowToExit= 1\r\n");
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(user(u"zelk.ini"_s)));
    EXPECT_EQ(TestFiles::readAll(user(u"zelk.ini"_s)), QByteArray("[Option]\r\nHowToExit= 1\r\n"));
}

// A file in the user folder wins. Otherwise the program folder's path comes back, even for a file
// that exists in neither place.
TEST_F(InstalledSettingsHomeTest, OptionalFilesComeFromTheUserFirst) {
    TestFiles::write(program(u"zelkmsg.ini"_s), "[MainForm]\r\n");
    TestFiles::write(program(u"zelk.ico"_s), "icon");
    ASSERT_TRUE(QDir().mkpath(user()));
    TestFiles::write(user(u"zelkmsg.ini"_s), "[MainForm]\r\n");
    close();
    const SettingsHome home(m_files, program(), user());
    EXPECT_EQ(home.optionalFile("zelkmsg.ini"), FilePath(user(u"zelkmsg.ini"_s)));
    EXPECT_EQ(home.optionalFile("zelk.ico"), FilePath(program(u"zelk.ico"_s)));
    EXPECT_EQ(home.optionalFile("none"), FilePath(program(u"none"_s)));
}

// A zelk.ini that can still be written beside a closed program folder is used in place, and the
// user folder is never created.
TEST_F(InstalledSettingsHomeTest, AWritableZelkIniBesideTheProgramStays) {
    TestFiles::write(program(u"zelk.ini"_s), "[Option]\r\n");
    close();
    const SettingsHome home(m_files, program(), user());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program(u"zelk.ini"_s)));
    EXPECT_FALSE(QFile::exists(user()));
}

// Without a home folder, the program's copy is read; saves will say they fail.
TEST_F(InstalledSettingsHomeTest, WithoutAUserFolderTheProgramsCopyIsRead) {
    // An empty user folder falls back to the program's copy and says "no home folder" on standard
    // error.
    close();
    const SettingsHome home(m_files, program(), FilePath());
    testing::internal::CaptureStderr();
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program(u"zelk.ini"_s)));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no home folder"), std::string::npos);
}

} // namespace

namespace {

// An installed program: whatever this user may write (root may write
// anything), nothing is written beside the program.
class InstalledLayoutTest : public SettingsHomeTest {};

} // namespace

// The fourth argument marks the program as installed whatever its folder allows. The file is
// copied to the user folder, and only that copy may be saved.
TEST_F(InstalledLayoutTest, AWritableZelkIniBesideTheProgramIsOnlyCopied) {
    const QByteArray administrators = "[Option]\r\nHowToExit= 3\r\n";
    TestFiles::write(program(u"zelk.ini"_s), administrators);
    const SettingsHome home(m_files, program(), user(), true);
    EXPECT_TRUE(home.isInstalled());
    const FilePath file = home.prepareSettingsFile();
    EXPECT_EQ(file, FilePath(user(u"zelk.ini"_s)));
    EXPECT_EQ(TestFiles::readAll(user(u"zelk.ini"_s)), administrators);
    EXPECT_TRUE(home.maySave(file));
    EXPECT_FALSE(home.maySave(FilePath(program(u"zelk.ini"_s))));
}

// The local files, except that no file can be written (a full disk).
class FullDiskStore : public platform::LocalFileStore {
public:
    // Every replace fails with this reason, which the caller is expected to report.
    bool replace(const platform::FilePath &, const QByteArray &, QString &reason) override {
        reason = u"No space left on device"_s;
        return false;
    }
};

// When the first copy fails, the program's copy is used for reading, it may not be saved, no user
// file appears and the reason reaches standard error.
TEST_F(InstalledLayoutTest, AFailedFirstCopyLeavesTheProgramsCopyReadAndNeverSaved) {
    TestFiles::write(program(u"zelk.ini"_s), "[Option]\r\nHowToExit= 3\r\n");
    FullDiskStore fullDisk;
    const SettingsHome home(fullDisk, program(), user(), true);
    testing::internal::CaptureStderr();
    const FilePath file = home.prepareSettingsFile();
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file, FilePath(program(u"zelk.ini"_s)));
    EXPECT_FALSE(home.maySave(file));
    EXPECT_FALSE(QFile::exists(user(u"zelk.ini"_s)));
    EXPECT_NE(report.find("No space left on device"), std::string::npos) << report;
}

TEST_F(InstalledLayoutTest, WithoutAUserFolderTheProgramsCopyIsReadAndNeverSaved) {
    const SettingsHome home(m_files, program(), FilePath(), true);
    testing::internal::CaptureStderr();
    const FilePath file = home.prepareSettingsFile();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(file, FilePath(program(u"zelk.ini"_s)));
    EXPECT_FALSE(home.maySave(file));
}

// Not installed, with a writable folder, so the chosen file may be saved.
TEST_F(InstalledLayoutTest, ACopyInAFolderOfItsOwnMaySaveBesideItself) {
    const SettingsHome home(m_files, program(), user());
    EXPECT_TRUE(home.maySave(home.prepareSettingsFile()));
}

TEST(InstallFolder, IsWhereAnInstallPutsTheProgram) {
    // By these cases, the folder must end in usr/lib/zelk or usr/local/lib/zelk, with or without a
    // trailing slash and below any prefix such as /tmp/root; names that only resemble zelk, and
    // other places, do not count.
    const std::pair<const char *, bool> cases[] = {
        {"/usr/lib/zelk/", true},
        {"/usr/local/lib/zelk", true},
        {"/tmp/root/usr/lib/zelk/", true},
        {"/home/me/zelk/build/app/", false},
        {"/opt/zelk/", false},
        {"/usr/lib/zelk-old/", false},
        {"/usr/lib/notzelk/", false},
        {"/", false},
    };
    for (const auto &[folder, installed] : cases) {
        EXPECT_EQ(SettingsHome::isInstallFolder(FilePath(folder)), installed) << folder;
    }
}
