// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ReservationControl.h"

#include "ReservationAdaptor.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <utility>

namespace platform {

const QString ReservationControl::interfaceName = QStringLiteral("io.github.zelk.Zelk1");
const QString ReservationControl::objectPath = QStringLiteral("/io/github/zelk/Zelk/Reservation");
const QString ReservationControl::countdownRunningError =
    QStringLiteral("io.github.zelk.Zelk1.Error.CountdownRunning");
const QString ReservationControl::requestSentError =
    QStringLiteral("io.github.zelk.Zelk1.Error.RequestSent");

ReservationControl::ReservationControl(Request request, QObject *parent)
    : QObject(parent), m_request(std::move(request)),
      m_bus(QStringLiteral("zelk-reservation-unpublished")) {
    new ReservationAdaptor(this);
}

ReservationControl::~ReservationControl() {
    if (m_published) {
        m_bus.unregisterObject(objectPath);
    }
}

bool ReservationControl::publish(const QDBusConnection &bus) {
    if (!bus.isConnected()) {
        return false;
    }
    m_bus = bus;
    m_published = m_bus.registerObject(objectPath, this, QDBusConnection::ExportAdaptors);
    return m_published;
}

void ReservationControl::setState(const State &state) {
    QVariantMap changed;
    auto note = [&changed](const char *name, const auto &before, const auto &after) {
        if (before != after) {
            changed.insert(QLatin1String(name), QVariant::fromValue(after));
        }
    };
    note("Armed", m_state.armed, state.armed);
    note("Usage", m_state.usage, state.usage);
    note("LowSeconds", m_state.lowSeconds, state.lowSeconds);
    note("StartExitSec", m_state.startExitSec, state.startExitSec);
    note("Holding", m_state.holding, state.holding);
    note("HowToExit", m_state.howToExit, state.howToExit);
    note("Forced", m_state.forced, state.forced);
    note("CountdownSecondsLeft", m_state.countdownSecondsLeft, state.countdownSecondsLeft);
    note("CountdownHowToExit", m_state.countdownHowToExit, state.countdownHowToExit);
    note("CountdownForced", m_state.countdownForced, state.countdownForced);
    note("CountdownOpenedBy", m_state.countdownOpenedBy, state.countdownOpenedBy);
    note("Paused", m_state.paused, state.paused);
    m_state = state;
    if (!m_published || changed.isEmpty()) {
        return;
    }
    QDBusMessage signal =
        QDBusMessage::createSignal(objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    signal << interfaceName << changed << QStringList();
    m_bus.send(signal);
}

void ReservationControl::Arm() {
    answer(m_request ? m_request(true) : Answer::Done);
}

void ReservationControl::Disarm() {
    answer(m_request ? m_request(false) : Answer::Done);
}

// A caller must never be told that it stopped, or started, what it did not.
void ReservationControl::answer(Answer answer) {
    if (!calledFromDBus()) {
        return;
    }
    switch (answer) {
    case Answer::Done:
        break;
    case Answer::CountdownRunning:
        sendErrorReply(countdownRunningError,
                       QStringLiteral("a countdown is running; it was not armed again"));
        break;
    case Answer::RequestSent:
        sendErrorReply(requestSentError,
                       QStringLiteral("disarmed, but the countdown had already sent its exit "
                                      "request, which cannot be called back"));
        break;
    }
}

} // namespace platform
