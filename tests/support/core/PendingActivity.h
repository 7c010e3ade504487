// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySource.h"
#include "core/Options.h"

#include <QStringList>

#include <optional>
#include <utility>

// An activity source whose readings are ready when the test says so, with
// the readings of its choice; until then a tick finds none, as when a
// reading is late or hangs. It counts the readings scheduled and keeps what
// they were scheduled with and the scope of every reading asked for. Tests
// that include it link zelk_core.
class PendingActivity : public ActivitySource {
public:
    int firstReadings = 0;
    int schedules = 0;
    int drops = 0;
    Options lastOptions;
    Clock::time_point lastDue;
    Scope lastScope = Scope::Everything;
    // "first" or "scheduled", with the scope: "first Figure".
    QStringList asked;

    void takeFirstReading(const Options &, Scope scope) override {
        ++firstReadings;
        asked << QStringLiteral("first ") + nameOf(scope);
    }
    void scheduleReading(const Options &options, Clock::time_point due, Scope scope) override {
        ++schedules;
        lastOptions = options;
        lastDue = due;
        lastScope = scope;
        asked << QStringLiteral("scheduled ") + nameOf(scope);
        m_scheduled = true;
    }
    std::optional<Readings> takeReadings() override {
        m_scheduled = false;
        return std::exchange(m_ready, std::nullopt);
    }
    void dropReading() override {
        ++drops;
        m_scheduled = false;
        m_ready.reset();
    }

    // Whether a reading is scheduled for the next tick.
    bool isScheduled() const { return m_scheduled; }
    // The readings the next tick finds.
    void ready(Readings readings) { m_ready = std::move(readings); }

private:
    static QString nameOf(Scope scope) {
        switch (scope) {
        case Scope::Figure:
            return QStringLiteral("Figure");
        case Scope::Others:
            return QStringLiteral("Others");
        case Scope::Everything:
            break;
        }
        return QStringLiteral("Everything");
    }

    std::optional<Readings> m_ready;
    bool m_scheduled = false;
};
