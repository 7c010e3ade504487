// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/kernel/TimerFdStallAlarm.h"

#include "platform/log/PlatformLog.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/timerfd.h>
#include <unistd.h>

namespace platform {

namespace {

// Splits the milliseconds into whole seconds and the rest in nanoseconds: 1500 ms gives 1 s and
// 500,000,000 ns.
timespec timespecOf(std::chrono::milliseconds duration) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::nanoseconds(duration - seconds).count())};
}

} // namespace

TimerFdStallAlarm::TimerFdStallAlarm(QObject *parent) : QObject(parent) {
    // CLOCK_MONOTONIC is not moved by changes to the wall clock; non-blocking lets expired()
    // return at once when nothing is pending.
    m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TimerFdStallAlarm::expired);
        return;
    }
    qCWarning(platformLog, "zelk: no timerfd to watch the readings (%s); a timer stands in",
              std::strerror(errno));
    // With no timerfd, m_standIn and standInRang carry the rings instead.
    connect(&m_standIn, &QTimer::timeout, this, &TimerFdStallAlarm::standInRang);
}

TimerFdStallAlarm::~TimerFdStallAlarm() {
    if (m_fd >= 0) {
        // The notifier goes before the descriptor it watches is closed.
        delete m_notifier;
        ::close(m_fd);
    }
}

void TimerFdStallAlarm::onRing(Ring ring) {
    m_ring = std::move(ring);
}

// At least a nanosecond: a zero it_value would disarm instead.
void TimerFdStallAlarm::arm(std::chrono::milliseconds first, std::chrono::milliseconds period) {
    if (m_fd >= 0) {
        // itimerspec is interval then first expiry: `period` repeats, `first` starts.
        itimerspec setting{timespecOf(period), timespecOf(first)};
        // A zero first delay becomes 1 ns so that arming with no delay rings at once.
        if (setting.it_value.tv_sec == 0 && setting.it_value.tv_nsec == 0) {
            setting.it_value.tv_nsec = 1;
        }
        ::timerfd_settime(m_fd, 0, &setting, nullptr);
        return;
    }
    // The QTimer belongs to the making thread, so arm() from another thread queues the start
    // there.
    QMetaObject::invokeMethod(
        this,
        [this, first, period] {
            m_standInPeriod = period;
            m_standIn.start(first);
        },
        Qt::QueuedConnection);
}

void TimerFdStallAlarm::disarm() {
    if (m_fd >= 0) {
        // An all-zero setting disarms the timerfd.
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this] { m_standIn.stop(); }, Qt::QueuedConnection);
}

// A timerfd disarmed between its expiry and this read has nothing to read
// any more: the work ended in time after all.
void TimerFdStallAlarm::expired() {
    std::uint64_t expirations = 0;
    // A short or failed read means no expiry is pending.
    if (::read(m_fd, &expirations, sizeof expirations) != sizeof expirations) {
        return;
    }
    if (m_ring) {
        m_ring();
    }
}

void TimerFdStallAlarm::standInRang() {
    // Restarting with the period turns the first delay into the repeat: first 2000 ms and period
    // 500 ms ring at 2 s, 2.5 s, 3 s.
    m_standIn.start(m_standInPeriod);
    if (m_ring) {
        m_ring();
    }
}

} // namespace platform
