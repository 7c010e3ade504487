// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/dbus/BusConnector.h"
#include "platform/session/SessionExit.h"

#include <QString>

#include <functional>

class QObject;

namespace platform {

// One way to end the session or stop the system: a desktop's session
// manager, systemd-logind. DesktopSessionExit asks its providers in turn; a
// provider either says that it is not here (nothing was sent, the next one
// is asked) or answers with an outcome that carries its own name.
class ExitProvider {
public:
    // What a provider tells about one request, each on the thread of the
    // context it was given, and never once that context is gone.
    struct Reply {
        // The request itself goes out to provider now (not a look-up before
        // it).
        std::function<void(const QString &provider)> sending;
        // Nobody here takes the request and nothing was sent: try the next.
        std::function<void()> notHere;
        // What became of the request, with its provider set. Final, but for
        // SessionEnding, which a Refused may follow.
        std::function<void(const ExitOutcome &)> answered;
    };

    virtual ~ExitProvider() = default;

    // Who this is, for the log: "the desktop's session manager".
    virtual QString name() const = 0;
    // Whether this provider is asked for the request at all.
    virtual bool takes(const ExitRequest &request) const = 0;
    // Never blocks: every step runs in context's event loop and is dropped
    // with context.
    virtual void request(const ExitRequest &request, QObject *context, Reply reply) = 0;

protected:
    // A failed connection to a bus: nothing reached anyone there.
    static ExitOutcome unconnected(const BusConnector::Result &result, const QString &bus);
};

} // namespace platform
