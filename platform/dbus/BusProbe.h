// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// Finds out whether a D-Bus message bus answers, with a deadline on every
// step, before QtDBus is let near it: QtDBus waits without limit for a bus
// that takes the connection and never answers, and holds up every other
// D-Bus connection of the process while it does. Blocking, so it runs on a
// worker thread. Speaks just enough of the protocol for that: the socket,
// the EXTERNAL authentication and the Hello call.
class BusProbe {
public:
    enum class Result {
        Answered, // the bus greeted and answered Hello
        Absent,   // no bus there: no address, no socket, or nobody listening
        Silent,   // connected, but the bus did not answer in time
        Failed,   // anything else: an address that is not a unix socket, an error
    };

    struct Outcome {
        Result result = Result::Failed;
        QString detail; // why, for anything but Answered
    };

    static Outcome probe(const QString &address, int timeoutMs);

    // The first entry of a D-Bus address list that is a unix socket, as the
    // address of a socket (an abstract one starts with a zero byte); empty
    // when there is none.
    static QByteArray unixSocketOf(const QString &address);

    // The bus's Hello method call, the first message every client sends.
    static QByteArray helloMessage();
};

} // namespace platform
