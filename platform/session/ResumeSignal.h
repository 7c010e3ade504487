// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace platform {

// Tells that the machine has just woken from a suspend or a hibernation.
// Whoever was about to end the session on the strength of what it saw
// before the sleep must think again: the person who woke the machine may be
// about to use it.
class ResumeSignal : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // how: who told, for the log ("systemd-logind (PrepareForSleep)").
    void resumed(const QString &how);
};

} // namespace platform
