// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityCondition.h"

#include <condition_variable>
#include <memory>
#include <mutex>

// A processor reading that waits at a gate until the test opens it, or for
// ever, as a /proc file that stops answering would make it: for the real
// sampler's worker thread. Tests that include it link zelk_core.
class GatedCondition : public ActivityCondition {
public:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        int waiting = 0; // readings held at the gate now
        int reads = 0;   // readings that passed it

        void setOpen(bool isOpen) {
            {
                const std::lock_guard lock(mutex);
                open = isOpen;
            }
            changed.notify_all();
        }
        int waitingNow() {
            const std::lock_guard lock(mutex);
            return waiting;
        }
        int readsSoFar() {
            const std::lock_guard lock(mutex);
            return reads;
        }
    };

    GatedCondition(std::shared_ptr<Gate> gate, int usagePercent)
        : m_gate(std::move(gate)), m_usagePercent(usagePercent) {}

    QString name() const override { return QStringLiteral("processor"); }
    bool givesFigure() const override { return true; }

    Reading read(const Options &, const QDeadlineTimer &) override {
        std::unique_lock lock(m_gate->mutex);
        ++m_gate->waiting;
        m_gate->changed.wait(lock, [this] { return m_gate->open; });
        --m_gate->waiting;
        ++m_gate->reads;
        return {State::Quiet, {}, {}, m_usagePercent};
    }

private:
    std::shared_ptr<Gate> m_gate;
    int m_usagePercent;
};
