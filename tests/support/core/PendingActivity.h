// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivitySource.h"
#include "core/Options.h"

#include <QStringList>

#include <optional>
#include <utility>

// An activity source that ticks when the test says so, with the readings
// of its choice or none, as when a reading is late or hangs. It keeps the
// plan it was told last, the scope of every reading asked for, and how often
// the ticks started afresh. Tests that include it link zelk_core.
class PendingActivity : public ActivitySource {
public:
    int firstReadings = 0;
    int plans = 0;
    // How often the ticks started afresh: a new interval while running, or
    // running again.
    int restarts = 0;
    Options lastOptions;
    std::chrono::milliseconds lastInterval{0};
    Scope lastScope = Scope::Figure;
    bool running = true;
    // "first" or "plan", with the scope: "first Figure".
    QStringList asked;
    // Where "interval <ms>", "timer on" and "timer off" go, in the order of
    // the test's other events; none: nowhere.
    QStringList *events = nullptr;

    void deliverTo(Delivery delivery) override { m_delivery = std::move(delivery); }
    void takeFirstReading(const Options &, Scope scope) override {
        ++firstReadings;
        asked << QStringLiteral("first ") + nameOf(scope);
    }
    void follow(const Plan &plan) override {
        const bool restart = !m_planned || plan.interval != lastInterval;
        ++plans;
        m_planned = true;
        lastOptions = plan.options;
        lastInterval = plan.interval;
        lastScope = plan.scope;
        asked << QStringLiteral("plan ") + nameOf(plan.scope);
        if (restart) {
            note(QStringLiteral("interval %1").arg(plan.interval.count()));
            restarts += running ? 1 : 0;
        }
    }
    void setRunning(bool isRunning) override {
        running = isRunning;
        note(isRunning ? QStringLiteral("timer on") : QStringLiteral("timer off"));
        restarts += isRunning && m_planned ? 1 : 0;
        if (!isRunning) {
            m_ready.reset();
        }
    }

    // Whether the ticks go on: planned and running.
    bool isTicking() const { return m_planned && running; }
    // Whether it hands its readings to anyone.
    bool delivers() const { return static_cast<bool>(m_delivery); }
    // The readings the next tick brings.
    void ready(Readings readings) { m_ready = std::move(readings); }
    // One tick: the readings made ready, or none.
    void tick() {
        if (m_delivery) {
            m_delivery(std::exchange(m_ready, std::nullopt));
        }
    }

    static QString nameOf(Scope scope) {
        switch (scope) {
        case Scope::Figure:
            return QStringLiteral("Figure");
        case Scope::Others:
            return QStringLiteral("Others");
        case Scope::Counting:
            return QStringLiteral("Counting");
        case Scope::Goal:
            return QStringLiteral("Goal");
        case Scope::Everything:
            break;
        }
        return QStringLiteral("Everything");
    }

private:
    void note(const QString &event) {
        if (events) {
            events->append(event);
        }
    }

    Delivery m_delivery;
    std::optional<Readings> m_ready;
    bool m_planned = false;
};
