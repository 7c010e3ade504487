// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QString>

namespace platform {

// Whether somebody is logged in from elsewhere (SSH, a remote desktop).
struct RemoteLoginReport {
    enum class State {
        Nobody,  // asked: no remote session is active or online
        Someone, // one is
        Absent,  // nothing here keeps track of sessions
        Failed,  // it is there but did not answer, or not in time
    };
    State state = State::Absent;
    QString user;    // whose session, when Someone
    QString problem; // why there is no answer
};

// The sessions of the machine. Asking is split in two so that the question
// goes out with those of other readings and the answer is waited for later.
class SessionSource {
public:
    virtual ~SessionSource() = default;
    virtual void ask(const QDeadlineTimer &deadline) = 0;
    virtual RemoteLoginReport answer(const QDeadlineTimer &deadline) = 0;
};

} // namespace platform
