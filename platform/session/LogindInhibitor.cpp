// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/LogindInhibitor.h"

#include <QDBusArgument>
#include <QStringList>

namespace platform {

bool LogindInhibitor::blocksAnyOf(std::initializer_list<QLatin1String> items) const {
    // Only a lock whose mode is exactly "block" counts; a "delay" lock, or any other mode, never
    // blocks.
    if (mode != QLatin1String("block")) {
        return false;
    }
    // For example, "shutdown:sleep" splits into "shutdown" and "sleep", so asking for "sleep"
    // matches while "idle" does not.
    const QStringList held = what.split(QLatin1Char(':'));
    for (const QLatin1String item : items) {
        if (held.contains(item)) {
            return true;
        }
    }
    return false;
}

QList<LogindInhibitor> LogindInhibitor::listIn(const QDBusMessage &reply) {
    QList<LogindInhibitor> inhibitors;
    // The caller has checked the signature, so the first argument is the array of (what, who, why,
    // mode, uid, pid) structures, read in that order.
    const QDBusArgument list = reply.arguments().constFirst().value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        LogindInhibitor inhibitor;
        list.beginStructure();
        list >> inhibitor.what >> inhibitor.who >> inhibitor.why >> inhibitor.mode >>
            inhibitor.uid >> inhibitor.pid;
        list.endStructure();
        inhibitors.append(inhibitor);
    }
    list.endArray();
    return inhibitors;
}

} // namespace platform
