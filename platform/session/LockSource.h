// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QString>

namespace platform {

// What one place that keeps applications' requests to keep the machine on
// (systemd-logind's inhibitor locks, a desktop's own inhibitions) says.
struct LockReport {
    enum class State {
        Free,   // asked: nobody holds such a lock
        Held,   // somebody does
        Absent, // there is no such place on this machine
        Failed, // it is there but did not answer, or not in time
    };
    State state = State::Absent;
    QString place;  // "systemd-logind", "GNOME", "KDE"
    QString holder; // who holds it and why, when Held (may be empty)
    QString problem;
};

// The places that keep applications' requests not to let the machine go
// idle, sleep or shut down. Asking is split in two so that the questions to
// every place go out together and the answers are waited for once.
class LockSource {
public:
    virtual ~LockSource() = default;
    // Sends the questions.
    virtual void ask(const QDeadlineTimer &deadline) = 0;
    // Waits for the answers to the last questions, one report per place.
    virtual QList<LockReport> answers(const QDeadlineTimer &deadline) = 0;
};

} // namespace platform
