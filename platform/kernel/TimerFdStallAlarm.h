// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/kernel/StallAlarm.h"

#include <QObject>
#include <QTimer>

class QSocketNotifier;

namespace platform {

// A StallAlarm on a timerfd that the making thread's event loop watches:
// arming and disarming are one system call each, from whichever thread, and
// wake nobody. Should the kernel refuse a timerfd, a timer on the making
// thread stands in, started and stopped by calls queued to that thread: it
// costs a wake-up each, and still rings.
class TimerFdStallAlarm : public QObject, public StallAlarm {
    Q_OBJECT
public:
    explicit TimerFdStallAlarm(QObject *parent = nullptr);
    ~TimerFdStallAlarm() override;

    void onRing(Ring ring) override;
    void arm(std::chrono::milliseconds first, std::chrono::milliseconds period) override;
    void disarm() override;

    // Whether it has its timerfd (false: the stand-in timer).
    bool usesTimerFd() const { return m_fd >= 0; }

private:
    void expired();
    void standInRang();

    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer m_standIn;
    std::chrono::milliseconds m_standInPeriod{0};
    Ring m_ring;
};

} // namespace platform
