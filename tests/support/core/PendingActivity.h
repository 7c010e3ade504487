#pragma once

#include "core/ActivitySource.h"
#include "core/Options.h"

#include <utility>

// An activity source whose reading stays under way until the test ends it
// with the readings of its choice, or never, as a reading that hangs; it
// counts the readings started and dropped. Tests that include it link
// zelk_core.
class PendingActivity : public ActivitySource {
public:
    int starts = 0;
    int drops = 0;
    Options lastOptions;
    QDeadlineTimer lastDeadline;

    void startReading(const Options &options, const QDeadlineTimer &deadline,
                      Handler done) override {
        ++starts;
        m_reading = true;
        lastOptions = options;
        lastDeadline = deadline;
        m_done = std::move(done);
    }
    void dropReading() override {
        ++drops;
        m_done = nullptr;
    }
    bool isReading() const override { return m_reading; }
    // Whether someone still waits for the reading under way.
    bool isAwaited() const { return static_cast<bool>(m_done); }

    void end(const Readings &readings) {
        m_reading = false;
        if (Handler done = std::exchange(m_done, nullptr)) {
            done(readings);
        }
    }

private:
    Handler m_done;
    bool m_reading = false;
};
