// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandLine.h"
#include "platform/desktop/ReservationControl.h"

#include <QDBusConnection>
#include <QString>

struct MonitorStatus;

// zelk --arm, --disarm and --status: asks the Zelk that runs in the session,
// on its bus name, and says what came of it.
namespace RemoteCommand {

// The exit status when the running Zelk gave no answer in time: it may
// still act on the request, which a script must not take as refused.
constexpr int noAnswerExitStatus = 3;

struct Result {
    int exitStatus = 0;
    QString standardOutput;
    QString standardError;
    // --arm found no Zelk running: this process starts as Zelk, armed.
    bool startArmed = false;
};

// bus: the session bus, not connected when there is none.
Result run(CommandLine::Remote remote, const QDBusConnection &bus, const QString &serviceName);

// The state as --status prints it: one "key: value" a line, the keys and
// the words of the values fixed for scripts.
QString statusText(const platform::ReservationControl::State &state);

// The monitor's state as the bus shows it.
platform::ReservationControl::State stateOf(const MonitorStatus &status);

} // namespace RemoteCommand
