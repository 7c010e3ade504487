#pragma once

#include <QString>

#include <functional>

class QObject;

// How the session is to end.
enum class ExitAction {
    LogOff,
    PowerOff,
    Reboot,
};

// One request to end the session. Forced: the other applications are not
// asked whether they may close, and locks that programs hold against a
// shutdown are passed over.
struct ExitRequest {
    ExitAction action = ExitAction::PowerOff;
    bool forced = false;

    bool operator==(const ExitRequest &) const = default;
};

// What became of a request.
struct ExitOutcome {
    enum class Kind {
        // The system is ending the session now: the program may end at once.
        Accepted,
        // The system, the session manager or an application said no, or the
        // person at the machine cancelled; reason says which and why.
        Refused,
        // A step did not answer in time. The request may have arrived all the
        // same, so the system may still carry it out.
        NoAnswer,
    };

    Kind kind = Kind::Refused;
    QString reason;
};

// Ends the desktop session or the whole system. Nothing here blocks: the
// answer comes later, through the event loop of receiver's thread, and only
// while receiver exists. A desktop session manager that accepted ends the
// program itself, as it closes every application; no answer comes then,
// unless the session is still running long after (Refused: cancelled).
class SessionExit {
public:
    using Answer = std::function<void(const ExitOutcome &)>;

    virtual ~SessionExit() = default;

    virtual void requestExit(const ExitRequest &request, QObject *receiver, Answer answer) = 0;
};
