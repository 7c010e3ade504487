// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ResumeSignal.h"

class QDBusMessage;

namespace platform {

// Listens to systemd-logind's PrepareForSleep signal on the system bus and
// tells of every resume (the signal with false). Nothing waits for the bus:
// the connection is made through BusConnector, and without a system bus, or
// with one that does not answer, nothing is told; the boot-time clock is the
// other way to notice a sleep.
class LogindSleepWatcher : public ResumeSignal {
    Q_OBJECT
public:
    static constexpr int defaultTimeoutMs = 5000;

    explicit LogindSleepWatcher(QObject *parent = nullptr);

    // Starts listening. Returns at once; the subscription is in place once
    // the bus has answered (subscribed).
    void start(int timeoutMs = defaultTimeoutMs);

signals:
    // The signal is subscribed to, on the bus connection that was made.
    void subscribed();

private slots:
    void prepareForSleep(bool start, const QDBusMessage &message);
};

} // namespace platform
