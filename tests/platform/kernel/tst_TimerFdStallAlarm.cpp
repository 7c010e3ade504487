// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/TimerFdStallAlarm.h"

#include <QTest>
#include <QThread>

#include <thread>

using platform::TimerFdStallAlarm;
using namespace std::chrono_literals;

class tst_TimerFdStallAlarm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Armed from the worker's thread, it rings on the thread that made it,
    // after its time and then once a period, until disarmed.
    void ringsOnTheMakingThreadUntilDisarmed() {
        TimerFdStallAlarm alarm;
        QVERIFY(alarm.usesTimerFd());
        int rings = 0;
        bool onThisThread = true;
        alarm.onRing([&] {
            ++rings;
            onThisThread = onThisThread && QThread::currentThread() == thread();
        });
        std::thread([&alarm] { alarm.arm(30ms, 30ms); }).join();
        QTRY_VERIFY(rings >= 3);
        QVERIFY(onThisThread);
        std::thread([&alarm] { alarm.disarm(); }).join();
        QCoreApplication::processEvents();
        const int afterDisarm = rings;
        QTest::qWait(150);
        QCOMPARE(rings, afterDisarm);
    }

    // Work that ends in time: no ring, also for an expiry that came just
    // before the disarm and was not read yet.
    void disarmedInTimeNeverRings_data() {
        QTest::addColumn<int>("expiredBeforeDisarmMs");
        QTest::newRow("disarmed before its time") << 0;
        QTest::newRow("expired, disarmed before it was read") << 60;
    }
    void disarmedInTimeNeverRings() {
        QFETCH(int, expiredBeforeDisarmMs);
        TimerFdStallAlarm alarm;
        int rings = 0;
        alarm.onRing([&rings] { ++rings; });
        alarm.arm(expiredBeforeDisarmMs ? 10ms : 100ms, 1000ms);
        QThread::msleep(static_cast<unsigned long>(expiredBeforeDisarmMs));
        alarm.disarm();
        QTest::qWait(200);
        QCOMPARE(rings, 0);
    }

    // Armed anew, it counts from then: a reading that starts where another
    // ended gets its whole time.
    void armingAgainStartsItsTimeAfresh() {
        TimerFdStallAlarm alarm;
        int rings = 0;
        alarm.onRing([&rings] { ++rings; });
        for (int round = 0; round < 5; ++round) {
            alarm.arm(80ms, 80ms);
            QTest::qWait(40);
        }
        QCOMPARE(rings, 0);
        QTRY_COMPARE(rings, 1);
        alarm.disarm();
    }
};

QTEST_GUILESS_MAIN(tst_TimerFdStallAlarm)
#include "tst_TimerFdStallAlarm.moc"
