// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/WorkerBus.h"
#include "platform/session/ChangeSignals.h"
#include "platform/session/LockSource.h"

#include <QDBusPendingCall>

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
// Each place is asked once, and then again only when it tells of a change:
// logind by PropertiesChanged of BlockInhibited, GNOME by InhibitorAdded and
// InhibitorRemoved, KDE by HasInhibitChanged, and any of them by coming,
// going or being restarted on the bus (ChangeSignals). A reading in which
// nothing changed sends nothing.
// For a worker thread: every call waits.
class BusApplicationLocks : public LockSource {
public:
    BusApplicationLocks();

    void ask(const QDeadlineTimer &deadline) override;
    QList<LockReport> answers(const QDeadlineTimer &deadline) override;

private:
    // One place: its question, its signals, the question out, and its last
    // answer while that stands.
    struct Place {
        Place(const QString &service, const QString &path, const QString &interface,
              const QString &method, const QList<QVariant> &arguments, const QString &what,
              QList<ChangeSignal> changeSignals);
        // Sends the question, unless the last answer stands.
        void ask(WorkerBus &bus, WorkerBus::State state, const QDeadlineTimer &deadline);
        // Keeps an answer; a failure is asked again.
        LockReport noted(LockReport report);

        QString service;
        QString path;
        QString interface;
        QString method;
        QList<QVariant> arguments;
        ChangeSignals changes;
        std::optional<QDBusPendingCall> call;
        std::optional<LockReport> known;
    };

    LockReport logindAnswer();
    LockReport gnomeAnswer(const QDeadlineTimer &deadline);
    LockReport kdeAnswer();
    QString gnomeHolder(const QDeadlineTimer &deadline);
    LockReport desktopAnswer(Place &place, const char *name);

    WorkerBus m_systemBus;
    WorkerBus m_sessionBus;
    WorkerBus::State m_systemState = WorkerBus::State::Absent;
    WorkerBus::State m_sessionState = WorkerBus::State::Absent;
    Place m_logind;
    Place m_gnome;
    Place m_kde;
};

} // namespace platform
