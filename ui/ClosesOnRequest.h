// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A window that knows how to end when the program is asked to end from
// outside (a termination signal, the end of the desktop session): as if
// cancelled, with nothing of its own left running that could act in the
// moment between closing and going away.
class ClosesOnRequest {
public:
    virtual void closeOnRequest() = 0;

protected:
    ~ClosesOnRequest() = default;
};
