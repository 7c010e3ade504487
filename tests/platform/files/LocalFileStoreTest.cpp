// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-file reads and atomic replacements on the real file system.
#include "platform/files/LocalFileStore.h"
#include "FileSizeLimit.h"
#include "QtGTestPrinters.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using platform::FileStore;
using platform::LocalFileStore;

// Each test gets a fresh temporary folder and one store. The checks that count the folder's
// entries therefore see only what that test made.
class LocalFileStoreTest : public testing::Test {
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    LocalFileStore m_store;
};

TEST_F(LocalFileStoreTest, ReadsAWholeFile) {
    TestFiles::write(path(u"a.ini"_s), "[A]\r\nx=1\r\n");
    // The limit of 100 is the largest size the read takes. The ten bytes here come back as they
    // are, CRLF line ends included.
    const FileStore::ReadResult result = m_store.read(path(u"a.ini"_s), 100);
    EXPECT_EQ(result.status, FileStore::ReadStatus::Read);
    EXPECT_EQ(result.bytes, QByteArray("[A]\r\nx=1\r\n"));
}

TEST_F(LocalFileStoreTest, TellsMissingFromUnreadable) {
    EXPECT_EQ(m_store.read(path(u"none.ini"_s), 100).status, FileStore::ReadStatus::Missing);
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"folder.ini"_s));
    // A folder stands where the file should be, so something is there: the read reports Failed,
    // not Missing.
    EXPECT_EQ(m_store.read(path(u"folder.ini"_s), 100).status, FileStore::ReadStatus::Failed);
    // 101 bytes against a limit of 100 fails with a reason, while a limit of 101 reads the same
    // file. A file exactly at the limit is accepted.
    TestFiles::write(path(u"big.ini"_s), QByteArray(101, 'x'));
    const FileStore::ReadResult big = m_store.read(path(u"big.ini"_s), 100);
    EXPECT_EQ(big.status, FileStore::ReadStatus::Failed);
    EXPECT_FALSE(big.reason.isEmpty());
    EXPECT_EQ(m_store.read(path(u"big.ini"_s), 101).status, FileStore::ReadStatus::Read);
}

TEST_F(LocalFileStoreTest, DevicesAndPipesAreTurnedAwayAtOnce) {
    ASSERT_EQ(mkfifo(QFile::encodeName(path(u"fifo.ini"_s)).constData(), 0600), 0);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(m_store.read(path(u"fifo.ini"_s), 100).status, FileStore::ReadStatus::Failed);
    // An endless device is refused outright rather than read up to the limit.
    EXPECT_EQ(m_store.read("/dev/zero", 100).status, FileStore::ReadStatus::Failed);
    // A read that waited for a writer would never come back at all.
    EXPECT_LT(timer.elapsed(), 5000);
}

TEST_F(LocalFileStoreTest, ReplacesTheContentAndKeepsTheMode) {
    const QString file = TestFiles::write(path(u"a.ini"_s), "old");
    // The mask 07777 below also takes in the setuid, setgid and sticky bits. The replaced file
    // must come back with exactly 0640.
    ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0640), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(file, "new", reason)) << reason.toStdString();
    EXPECT_EQ(TestFiles::readAll(file), QByteArray("new"));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // A single entry shows the temporary the new content went into was renamed over the file, not
    // left beside it.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}

TEST_F(LocalFileStoreTest, KeepsTheOwnerWhenRootSaves) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file away";
    const QString file = TestFiles::write(path(u"a.ini"_s), "old");
    // The file is given to another user and group. Whatever the replace writes must end up with
    // them again.
    ASSERT_EQ(chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(file, "new", reason));
    struct stat status {};
    ASSERT_EQ(stat(QFile::encodeName(file).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(LocalFileStoreTest, WritesThroughASymbolicLink) {
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(u"real"_s));
    const QString target = TestFiles::write(path(u"real/zelk.ini"_s), "old");
    // A relative link, and a link to that link.
    ASSERT_TRUE(QFile::link(u"real/zelk.ini"_s, path(u"link1.ini"_s)));
    // The target "link1.ini" is relative to the link's own folder. The chain is then resolved from
    // there, link by link.
    ASSERT_EQ(symlink("link1.ini", QFile::encodeName(path(u"link2.ini"_s)).constData()), 0);
    QString reason;
    ASSERT_TRUE(m_store.replace(path(u"link2.ini"_s), "new", reason)) << reason.toStdString();
    // Both links stay links, and the content lands in the file at the end of the chain.
    EXPECT_TRUE(QFileInfo(path(u"link1.ini"_s)).isSymLink());
    EXPECT_TRUE(QFileInfo(path(u"link2.ini"_s)).isSymLink());
    EXPECT_EQ(TestFiles::readAll(target), QByteArray("new"));
}

TEST_F(LocalFileStoreTest, ALinkToNothingYetCreatesItsTarget) {
    // The link's target does not exist yet. The replace makes that file and keeps the link
    // pointing at it.
    ASSERT_TRUE(QFile::link(path(u"later.ini"_s), path(u"link.ini"_s)));
    QString reason;
    ASSERT_TRUE(m_store.replace(path(u"link.ini"_s), "new", reason)) << reason.toStdString();
    EXPECT_TRUE(QFileInfo(path(u"link.ini"_s)).isSymLink());
    EXPECT_EQ(TestFiles::readAll(path(u"later.ini"_s)), QByteArray("new"));
}

TEST_F(LocalFileStoreTest, ALinkLoopFailsWithAReason) {
    // Two links pointing at each other, so following them never reaches a file.
    ASSERT_TRUE(QFile::link(path(u"b.ini"_s), path(u"a.ini"_s)));
    ASSERT_TRUE(QFile::link(path(u"a.ini"_s), path(u"b.ini"_s)));
    QString reason;
    EXPECT_FALSE(m_store.replace(path(u"a.ini"_s), "new", reason));
    EXPECT_FALSE(reason.isEmpty());
}

TEST_F(LocalFileStoreTest, AFailedWriteLeavesTheOldFile) {
    // The old content, 2005 bytes, is written before the limit is set, and must come back whole
    // afterwards.
    const QByteArray old = QByteArray("[A]\r\n") + QByteArray(2000, 'x');
    const QString file = TestFiles::write(path(u"a.ini"_s), old);
    QString reason;
    {
        // The block ends the limit before the checks below read the file and list the folder.
        const FileSizeLimit limit(1000);
        EXPECT_FALSE(m_store.replace(file, QByteArray(3000, 'y'), reason));
    }
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(TestFiles::readAll(file), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 1) << "no temporary left";
}

// The file's own write bits hold for every user: root too may write any
// file, but one its owner made read-only is meant to stay as it is.
TEST_F(LocalFileStoreTest, AFileWithoutWriteBitsIsNeverWritten) {
    const QString own = TestFiles::write(path(u"own.ini"_s), "old");
    const QString others = TestFiles::write(path(u"others.ini"_s), "old");
    // Under root, the second file gets another owner, so a read-only file of another user is tried
    // as well. Otherwise both belong to the test's user.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
    }
    for (const QString &file : {own, others}) {
        ASSERT_EQ(chmod(QFile::encodeName(file).constData(), 0444), 0);
        QString reason;
        EXPECT_FALSE(m_store.replace(file, "new", reason)) << file.toStdString();
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(TestFiles::readAll(file), QByteArray("old"));
    }
    // Two entries: the two read-only files, and nothing written beside them.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files).size(), 2) << "no temporary left";
}

