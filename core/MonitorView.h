// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct MonitorStatus;

// What the exit-reservation monitor needs from whoever runs it: the armed
// state, the usage figure, the state behind it and the start of the
// countdown. The Reservation implements it; tests use a
// recording fake.
class MonitorView {
public:
    virtual ~MonitorView() = default;

    // Armed or disarmed, told at every arming and disarming, also when the
    // state stays.
    virtual void showArmed(bool armed) = 0;
    virtual void showUsage(const QString &usageText) = 0;
    // The monitor's state changed (after a tick, arming or disarming, new
    // settings).
    virtual void showStatus(const MonitorStatus &status) = 0;
    // Opens the countdown modally; returns when the dialog has closed without
    // ending the session.
    virtual void startCountDown() = 0;
    // Closes the countdown the monitor opened, without a notice, because the
    // machine is in use after all. False when it can no longer be withdrawn
    // (its request has gone out, or it has ended).
    virtual bool withdrawCountDown() = 0;
};
