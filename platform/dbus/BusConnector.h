// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace platform {

// Connects to the system or the session bus without holding up the calling
// thread. A worker thread first makes sure that the bus answers at all
// (BusProbe) and only then lets QtDBus connect; the caller hears the result
// within the time allowed, whatever the worker is still waiting for. A
// connection made once is kept and handed out again, also to a request made
// while it was being made.
class BusConnector {
public:
    enum class Bus { System, Session };

    struct Result {
        enum class Kind {
            Connected,
            Absent,   // there is no such bus
            NoAnswer, // the bus did not answer in time
            Failed,
        };
        Kind kind = Kind::Failed;
        std::optional<QDBusConnection> connection; // when Connected
        QString detail;                            // why not, otherwise
    };

    using Done = std::function<void(const Result &)>;

    // done runs on context's thread, once, within about timeoutMs, and not at
    // all when context is destroyed first.
    static void connect(Bus bus, int timeoutMs, QObject *context, Done done);

    // The same, blocking: for a thread that may wait, never the window's.
    // The wait for the bus to answer is bounded by timeoutMs; QtDBus's own
    // connection is made only to a bus that answered.
    static Result connectNow(Bus bus, int timeoutMs);

    // The address libdbus would use for the bus; empty when there is none.
    static QString addressOf(Bus bus);
    static QString nameOf(Bus bus);
};

} // namespace platform
