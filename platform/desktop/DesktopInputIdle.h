// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/WorkerBus.h"
#include "platform/desktop/InputIdleSource.h"

#include <QDBusPendingCall>

#include <chrono>
#include <optional>

namespace platform {

// The time since the last input as a Wayland desktop tells it on the session
// bus: GNOME's org.gnome.Mutter.IdleMonitor (GetIdletime), or
// org.freedesktop.ScreenSaver's GetSessionIdleTime (KDE Plasma and others),
// both in milliseconds. Once one has answered, only that one is asked; while
// neither is there, they are asked again only after a while. For a worker
// thread: every call waits.
class DesktopInputIdle : public InputIdleSource {
public:
    DesktopInputIdle();

    void ask(const QDeadlineTimer &deadline) override;
    InputIdleReport answer(const QDeadlineTimer &deadline) override;

private:
    enum class Monitor { Mutter, ScreenSaver };

    InputIdleReport answerOf(Monitor monitor, QDBusPendingCall &call);

    WorkerBus m_bus;
    WorkerBus::State m_state = WorkerBus::State::Absent;
    std::optional<Monitor> m_monitor;
    std::optional<QDBusPendingCall> m_mutter;
    std::optional<QDBusPendingCall> m_screenSaver;
    std::optional<std::chrono::steady_clock::time_point> m_foundNone;
};

} // namespace platform
