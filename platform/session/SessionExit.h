// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

class QObject;

namespace platform {

// How the session is to end. Suspend and Hibernate end nothing: the machine
// sleeps and the session goes on after the resume.
enum class ExitAction {
    LogOff,
    PowerOff,
    Reboot,
    Suspend,
    Hibernate,
};

// One request to end the session. Forced: the other applications are not
// asked whether they may close, and locks that programs hold against a
// shutdown are passed over.
struct ExitRequest {
    ExitAction action = ExitAction::PowerOff;
    bool forced = false;

    bool operator==(const ExitRequest &) const = default;
};

// An application that holds a lock against the shutdown, as logind lists it.
struct ExitBlocker {
    QString who;
    QString why;
    uint pid = 0;

    bool operator==(const ExitBlocker &) const = default;
};

// What became of a request.
struct ExitOutcome {
    enum class Kind {
        // The system is ending the session now: the program may end at once.
        Accepted,
        // A desktop session manager accepted and is closing the applications,
        // this program among them. Not final: when the session still runs
        // long after, a Refused follows.
        SessionEnding,
        // The system, the session manager or an application said no, or the
        // person at the machine cancelled; reason says which and why.
        Refused,
        // A step did not answer in time. When the request itself had gone out
        // (requestSent), it may have arrived all the same, so the system may
        // still carry it out.
        NoAnswer,
    };

    ExitOutcome() = default;
    ExitOutcome(Kind kind, const QString &reason) : kind(kind), reason(reason) {}

    Kind kind = Kind::Refused;
    // Whom and what was answered, in the words of the bus: for the log and
    // standard error.
    QString reason;
    // The D-Bus error that refused the request, when one did.
    QString errorName;
    // The applications whose locks stopped an unforced shutdown.
    QList<ExitBlocker> blockers;
    // Who answered: "systemd-logind", "the GNOME session manager", a bus.
    QString provider;
    // Whether the request to end the session itself went out, rather than
    // only the look-ups before it.
    bool requestSent = false;
    // Refused because the session still ran long after a session manager
    // had accepted: an application objected, or the logout was cancelled.
    bool sessionWentOn = false;
};

// Ends the desktop session or the whole system. Nothing here blocks: the
// answer comes later, through the event loop of receiver's thread, and only
// while receiver exists. A desktop session manager that accepted ends the
// program itself, as it closes every application: the answer is then
// SessionEnding, followed by Refused only when the session still runs long
// after (cancelled). Once receiver is gone, nobody waits for the request any
// more: no further step is taken for it, no other provider is tried.
class SessionExit {
public:
    using Answer = std::function<void(const ExitOutcome &)>;

    virtual ~SessionExit() = default;

    virtual void requestExit(const ExitRequest &request, QObject *receiver, Answer answer) = 0;
};

} // namespace platform
