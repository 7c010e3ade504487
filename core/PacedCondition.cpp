// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/PacedCondition.h"

#include <utility>

PacedCondition::PacedCondition(std::unique_ptr<ActivityCondition> condition, Now now)
    : m_condition(std::move(condition)), m_now(std::move(now)) {
}

void PacedCondition::prepare(const Options &options, const QDeadlineTimer &deadline) {
    const Clock::time_point now = m_now();
    // Reuse needs an earlier answer and less than pace minus jitter (900 ms) since the last real
    // question: ticks 950 ms apart each ask, while ticks 10 ms apart ask about once every 900 ms.
    m_reuse = m_last && m_asked && now - *m_asked < pace - jitter;
    if (!m_reuse) {
        m_asked = now;
        m_condition->prepare(options, deadline);
    }
}

ActivityCondition::Reading PacedCondition::read(const Options &options,
                                                const QDeadlineTimer &deadline) {
    // Clearing the flag means a read with no prepare of its own asks the condition afresh.
    if (std::exchange(m_reuse, false)) {
        return *m_last;
    }
    m_last = m_condition->read(options, deadline);
    return *m_last;
}

// The next reading starts afresh, as the condition's own does.
void PacedCondition::skip() {
    m_last.reset();
    m_asked.reset();
    m_reuse = false;
    m_condition->skip();
}
