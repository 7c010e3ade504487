#pragma once

#include "TestReadings.h"
#include "core/ActivitySource.h"
#include "core/Options.h"

#include <QTimer>

#include <optional>
#include <utility>

// Hands over set readings from the event loop, as the real sampler does when
// its worker is done, after readingMs (0 by default): the processor at
// `usage` percent (judged by the real rule against the threshold in force)
// and whatever `others` say. Counts the readings started.
class FakeActivitySource : public ActivitySource {
public:
    std::optional<int> usage = 7;
    Readings others;
    int calls = 0;

    FakeActivitySource() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_reading = false;
            Readings readings{TestReadings::processor(usage, m_options.StartExitRate)};
            readings.insert(readings.end(), others.begin(), others.end());
            if (Handler done = std::exchange(m_done, nullptr)) {
                done(readings);
            }
        });
    }

    void setReadingMs(int milliseconds) { m_timer.setInterval(milliseconds); }
    bool isAwaited() const { return static_cast<bool>(m_done); }

    void startReading(const Options &options, const QDeadlineTimer &, Handler done) override {
        ++calls;
        m_options = options;
        m_done = std::move(done);
        m_reading = true;
        m_timer.start();
    }
    void dropReading() override { m_done = nullptr; }
    bool isReading() const override { return m_reading; }

private:
    QTimer m_timer;
    Options m_options;
    Handler m_done;
    bool m_reading = false;
};
