// Whole-file reads and atomic replacements on the real file system.
#include "platform/LocalFileStore.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::FileStore;
using platform::LocalFileStore;

// Each test gets its own temporary directory, which QTemporaryDir deletes with its contents when
// the fixture is destroyed, and a fresh store.
class LocalFileStoreTest : public testing::Test {
protected:
    // Names with a slash, such as "real/zelk.ini", give a path nested under the temporary
    // directory.
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    LocalFileStore m_store;
};

TEST_F(LocalFileStoreTest, ReadsAWholeFile) {
    TestFiles::write(path("a.ini"), "[A]\r\nx=1\r\n");
    const FileStore::ReadResult result = m_store.read(path("a.ini"), 100);
    EXPECT_EQ(result.status, FileStore::ReadStatus::Read);
    // The bytes are compared exactly, so a read keeps the CRLF line endings as written.
    EXPECT_EQ(result.bytes, QByteArray("[A]\r\nx=1\r\n"));
}

// The size limit is inclusive: the 101-byte file fails at a limit of 100 and reads at 101. A
// directory in place of the file counts as Failed, not Missing.
TEST_F(LocalFileStoreTest, TellsMissingFromUnreadable) {
    EXPECT_EQ(m_store.read(path("none.ini"), 100).status, FileStore::ReadStatus::Missing);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder.ini"));
    EXPECT_EQ(m_store.read(path("folder.ini"), 100).status, FileStore::ReadStatus::Failed);
    TestFiles::write(path("big.ini"), QByteArray(101, 'x'));
    const FileStore::ReadResult big = m_store.read(path("big.ini"), 100);
    EXPECT_EQ(big.status, FileStore::ReadStatus::Failed);
    EXPECT_FALSE(big.reason.isEmpty());
    EXPECT_EQ(m_store.read(path("big.ini"), 101).status, FileStore::ReadStatus::Read);
}

TEST_F(LocalFileStoreTest, DevicesAndPipesAreTurnedAwayAtOnce) {
    // Nobody ever opens the FIFO for writing, so a store that opened and read it in the usual way
    // would block.
    ASSERT_EQ(mkfifo(QFile::encodeName(path("fifo.ini")).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(m_store.read(path("fifo.ini"), 100).status, FileStore::ReadStatus::Failed);
    EXPECT_EQ(m_store.read("/dev/zero", 100).status, FileStore::ReadStatus::Failed);
    // A read that waited for a writer would never come back at all.
    EXPECT_LT(timer.elapsed(), 5000);
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so 0640 must survive the replacement unchanged.
TEST_F(LocalFileStoreTest, ReplacesTheContentAndKeepsTheMode) {
    const QString file = TestFiles::write(path("a.ini"), "old");
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0640), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(file, "new", reason)) << reason.toStdString();
    EXPECT_EQ(TestFiles::readAll(file), QByteArray("new"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // One file left means whatever the replacement wrote beside the target has been renamed over
    // it or removed.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}

TEST_F(LocalFileStoreTest, KeepsTheOwnerWhenRootSaves) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const QString file = TestFiles::write(path("a.ini"), "old");
    // The owner and group are set to ids other than root's, so a replacement that created a new
    // file as root would show up as a changed owner.
    ASSERT_EQ(chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(file, "new", reason));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(LocalFileStoreTest, WritesThroughASymbolicLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    const QString target = TestFiles::write(path("real/zelk.ini"), "old");
    // A relative link, and a link to that link.
    ASSERT_TRUE(QFile::link("real/zelk.ini", path("link1.ini")));
    // link2.ini points to link1.ini, which points to real/zelk.ini; both targets are relative to
    // the links' own directory.
    ASSERT_EQ(symlink("link1.ini", QFile::encodeName(path("link2.ini")).constData()), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(path("link2.ini"), "new", reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(path("link1.ini")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("link2.ini")).isSymLink());
    // Both links must still be links afterwards, with only the final target's content changed.
    EXPECT_EQ(TestFiles::readAll(target), QByteArray("new"));
}

TEST_F(LocalFileStoreTest, ALinkToNothingYetCreatesItsTarget) {
    // A dangling link: replacing through it creates later.ini and leaves the link in place.
    ASSERT_TRUE(QFile::link(path("later.ini"), path("link.ini")));
    QString reason;
    ASSERT_TRUE(m_store.replace(path("link.ini"), "new", reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(path("link.ini")).isSymLink());
    EXPECT_EQ(TestFiles::readAll(path("later.ini")), QByteArray("new"));
}

TEST_F(LocalFileStoreTest, ALinkLoopFailsWithAReason) {
    ASSERT_TRUE(QFile::link(path("b.ini"), path("a.ini")));
    ASSERT_TRUE(QFile::link(path("a.ini"), path("b.ini")));
    QString reason;
    EXPECT_FALSE(m_store.replace(path("a.ini"), "new", reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(LocalFileStoreTest, AFailedWriteLeavesTheOldFile) {
    const QByteArray old = QByteArray("[A]\r\n") + QByteArray(2000, 'x');
    const QString file = TestFiles::write(path("a.ini"), old);
    QString reason;
    {
        // The limit lives only inside this block, so the checks that follow run without it; the
        // 3000-byte write is expected to fail under it.
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(m_store.replace(file, QByteArray(3000, 'y'), reason));
    }
    EXPECT_FALSE(reason.isEmpty());
    // The old 2005 bytes must still be there byte for byte.
    EXPECT_EQ(TestFiles::readAll(file), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}

TEST_F(LocalFileStoreTest, AFolderThatCannotExistFails) {
    // The parent is a regular file: even root cannot create anything in it.
    TestFiles::write(path("plain"), "not a folder");
    QString reason;
    EXPECT_FALSE(m_store.replace(path("plain/zelk.ini"), "new", reason));
    EXPECT_FALSE(reason.isEmpty());
    // The failed attempt must leave the blocking file's content untouched.
    EXPECT_EQ(TestFiles::readAll(path("plain")), QByteArray("not a folder"));
}

} // namespace
