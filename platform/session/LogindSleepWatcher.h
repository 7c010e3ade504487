// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ResumeSignal.h"

#include <QString>

class QDBusConnection;
class QDBusMessage;

namespace platform {

// Listens to systemd-logind's PrepareForSleep signal on the system bus and
// tells of every resume (the signal with false) that comes from the current
// owner of logind's name; the same signal from anyone else is not taken, as
// any program on the system bus may send one. Nothing waits for the bus:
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

Q_SIGNALS:
    // The signal is subscribed to, on the bus connection that was made, and
    // the bus has said who owns logind's name.
    void subscribed();

private Q_SLOTS:
    void nameOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner,
                          const QDBusMessage &message);
    void prepareForSleep(bool start, const QDBusMessage &message);

private:
    void subscribe(QDBusConnection bus, int timeoutMs);

    // The unique name that owns org.freedesktop.login1; empty while nobody
    // does, or before the bus said.
    QString m_logindOwner;
    // The bus has told the owner, by its answer or by a change of owner,
    // which is newer than an answer still on its way.
    bool m_ownerKnown = false;
    // A resume from someone else is logged once: anyone may send many.
    bool m_strangerLogged = false;
};

} // namespace platform
