// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/ChangeSignals.h"

#include "platform/log/SystemLog.h"

#include <QThread>

#include <utility>

namespace platform {

ChangeSignals::ChangeSignals(const QString &service, const QString &what,
                             QList<ChangeSignal> changeSignals)
    : m_service(service), m_what(what), m_signals(std::move(changeSignals)) {
}

ChangeSignals::~ChangeSignals() = default;

bool ChangeSignals::mustAsk(const QDBusConnection &bus) {
    if (m_receiver && bus.baseService() != m_listeningOn) {
        fallBack(QStringLiteral("the bus connection was made anew"), true);
        listen(bus);
    } else if (!m_receiver || !m_listening || m_receiver->thread() != QThread::currentThread()) {
        // The first time, after a refused subscription, or on another thread
        // than before (whose signals would never be delivered here).
        listen(bus);
    }
    const ChangeReceiver::News news = m_receiver->take();
    if (!news.ownerChange.isEmpty()) {
        fallBack(
            QStringLiteral("%1 changed hands on the bus (%2)").arg(m_service, news.ownerChange),
            false);
    }
    if (news.changed) {
        m_current = false;
    }
    return !m_listening || !m_current;
}

void ChangeSignals::answered() {
    m_current = true;
    if (m_listening && m_fallenBack) {
        m_fallenBack = false;
        logNotice(QStringLiteral("%1: following the signals of %2 again").arg(m_what, m_service));
    }
}

// Subscribing before asking leaves no gap: a change after the subscription
// is told, one before it is in the answer.
void ChangeSignals::listen(const QDBusConnection &bus) {
    const bool wasRefused = m_receiver && !m_listening;
    m_receiver = std::make_unique<ChangeReceiver>(m_service);
    m_listeningOn = bus.baseService();
    m_current = false;
    m_listening = m_receiver->subscribe(bus, m_signals);
    if (!m_listening && !wasRefused) {
        fallBack(QStringLiteral("the bus did not take the subscription to its signals"), true);
    }
}

void ChangeSignals::fallBack(const QString &why, bool failure) {
    m_current = false;
    if (m_fallenBack) {
        return;
    }
    m_fallenBack = true;
    const QString line =
        QStringLiteral("%1: %2; asking at every reading until its signals can be trusted again")
            .arg(m_what, why);
    if (failure) {
        logWarning(line);
    } else {
        logNotice(line);
    }
}

} // namespace platform
