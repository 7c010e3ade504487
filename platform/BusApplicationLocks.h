#pragma once

#include "platform/LockSource.h"
#include "platform/WorkerBus.h"

#include <QDBusPendingCall>

#include <optional>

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

    WorkerBus m_systemBus;
    WorkerBus m_sessionBus;
    WorkerBus::State m_systemState = WorkerBus::State::Absent;
    WorkerBus::State m_sessionState = WorkerBus::State::Absent;
    std::optional<QDBusPendingCall> m_logind;
    std::optional<QDBusPendingCall> m_gnome;
    std::optional<QDBusPendingCall> m_kde;
};
