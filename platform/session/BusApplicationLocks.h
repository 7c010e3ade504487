// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/WorkerBus.h"
#include "platform/session/LockSource.h"

#include <QDBusPendingCall>

#include <chrono>
#include <optional>

namespace platform {

// Applications' requests to keep the machine on, from the places that keep
// them on D-Bus:
//   systemd-logind   ListInhibitors on the system bus: a lock in mode
//                    "block" on "idle", "sleep" or "shutdown" (a delay lock
//                    only postpones, and the other items are keys and lids)
//   GNOME            org.gnome.SessionManager.IsInhibited on the session
//                    bus, for the idle and suspend flags; who holds it is
//                    asked only then
//   KDE              org.freedesktop.PowerManagement.Inhibit.HasInhibit on
//                    the session bus
// Applications that ask the desktop through org.freedesktop.ScreenSaver
// (web browsers playing a film) reach GNOME's or KDE's inhibitions that way.
// A desktop place that is not there is asked again only after a while, as a
// bus that is not there is: a desktop does not change while it runs, and
// each question costs the bus and Zelk a round trip.
// For a worker thread: every call waits.
class BusApplicationLocks : public LockSource {
public:
    BusApplicationLocks();

    void ask(const QDeadlineTimer &deadline) override;
    QList<LockReport> answers(const QDeadlineTimer &deadline) override;

private:
    LockReport logindAnswer();
    LockReport gnomeAnswer(const QDeadlineTimer &deadline);
    LockReport kdeAnswer();
    QString gnomeHolder(const QDeadlineTimer &deadline);
    // A desktop place that answered "not here": when, so that it is left
    // alone for a while.
    struct Absence {
        std::optional<std::chrono::steady_clock::time_point> since;
        bool isRecent() const;
        LockReport noted(LockReport report);
    };
    LockReport desktopAnswer(std::optional<QDBusPendingCall> &call, const Absence &absence,
                             const char *place);

    WorkerBus m_systemBus;
    WorkerBus m_sessionBus;
    WorkerBus::State m_systemState = WorkerBus::State::Absent;
    WorkerBus::State m_sessionState = WorkerBus::State::Absent;
    std::optional<QDBusPendingCall> m_logind;
    std::optional<QDBusPendingCall> m_gnome;
    std::optional<QDBusPendingCall> m_kde;
    Absence m_gnomeAbsence;
    Absence m_kdeAbsence;
};

} // namespace platform
