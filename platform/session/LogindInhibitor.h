// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusMessage>
#include <QList>
#include <QString>

#include <initializer_list>

namespace platform {

// One lock of systemd-logind's ListInhibitors: an application that asks the
// system not to sleep, shut down, go idle and so on ("what", colon-separated
// items), who it is and why, and whether it blocks or only delays.
struct LogindInhibitor {
    QString what;
    QString who;
    QString why;
    QString mode;
    uint uid = 0;
    uint pid = 0;

    // Whether it is a block lock on any of these items. Items compare whole:
    // "handle-suspend-key" is not "sleep".
    bool blocksAnyOf(std::initializer_list<QLatin1String> items) const;

    // The locks of a ListInhibitors reply, whose signature must be checked
    // first.
    static QList<LogindInhibitor> listIn(const QDBusMessage &reply);
    static constexpr QLatin1String replySignature{"a(ssssuu)"};
};

} // namespace platform
