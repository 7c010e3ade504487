// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/ReservationControl.h"

#include "ReservationAdaptor.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace platform {

const QString ReservationControl::interfaceName = QStringLiteral("io.github.zelk.Zelk1");
const QString ReservationControl::objectPath = QStringLiteral("/io/github/zelk/Zelk/Reservation");

ReservationControl::ReservationControl(QObject *parent)
    : QObject(parent), m_bus(QStringLiteral("zelk-reservation-unpublished")) {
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
    emit armRequested(true);
}

void ReservationControl::Disarm() {
    emit armRequested(false);
}

} // namespace platform