// A save killed before its rename left its temporary file; the next save
// removes it, and only what it can tell is such a file of its own.
TEST_F(LocalFileStoreTest, ASaveRemovesTheTemporaryFilesOfAnEarlierOneAndNothingElse) {
    const QString file = TestFiles::write(path(u"zelk.ini"_s), "old");
    // The stem, a dot, then six letters or digits is the shape the save removes. Both of these
    // have it.
    TestFiles::write(path(u"zelk.ini.aB3xZ9"_s), "killed save");
    TestFiles::write(path(u"zelk.ini.Q0q0Q0"_s), "killed save");
    // Each kept name misses that shape in one way: five or seven characters, a dash or a tilde,
    // another stem, or a word after the dot. aB3xZ8 and folder have the shape or a plain name but
    // are a link and a folder.
    const QStringList kept{u"zelk.ini.aB3xZ"_s,   u"zelk.ini.aB3xZ9a"_s, u"zelk.ini.aB-xZ9"_s,
                           u"zelk.ini.aB3xZ9~"_s, u"zelkXini.aB3xZ9"_s,  u"other.ini.aB3xZ9"_s,
                           u"zelk.ini.bak"_s,     u"zelk.ini.aB3xZ8"_s,  u"zelk.ini.folder"_s};
    // The first seven become plain files; the last two are made below as a link and a folder.
    for (const QString &name : kept.mid(0, 7))
        TestFiles::write(path(name), "not ours");
    // A link, even to a file of the same user, and a folder are no temporary
    // files of a save.
    ASSERT_TRUE(QFile::link(path(u"zelk.ini.bak"_s), path(u"zelk.ini.aB3xZ8"_s)));
    // A file of the removable shape inside a subfolder must survive, so the cleanup looks only at
    // the file's own folder.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(u"zelk.ini.folder/zelk.ini.aB3xZ9"_s));
    QStringList keptWithOthers = kept;
    if (geteuid() == 0) {
        // "nobody" is six letters and fits the shape. Only its other owner keeps it from being
        // removed.
        const QString others = TestFiles::write(path(u"zelk.ini.nobody"_s), "another user's");
        ASSERT_EQ(chown(QFile::encodeName(others).constData(), 65534, 65534), 0);
        keptWithOthers << u"zelk.ini.nobody"_s;
    }
    QString reason;
    ASSERT_TRUE(m_store.replace(file, "new", reason)) << reason.toStdString();
    QStringList expected = keptWithOthers + QStringList{u"zelk.ini"_s};
    expected.sort();
    QStringList found =
        QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    found.sort();
    EXPECT_EQ(found, expected);
    EXPECT_TRUE(QFileInfo::exists(path(u"zelk.ini.folder/zelk.ini.aB3xZ9"_s)));
}

TEST_F(LocalFileStoreTest, AFolderThatCannotExistFails) {
    // The parent is a regular file: even root cannot create anything in it.
    TestFiles::write(path(u"plain"_s), "not a folder");
    QString reason;
    EXPECT_FALSE(m_store.replace(path(u"plain/zelk.ini"_s), "new", reason));
    EXPECT_FALSE(reason.isEmpty());
    // The plain file that blocked the folder is left as it was.
    EXPECT_EQ(TestFiles::readAll(path(u"plain"_s)), QByteArray("not a folder"));
}

} // namespace
