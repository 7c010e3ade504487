// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/ReservationControl.h"

#include <QDBusConnection>
#include <QString>

namespace platform {

// The other side of ReservationControl: what zelk --arm, --disarm and
// --status ask of the Zelk that runs in the session. Each call waits for at
// most timeoutMs; it belongs to a process without windows.
class ReservationClient {
public:
    struct Result {
        enum class Kind {
            Done,
            NotRunning, // no Zelk owns the name
            NoAnswer,   // no answer came in time: the call may still take effect
            Refused,    // it answered with an error of its own, told in detail
            Failed,     // it answered with another error, or not as expected
        };
        Kind kind = Kind::Failed;
        ReservationControl::State state; // for status()
        QString detail;                  // why, for NoAnswer, Refused and Failed
    };

    ReservationClient(const QDBusConnection &bus, const QString &serviceName, int timeoutMs = 5000);

    Result arm() const;
    Result disarm() const;
    Result status() const;

private:
    Result call(const QString &method) const;

    QDBusConnection m_bus;
    QString m_service;
    int m_timeoutMs;
};

} // namespace platform
