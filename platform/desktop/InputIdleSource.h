// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <chrono>

namespace platform {

// How long ago somebody last used the keyboard or the mouse.
struct InputIdleReport {
    enum class State {
        Known,  // idle holds the time since the last input
        Absent, // nothing on this machine can tell
        Failed, // it can, but did not answer, or not in time
    };
    State state = State::Absent;
    std::chrono::milliseconds idle{0};
    QString problem;
};

// Where the time since the last input comes from. Asking is split in two so
// that a question to a bus goes out with those of other readings.
class InputIdleSource {
public:
    virtual ~InputIdleSource() = default;
    virtual void ask(const QDeadlineTimer &deadline) = 0;
    virtual InputIdleReport answer(const QDeadlineTimer &deadline) = 0;
};

} // namespace platform
