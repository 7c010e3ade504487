// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestReadings.h"
#include "core/ActivitySource.h"
#include "core/Options.h"

#include <QTimer>

#include <optional>
#include <utility>

// Ticks on a timer of the test's thread, as the real sampler ticks on its
// worker, and brings at every tick the readings its worker would have when
// done in time: the processor at `usage` percent (judged by the real rule
// against the threshold of the plan) and whatever `others` say, or Skipped
// for them when the plan reads the figure only. With `hung`, no tick has a
// reading, as when a /proc file stops answering. Counts the ticks and the
// readings brought.
class FakeActivitySource : public ActivitySource {
public:
    std::optional<int> usage = 7;
    Readings others;
    bool hung = false;
    int firstReadings = 0;
    int ticks = 0;
    int taken = 0;

    FakeActivitySource() {
        // Queued, as the sampler hands its readings over: the countdown a
        // tick may open runs its own event loop, and the ticks go on in it.
        QObject::connect(
            &m_timer, &QTimer::timeout, &m_timer, [this] { tick(); }, Qt::QueuedConnection);
    }

    void deliverTo(Delivery delivery) override { m_delivery = std::move(delivery); }
    void takeFirstReading(const Options &, Scope) override { ++firstReadings; }
    void follow(const Plan &plan) override {
        const bool restart = !m_plan || m_plan->interval != plan.interval;
        m_plan = plan;
        if (restart && m_running) {
            m_timer.start(plan.interval);
        }
    }
    void setRunning(bool running) override {
        m_running = running;
        if (running && m_plan) {
            m_timer.start(m_plan->interval);
        } else {
            m_timer.stop();
        }
    }

    bool isTicking() const { return m_timer.isActive(); }
    // The interval the ticks keep; none before the first plan.
    std::optional<std::chrono::milliseconds> interval() const {
        return m_plan ? std::optional(m_plan->interval) : std::nullopt;
    }

private:
    void tick() {
        if (!m_delivery || !m_plan || !m_running) {
            return;
        }
        ++ticks;
        if (hung) {
            m_delivery(std::nullopt);
            return;
        }
        ++taken;
        Readings readings{TestReadings::processor(usage, m_plan->options.StartExitRate)};
        for (const NamedReading &other : others) {
            readings.push_back(
                m_plan->scope == Scope::Figure
                    ? TestReadings::condition(other.name, TestReadings::State::Skipped)
                    : other);
        }
        m_delivery(readings);
    }

    QTimer m_timer;
    Delivery m_delivery;
    std::optional<Plan> m_plan;
    bool m_running = true;
};
