// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A countdown that shows, as the reservation reaches it: the view opens one
// and hands it over while it shows (Reservation::countdownShown), since only
// the view can close it.
class ShownCountdown {
public:
    virtual ~ShownCountdown() = default;

    // Closes it without a notice, because the machine is in use after all.
    // False when it can no longer be withdrawn (its request has gone out, or
    // it has ended).
    virtual bool withdraw() = 0;
    // Cancels it as Cancel does, in the words of a disarm from outside. True
    // when its request had gone out already: that request stands.
    virtual bool cancelFromOutside() = 0;
};
