// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/session/ChangeReceiver.h"

#include <QDBusConnection>
#include <QList>
#include <QString>

#include <memory>

namespace platform {

// Whether a source may keep the answer it last had from a service on the
// bus, since the service tells of every change by a signal, or must ask it
// again. For a source used on a worker thread: the receiver of the signals
// is made on the thread that asks, with the connection the questions go
// out on, and takes what came at the start of each ask, so that it needs no
// event loop there.
//
// A missed signal must never read as quiet: the source asks again at once
// when its signals may have stopped (the service's bus name changed hands,
// the connection was made anew, the bus did not take the subscription), and
// at every reading until they can be trusted again; the log says so once.
class ChangeSignals {
public:
    // what names the source in the log ("systemd-logind's locks").
    ChangeSignals(const QString &service, const QString &what, QList<ChangeSignal> changeSignals);
    ~ChangeSignals();
    ChangeSignals(const ChangeSignals &) = delete;
    ChangeSignals &operator=(const ChangeSignals &) = delete;

    // At the start of each ask, on the thread that asks, with the connection
    // the question would go out on: whether to ask it.
    bool mustAsk(const QDBusConnection &bus);
    // The service answered (or the bus said that nobody offers it): the
    // answer stands until a signal says otherwise.
    void answered();

private:
    void listen(const QDBusConnection &bus);
    void fallBack(const QString &why, bool failure);

    QString m_service;
    QString m_what;
    QList<ChangeSignal> m_signals;
    std::unique_ptr<ChangeReceiver> m_receiver;
    // The unique name of the connection the receiver listens on.
    QString m_listeningOn;
    bool m_listening = false;
    // The last answer stands: no change was told since.
    bool m_current = false;
    // The log says that the source asks at every reading.
    bool m_fallenBack = false;
};

} // namespace platform
