// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps a second Zelk from starting where no session bus can
// tell of the first. flock locks belong to an open file, so two locks in one
// process stand for two processes.
#include "platform/files/InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::FilePath;
using platform::InstanceLock;

namespace {

class InstanceLockTest : public testing::Test {
protected:
    FilePath lockFile() const { return FilePath(m_dir.filePath(u"zelk.lock"_s)); }

    QTemporaryDir m_dir;
    QString m_reason;
};

TEST_F(InstanceLockTest, TheSecondIsRefusedUntilTheFirstGoes) {
    auto first = std::make_unique<InstanceLock>();
    ASSERT_EQ(first->acquire(lockFile(), m_reason), InstanceLock::Result::Held);
    InstanceLock second;
    EXPECT_EQ(second.acquire(lockFile(), m_reason), InstanceLock::Result::HeldByOther);
    first.reset();
    EXPECT_EQ(second.acquire(lockFile(), m_reason), InstanceLock::Result::Held);
}

TEST_F(InstanceLockTest, TheFileIsTheUsersAlone) {
    InstanceLock lock;
    ASSERT_EQ(lock.acquire(lockFile(), m_reason), InstanceLock::Result::Held);
    struct stat status {};
    ASSERT_EQ(::stat(lockFile().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0077, 0u);
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeSaysWhy) {
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(FilePath(m_dir.filePath(u"missing/zelk.lock"_s)), m_reason),
              InstanceLock::Result::Failed);
    EXPECT_FALSE(m_reason.isEmpty());
}

// A link in the lock's place must not lead the lock elsewhere.
TEST_F(InstanceLockTest, ALinkInItsPlaceIsNotFollowed) {
    const QString target = m_dir.filePath(u"elsewhere"_s);
    ASSERT_TRUE(QFile::link(target, m_dir.filePath(u"zelk.lock"_s)));
    InstanceLock lock;
    EXPECT_EQ(lock.acquire(lockFile(), m_reason), InstanceLock::Result::Failed);
    EXPECT_FALSE(QFile::exists(target));
}

} // namespace
