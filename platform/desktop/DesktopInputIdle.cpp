// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/DesktopInputIdle.h"

namespace platform {

namespace {

// Each service name also serves as the interface name in the calls below.
const QString mutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString screenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");

} // namespace

DesktopInputIdle::DesktopInputIdle() : m_bus(BusConnector::Bus::Session) {
}

// Clearing both pending calls first lets answer() see only this round's questions.
void DesktopInputIdle::ask(const QDeadlineTimer &deadline) {
    m_mutter.reset();
    m_screenSaver.reset();
    // Within absentRetry of finding neither monitor, nothing is asked, and answer() then reports
    // Absent.
    if (m_foundNone && std::chrono::steady_clock::now() - *m_foundNone < WorkerBus::absentRetry) {
        return;
    }
    // Kept so that answer() can tell an absent bus from a failed one.
    m_state = m_bus.connect(deadline);
    if (m_state != WorkerBus::State::Connected) {
        return;
    }
    // With no monitor known, both are asked; once one has answered, only that one is asked.
    if (m_monitor != Monitor::ScreenSaver) {
        m_mutter = m_bus.send(mutterService, QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"),
                              mutterService, QStringLiteral("GetIdletime"), {}, deadline);
    }
    if (m_monitor != Monitor::Mutter) {
        m_screenSaver =
            m_bus.send(screenSaverService, QStringLiteral("/org/freedesktop/ScreenSaver"),
                       screenSaverService, QStringLiteral("GetSessionIdleTime"), {}, deadline);
    }
}

// The deadline goes unused here: each call already carries the timeout that ask() derived from its
// own deadline.
InputIdleReport DesktopInputIdle::answer(const QDeadlineTimer &) {
    const QString none = QStringLiteral("the desktop has no idle monitor on the session bus");
    // No call went out because of the quiet period, a missing bus or a failed bus. Only the last
    // of these is Failed.
    if (!m_mutter && !m_screenSaver) {
        if (m_foundNone || m_state == WorkerBus::State::Absent) {
            return {InputIdleReport::State::Absent, {}, m_foundNone ? none : m_bus.problem()};
        }
        return {InputIdleReport::State::Failed, {}, m_bus.problem()};
    }
    std::optional<InputIdleReport> mutter;
    std::optional<InputIdleReport> screenSaver;
    if (m_mutter) {
        mutter = answerOf(Monitor::Mutter, *m_mutter);
    }
    if (m_screenSaver) {
        screenSaver = answerOf(Monitor::ScreenSaver, *m_screenSaver);
    }
    // Mutter is looked at first, so if both know, Mutter's time is used and remembered as the
    // monitor to ask next time.
    for (const auto &[monitor, report] :
         {std::pair{Monitor::Mutter, mutter}, std::pair{Monitor::ScreenSaver, screenSaver}}) {
        if (report && report->state == InputIdleReport::State::Known) {
            m_monitor = monitor;
            m_foundNone.reset();
            return *report;
        }
    }
    // An absent monitor beside a failed one gives Failed and does not start the quiet period.
    for (const std::optional<InputIdleReport> &report : {mutter, screenSaver}) {
        if (report && report->state == InputIdleReport::State::Failed) {
            return *report;
        }
    }
    // Reached only when every monitor that was asked said it is not there.
    if (m_monitor) {
        // The one that answered before has gone (the desktop's shell was
        // restarted, say): until both have been asked again, nobody knows.
        m_monitor.reset();
        return {InputIdleReport::State::Failed,
                {},
                QStringLiteral("the desktop's idle monitor has gone from the session bus")};
    }
    // Neither is there: look again for both after a while.
    m_foundNone = std::chrono::steady_clock::now();
    return {InputIdleReport::State::Absent, {}, none};
}

InputIdleReport DesktopInputIdle::answerOf(Monitor monitor, QDBusPendingCall &call) {
    const QDBusMessage reply = WorkerBus::replyOf(call);
    switch (WorkerBus::answerOf(reply)) {
    case WorkerBus::Answer::Reply:
        break;
    case WorkerBus::Answer::NoService:
        return {InputIdleReport::State::Absent, {}, WorkerBus::errorText(reply)};
    case WorkerBus::Answer::Failed:
        return {InputIdleReport::State::Failed, {}, WorkerBus::errorText(reply)};
    }
    // Mutter answers with a D-Bus uint64 ("t") and the screen saver with a uint32 ("u"). Either is
    // read as an unsigned 64-bit count of milliseconds, so "u" 4500 becomes 4500 ms.
    const QString expected = monitor == Monitor::Mutter ? QStringLiteral("t") : QStringLiteral("u");
    if (reply.signature() != expected) {
        return {InputIdleReport::State::Failed,
                {},
                QStringLiteral("unexpected idle time of type %1").arg(reply.signature())};
    }
    return {InputIdleReport::State::Known,
            std::chrono::milliseconds(reply.arguments().constFirst().toULongLong()), QString()};
}

} // namespace platform
