// SPDX-License-Identifier: GPL-3.0-or-later
// A save of zelk.ini killed at any moment: the file holds the old version or
// the new one, never a mix, a cut-off or an empty file.
#include "ChildProcess.h"
#include "LargeProfile.h"
#include "ProfileCharset.h"
#include "SavedVersions.h"
#include "TestFiles.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int killCount = 200;
constexpr int maxDelayMicroseconds = 20000;
constexpr int savesPerLongestDelay = 3;
// Only a bound on the whole run, should this machine be very slow; the kills
// normally take a few seconds.
constexpr qint64 timeBudgetMs = 20000;
constexpr int startTimeoutMs = 10000;

void save(const QString &file, const SavedVersions::Version &version) {
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(file);
    settings.SetOptions2File(version.options, version.placement);
}

class InterruptedSaveTest : public testing::Test {
protected:
    InterruptedSaveTest() : m_file(m_dir.filePath(u"zelk.ini"_s)) {}

    // The file after the first save of each version, starting from the large
    // profile: the only two contents a kill may leave.
    void prepareVersions() {
        TestFiles::write(m_file, LargeProfile::generate());
        QElapsedTimer clock;
        clock.start();
        save(m_file, SavedVersions::b());
        m_versionB = TestFiles::readAll(m_file);
        save(m_file, SavedVersions::a());
        m_versionA = TestFiles::readAll(m_file);
        save(m_file, SavedVersions::b());
        ASSERT_EQ(TestFiles::readAll(m_file), m_versionB) << "a save must give the same bytes";
        save(m_file, SavedVersions::a());
        ASSERT_EQ(TestFiles::readAll(m_file), m_versionA) << "a save must give the same bytes";
        m_saveMicroseconds = static_cast<int>(clock.nsecsElapsed() / 1000 / 4);
        ASSERT_GT(m_versionA.size(), 150000);
    }

    // What a kill may leave besides zelk.ini. The replacement is written to an
    // unnamed file (O_TMPFILE), given a temporary name ("zelk.ini." and six
    // letters or digits) once it is complete and synced, and renamed over
    // zelk.ini right after; a kill between the last two steps, a window of
    // microseconds, leaves that name behind, holding the whole new version.
    // Where the file system cannot make unnamed files the name is there from
    // the start of the write, and a kill during the write leaves a partial
    // file under it; zelk.ini itself stays whole either way. Zelk does not
    // delete such files: telling them from a user's own "zelk.ini.backup"
    // would be guesswork, and a kill needs to hit a save to leave one.
    void expectOnlyTemporaryCopies(int &count) const {
        const QRegularExpression temporaryName(u"^zelk\\.ini\\.[A-Za-z0-9]{6}$"_s);
        const bool completeOnly = canMakeUnnamedFiles();
        const QStringList entries =
            QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        count = 0;
        for (const QString &entry : entries) {
            if (entry == u"zelk.ini"_s)
                continue;
            ++count;
            EXPECT_TRUE(temporaryName.match(entry).hasMatch()) << entry.toStdString();
            const QByteArray content = TestFiles::readAll(m_dir.filePath(entry));
            if (completeOnly) {
                EXPECT_TRUE(content == m_versionA || content == m_versionB)
                    << entry.toStdString() << ": " << content.size() << " bytes";
            }
        }
    }

    bool canMakeUnnamedFiles() const {
        const int fd = ::open(QFile::encodeName(m_dir.path()).constData(),
                              O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }

    QTemporaryDir m_dir;
    ProfileCharset m_charset{"UTF-8"};
    QString m_file;
    QByteArray m_versionA;
    QByteArray m_versionB;
    int m_saveMicroseconds = 0; // how long one save takes here
};

TEST_F(InterruptedSaveTest, EveryKillLeavesTheOldOrTheNewFile) {
    prepareVersions();
    std::mt19937 random(20240613);
    // A build with sanitizers saves many times slower; the kills must still
    // land in the middle of the loop, not all in its first save.
    std::uniform_int_distribution<int> delay(
        0, std::max(maxDelayMicroseconds, savesPerLongestDelay * m_saveMicroseconds));
    bool fileIsA = true;
    int rounds = 0;
    int completedSaves = 0;
    int newerThanAnnounced = 0;
    QElapsedTimer clock;
    clock.start();
    for (; rounds < killCount && clock.elapsed() < timeBudgetMs; ++rounds) {
        // The saver starts with the version the file does not hold, so that
        // after n saves it holds the version it started with when n is even.
        ChildProcess saver(QStringLiteral(ZELK_SAVE_LOOP), {m_file, fileIsA ? u"b"_s : u"a"_s});
        ASSERT_TRUE(saver.waitForOutput("started\n", startTimeoutMs)) << saver.output().data();
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        saver.kill();

        const int saves = static_cast<int>(saver.output().count("saved\n"));
        completedSaves += saves;
        const QByteArray content = TestFiles::readAll(m_file);
        const bool isA = content == m_versionA;
        ASSERT_TRUE(isA || content == m_versionB)
            << "round " << rounds << ": " << content.size() << " bytes after " << saves << " saves";
        // Counted to show where the kills land: a save that was under way may
        // have replaced the file just before the kill, before it could say so.
        const bool announcedIsA = (saves % 2 == 0) == fileIsA;
        if (isA != announcedIsA)
            ++newerThanAnnounced;
        fileIsA = isA;
    }
    ASSERT_GT(rounds, 0);
    // Without completed saves the kills never met the saving loop.
    EXPECT_GT(completedSaves, 0);
    int leftovers = 0;
    expectOnlyTemporaryCopies(leftovers);
    std::printf("%d kills in %lld ms, a save taking %d us: %d saves completed, %d kills between "
                "the replacement and its announcement, %d temporary copies left\n",
                rounds, static_cast<long long>(clock.elapsed()), m_saveMicroseconds, completedSaves,
                newerThanAnnounced, leftovers);
}

} // namespace
