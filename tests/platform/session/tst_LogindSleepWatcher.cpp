// SPDX-License-Identifier: GPL-3.0-or-later
// Runs under tests/support/with-fake-logind only: the watcher listens on the
// private system bus, where the fake logind tells of sleeps and resumes.
#include "platform/session/LogindSleepWatcher.h"

#include "FakeLogind.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using platform::LogindSleepWatcher;
using platform::ResumeSignal;

class tst_LogindSleepWatcher : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        m_logind = std::make_unique<FakeLogind>(); // aborts unless the system bus is the fake one
    }

    // A suspend is told twice: true as the machine goes to sleep, false as
    // it wakes. Only the waking counts.
    void onlyAResumeIsTold() {
        LogindSleepWatcher watcher;
        QSignalSpy subscribed(&watcher, &LogindSleepWatcher::subscribed);
        QSignalSpy resumed(&watcher, &ResumeSignal::resumed);
        watcher.start();
        QVERIFY(subscribed.wait(10000));
        m_logind->emitPrepareForSleep(true);
        m_logind->emitPrepareForSleep(false);
        QTRY_COMPARE(resumed.size(), 1);
        QTest::qWait(200);
        QCOMPARE(resumed.size(), 1);
        QCOMPARE(resumed.first().first().toString(),
                 QStringLiteral("systemd-logind (PrepareForSleep)"));
    }

private:
    std::unique_ptr<FakeLogind> m_logind;
};

QTEST_GUILESS_MAIN(tst_LogindSleepWatcher)
#include "tst_LogindSleepWatcher.moc"
