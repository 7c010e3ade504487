// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QString>

#include <chrono>
#include <optional>

struct Options;

// One sign that somebody needs the machine: its processors at work, traffic
// on the network or the disks, an application's request to stay on, a
// remote login, someone at the keyboard. The monitor reads every condition
// once a tick, and a tick counts as idle only when none of them holds.
//
// Reading is split in two so that questions to other processes (the buses,
// the X server) go out together, and the answers are waited for once: first
// every condition's prepare(), then every condition's read(). Both run on a
// worker thread that may wait, never the window's; a condition is only ever
// used by one thread at a time.
class ActivityCondition {
public:
    enum class State {
        Quiet,       // read, and nothing going on
        Active,      // read, and something is going on: holds the count
        Unavailable, // this machine has no such source: holds nothing
        Unknown,     // the source failed or did not answer in time: holds
        Off,         // switched off in the settings: not read, holds nothing
        Skipped,     // not read this tick, as nothing was counted: holds, as
                     // nothing is known
        Deferred,    // not asked this tick: it tells how long it has been
                     // quiet when the count reaches its goal; holds nothing
    };

    struct Reading {
        State state = State::Unknown;
        // For people, in one line, when it holds: "ネットワーク 2.1 MB/s".
        QString detail;
        // The same for the system log, in English: "network 2.1 MB/s"; when
        // unavailable, what cannot be told and why.
        QString logDetail;
        // The figure the main window shows, in percent; only the processor
        // gives one.
        std::optional<int> usagePercent;
        // How long it has been quiet, from a condition that tells it (the
        // time since the last input): an idle count is worth no more.
        std::optional<std::chrono::milliseconds> quietFor = std::nullopt;

        bool holds() const {
            return state == State::Active || state == State::Unknown || state == State::Skipped;
        }
        bool operator==(const Reading &) const = default;
    };

    virtual ~ActivityCondition() = default;

    // A name for the system log ("network").
    virtual QString name() const = 0;
    // Whether its reading carries the figure the main window shows. Only
    // such a condition is read while the reservation is not armed: nothing
    // else is shown or counted then.
    virtual bool givesFigure() const { return false; }
    // Whether its reading says how long it has been quiet (quietFor), so
    // that one question as the count reaches its goal covers every tick
    // counted: it is not asked at the others.
    virtual bool tellsQuietTime() const { return false; }

    // Sends whatever questions the reading needs to other processes.
    virtual void prepare(const Options &, const QDeadlineTimer &) {}
    // This tick's reading, compared with the previous tick's where it
    // measures a rate. The first reading after a start, or after the
    // condition was off, has nothing to compare with and says Unknown.
    virtual Reading read(const Options &options, const QDeadlineTimer &deadline) = 0;
    // Not read this tick. A condition that compares with its previous reading
    // forgets it, so that the next reading starts afresh instead of spanning
    // the ticks it was not read.
    virtual void skip() {}
};
