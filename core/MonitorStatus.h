// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the exit-reservation monitor knows after each tick, in one plain
// record: all a status display needs, whether the window's tooltip or a
// report to another program.
struct MonitorStatus {
    // One thing that keeps the last tick from counting as idle.
    struct Hold {
        QString name;      // "network"
        QString detail;    // for people: "ネットワーク 2.1 MB/s"
        QString logDetail; // for the log: "network 2.1 MB/s"
        bool operator==(const Hold &) const = default;
    };

    bool armed = false;
    // The last usage figure, none before the first tick and when the last
    // one had no reading.
    std::optional<int> usagePercent;
    // The idle time counted so far against the time that starts the
    // countdown (Options::StartExitSec).
    double lowSeconds = 0;
    double startExitSec = 0;
    // What held the last tick, in the order of the conditions; empty when it
    // counted as idle (or before the first tick).
    QList<Hold> holding;
    // The conditions this machine has no source for, which hold nothing.
    QStringList unavailable;
    // How the countdown would end the session (Options::HowToExit,
    // Options::ForceExit).
    double howToExit = 1;
    bool forced = true;

    // A countdown that shows. The window that opens it fills this in, not
    // the monitor.
    struct Countdown {
        double secondsLeft = 0;
        double howToExit = 1;
        bool forced = false;
        QString openedBy; // "monitor", "run-now"
        bool operator==(const Countdown &) const = default;
    };
    std::optional<Countdown> countdown;
    // The dialog the monitor rests for, filled in by the window that opens
    // it: "setup", "version"; empty while the monitor runs.
    QString paused;

    bool operator==(const MonitorStatus &) const = default;
};
