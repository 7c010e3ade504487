#pragma once

#include "core/UsageSource.h"

#include <QTimer>

#include <utility>

// Hands over a set sample from the event loop, as the real sampler does when
// its window ends, after windowMs (0 by default); counts the calls.
class FakeUsageSource : public UsageSource {
public:
    Sample sample = 7;
    int calls = 0;

    FakeUsageSource() {
        m_window.setSingleShot(true);
        QObject::connect(&m_window, &QTimer::timeout, [this] {
            if (SampleHandler done = std::exchange(m_done, nullptr)) {
                done(sample);
            }
        });
    }

    void setWindowMs(int milliseconds) { m_window.setInterval(milliseconds); }
    bool isMeasuring() const { return m_window.isActive(); }

    void getCPUusage(SampleHandler done) override {
        ++calls;
        m_done = std::move(done);
        m_window.start();
    }
    void cancelSample() override {
        m_window.stop();
        m_done = nullptr;
    }

private:
    QTimer m_window;
    SampleHandler m_done;
};
