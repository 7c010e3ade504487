// Where the settings live: beside a program that may write its folder, in the
// user's configuration folder for an installed one. The installed case needs
// an ordinary user (root may write any folder); see also
// tests/robust/installed-as-nobody.sh, which runs the real program so.
#include "settings/SettingsHome.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class SettingsHomeTest : public testing::Test {
protected:
    QString program(const QString &name = {}) const { return m_dir.filePath("program/" + name); }
    QString user(const QString &name = {}) const { return m_dir.filePath("config/zelk/" + name); }
    void SetUp() override { ASSERT_TRUE(QDir(m_dir.path()).mkdir("program")); }

    QTemporaryDir m_dir;
};

TEST_F(SettingsHomeTest, AWritableProgramFolderKeepsEverything) {
    TestFiles::write(program("zelk.ini"), "[Option]\r\n");
    ASSERT_TRUE(QDir().mkpath(user()));
    TestFiles::write(user("zelkmsg.ini"), "[MainForm]\r\n");
    const SettingsHome home(program(), user());
    EXPECT_FALSE(home.isInstalled());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program("zelk.ini")));
    EXPECT_EQ(home.optionalFile("zelkmsg.ini"), FilePath(program("zelkmsg.ini")));
    EXPECT_FALSE(QFile::exists(user("zelk.ini")));
}

TEST_F(SettingsHomeTest, TheUserFolderFollowsXdgConfigHome) {
    const char *oldXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(SettingsHome::userFolderFromEnvironment(), FilePath("/somewhere/config/zelk/"));
    // A relative one does not count: ~/.config then.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    const char *home = std::getenv("HOME");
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
    void SetUp() override {
        SettingsHomeTest::SetUp();
        if (geteuid() == 0)
            GTEST_SKIP() << "root may write any folder";
    }
    void close() { ASSERT_EQ(chmod(QFile::encodeName(program()).constData(), 0555), 0); }
    void TearDown() override { chmod(QFile::encodeName(program()).constData(), 0755); }
};

TEST_F(InstalledSettingsHomeTest, TheUserStartsFromTheProgramsCopy) {
    const QByteArray copy = "[Option]\r\nHowToExit= 3\r\n";
    TestFiles::write(program("zelk.ini"), copy);
    ASSERT_EQ(chmod(QFile::encodeName(program("zelk.ini")).constData(), 0444), 0);
    close();
    const SettingsHome home(program(), user());
    EXPECT_TRUE(home.isInstalled());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(user("zelk.ini")));
    EXPECT_EQ(TestFiles::readAll(user("zelk.ini")), copy);
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(user()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    // Once the user has a zelk.ini, it is kept as it is.
    TestFiles::write(user("zelk.ini"), "[Option]\r\nHowToExit= 1\r\n");
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(user("zelk.ini")));
    EXPECT_EQ(TestFiles::readAll(user("zelk.ini")), QByteArray("[Option]\r\nHowToExit= 1\r\n"));
}

TEST_F(InstalledSettingsHomeTest, OptionalFilesComeFromTheUserFirst) {
    TestFiles::write(program("zelkmsg.ini"), "[MainForm]\r\n");
    TestFiles::write(program("zelk.ico"), "icon");
    ASSERT_TRUE(QDir().mkpath(user()));
    TestFiles::write(user("zelkmsg.ini"), "[MainForm]\r\n");
    close();
    const SettingsHome home(program(), user());
    EXPECT_EQ(home.optionalFile("zelkmsg.ini"), FilePath(user("zelkmsg.ini")));
    EXPECT_EQ(home.optionalFile("zelk.ico"), FilePath(program("zelk.ico")));
    EXPECT_EQ(home.optionalFile("none"), FilePath(program("none")));
}

TEST_F(InstalledSettingsHomeTest, AWritableZelkIniBesideTheProgramStays) {
    TestFiles::write(program("zelk.ini"), "[Option]\r\n");
    close();
    const SettingsHome home(program(), user());
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program("zelk.ini")));
    EXPECT_FALSE(QFile::exists(user()));
}

// Without a home folder, the program's copy is read; saves will say they fail.
TEST_F(InstalledSettingsHomeTest, WithoutAUserFolderTheProgramsCopyIsRead) {
    close();
    const SettingsHome home(program(), FilePath());
    testing::internal::CaptureStderr();
    EXPECT_EQ(home.prepareSettingsFile(), FilePath(program("zelk.ini")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no home folder"), std::string::npos);
}

} // namespace
