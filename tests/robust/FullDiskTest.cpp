// SPDX-License-Identifier: GPL-3.0-or-later
// A disk that is really full, on a small tmpfs that with-small-tmpfs.sh
// mounts: a save fails, says so on standard error and leaves zelk.ini and the
// folder as they were; reading goes on; once there is room again, saving does.
#include "LargeProfile.h"
#include "ProfileCharset.h"
#include "SavedVersions.h"
#include "TestFiles.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

class FullDiskTest : public testing::Test {
protected:
    void SetUp() override {
        const char *mountpoint = std::getenv("ZELK_SMALL_TMPFS");
        ASSERT_NE(mountpoint, nullptr) << "run through with-small-tmpfs.sh";
        m_folder = QDir(QString::fromLocal8Bit(mountpoint));
        m_settings.setIniFileName(m_folder.filePath(u"zelk.ini"_s));
    }
    void TearDown() override {
        for (const QString &entry : m_folder.entryList(QDir::Files | QDir::Hidden))
            m_folder.remove(entry);
    }

    // Takes every byte the file system has left.
    void fillTheDisk() {
        QFile filler(m_folder.filePath(u"filler"_s));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        // What no whole block took, a byte at a time.
        while (filler.write("x", 1) == 1) {
        }
    }

    QDir m_folder;
    ProfileCharset m_charset{"UTF-8"};
    platform::LocalFileStore m_files;
    SettingsFile m_settings{m_files};
};

TEST_F(FullDiskTest, ASaveFailsVisiblyAndKeepsTheFile) {
    // About a third of the disk, so that the file and its replacement fit
    // only while the disk has room.
    const QByteArray original = LargeProfile::generate().left(80 * 1024) + "\r\n[Option]\r\n";
    TestFiles::write(m_settings.iniFileName(), original);
    fillTheDisk();

    const SavedVersions::Version version = SavedVersions::b();
    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(version.options, version.placement);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("could not save " + m_settings.iniFileName().toStdString()),
              std::string::npos)
        << report;
    EXPECT_EQ(TestFiles::readAll(m_settings.iniFileName()), original);
    EXPECT_EQ(m_folder.entryList(QDir::Files | QDir::Hidden),
              QStringList({u"filler"_s, u"zelk.ini"_s}));

    // Reading needs no room.
    Options options;
    WindowPlacement placement;
    m_settings.setFile2Options(options, placement);
    EXPECT_EQ(options.IntervalSec, 3);

    ASSERT_TRUE(m_folder.remove(u"filler"_s));
    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(version.options, version.placement);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    m_settings.setFile2Options(options, placement);
    EXPECT_EQ(options.IntervalSec, 2.5);
    EXPECT_EQ(placement.left, -120);
}

TEST_F(FullDiskTest, TheFirstSaveOnAFullDiskLeavesNoFile) {
    fillTheDisk();
    testing::internal::CaptureStderr();
    m_settings.SetOptions2File(Options(), WindowPlacement());
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(m_folder.entryList(QDir::Files | QDir::Hidden), QStringList({u"filler"_s}));
}

} // namespace
