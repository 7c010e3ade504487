/*
 * Carries a log off, power off or reboot request to a service that can perform it and reports a
 * single answer back. requestExit makes an Attempt owned by this object; an unforced request goes
 * first to a session manager on the session bus, and a forced one goes straight to logind through
 * LogindExit on the system bus. The session path falls back to logind when there is no session
 * bus, or when no session manager runs on it. Each path ends in Attempt::finish, which logs the
 * outcome, passes it to the callback if the receiver still exists, and deletes the attempt.
 */
#include "platform/DesktopSessionExit.h"

#include "platform/BusConnector.h"
#include "platform/LogindExit.h"
#include "platform/SystemLog.h"

#include <QPointer>

namespace {

// Appended to a NoAnswer reason once a request has been sent.
const QString mayStillHappen = QStringLiteral("; the system may still carry out the request");
// Appended when connecting to a bus timed out, before any request went out.
const QString nothingSent = QStringLiteral("; nothing was sent");

// Only the three session-ending actions have words; any other action, such as Suspend, gives an
// empty string.
QString actionText(ExitAction action) {
    switch (action) {
    case ExitAction::LogOff:
        return QStringLiteral("log off");
    case ExitAction::PowerOff:
        return QStringLiteral("power off");
    case ExitAction::Reboot:
        return QStringLiteral("reboot");
    }
    return QString();
}

} // namespace

// One request on its way: the context of its calls and timers, gone with
// them once the answer is out.
class DesktopSessionExit::Attempt : public QObject {
public:
    Attempt(const ExitRequest &request, QObject *receiver, Answer answer, QObject *parent)
        : QObject(parent), request(request), m_receiver(receiver), m_answer(std::move(answer)) {}

    const ExitRequest request;

    QString action() const { return actionText(request.action); }

    // The provider is placed before the reason: provider "the system bus" with reason "timeout"
    // reaches the receiver as "the system bus: timeout".
    void finish(const ExitOutcome &outcome, const QString &provider) {
        switch (outcome.kind) {
        case ExitOutcome::Kind::Accepted:
            platform::logNotice(QStringLiteral("%1 accepted by %2").arg(action(), provider));
            break;
        case ExitOutcome::Kind::Refused:
            platform::logWarning(
                QStringLiteral("%1 refused by %2: %3").arg(action(), provider, outcome.reason));
            break;
        case ExitOutcome::Kind::NoAnswer:
            platform::logWarning(QStringLiteral("%1: no answer from %2: %3")
                                     .arg(action(), provider, outcome.reason));
            break;
        }
        // The receiver is held through a QPointer, so a receiver destroyed in the meantime gets no
        // answer, and the attempt is still deleted.
        if (m_receiver) {
            m_answer({outcome.kind, provider + QLatin1String(": ") + outcome.reason});
        }
        // Deferred deletion, because finish runs inside callbacks whose context is this attempt.
        deleteLater();
    }

    // A failed connection to a bus: nothing reached anyone there.
    void finishUnconnected(const BusConnector::Result &result, const QString &bus) {
        // A connection timeout becomes NoAnswer with "nothing was sent" appended; any other
        // failure becomes Refused with the detail as it came.
        const bool timedOut = result.kind == BusConnector::Result::Kind::NoAnswer;
        finish({timedOut ? ExitOutcome::Kind::NoAnswer : ExitOutcome::Kind::Refused,
                result.detail + (timedOut ? nothingSent : QString())},
               bus);
    }

private:
    QPointer<QObject> m_receiver;
    Answer m_answer;
};

DesktopSessionExit::DesktopSessionExit(QObject *parent) : DesktopSessionExit(Timeouts(), parent) {
}

DesktopSessionExit::DesktopSessionExit(Timeouts timeouts, QObject *parent)
    : QObject(parent), m_timeouts(timeouts) {
}

void DesktopSessionExit::requestExit(const ExitRequest &request, QObject *receiver, Answer answer) {
    // Parented to this object, so attempts still open are destroyed along with it.
    auto *attempt = new Attempt(request, receiver, std::move(answer), this);
    platform::logNotice(QStringLiteral("exit request: %1, %2")
                            .arg(attempt->action(), request.forced ? QStringLiteral("forced")
                                                                   : QStringLiteral("not forced")));
    // A forced request skips the session manager.
    if (request.forced) {
        askLogind(attempt);
    } else {
        askSessionManager(attempt);
    }
}

void DesktopSessionExit::askSessionManager(Attempt *attempt) {
    const QString sessionBus = QStringLiteral("the session bus");
    BusConnector::connect(
        BusConnector::Bus::Session, m_timeouts.connectMs, attempt,
        [this, attempt, sessionBus](const BusConnector::Result &result) {
            using Kind = BusConnector::Result::Kind;
            // Only a missing session bus falls back to logind; a timeout or an error ends the
            // attempt.
            if (result.kind == Kind::Absent) {
                platform::logNotice(QStringLiteral("no session bus (%1)").arg(result.detail));
                askLogind(attempt);
                return;
            }
            if (result.kind != Kind::Connected) {
                attempt->finishUnconnected(result, sessionBus);
                return;
            }
            // Shared by the callbacks: it starts as "the session bus" and becomes the manager's
            // display name once one is found, so finish names the service that was actually asked.
            auto provider = std::make_shared<QString>(sessionBus);
            SessionManagerExit::request(
                *result.connection, attempt->request, {m_timeouts.callMs, m_timeouts.sessionEndMs},
                attempt,
                [provider](const SessionManagerExit::Manager &manager) {
                    *provider = manager.displayName;
                    platform::logNotice(
                        QStringLiteral("asking %1 (%2.%3)")
                            .arg(manager.displayName, manager.interface, manager.method));
                },
                [attempt](const SessionManagerExit::Manager &manager) {
                    platform::logNotice(
                        QStringLiteral("%1 accepted by %2; it closes the applications, Zelk "
                                       "included, and ends the session")
                            .arg(attempt->action(), manager.displayName));
                },
                [this, attempt, provider](const std::optional<ExitOutcome> &outcome) {
                    // An empty outcome means no session manager was found, so the request moves on
                    // to logind.
                    if (!outcome) {
                        platform::logNotice(
                            QStringLiteral("no session manager runs on the session bus"));
                        askLogind(attempt);
                        return;
                    }
                    ExitOutcome told = *outcome;
                    // The request was sent, so it may still be carried out later.
                    if (told.kind == ExitOutcome::Kind::NoAnswer) {
                        told.reason += mayStillHappen;
                    }
                    attempt->finish(told, *provider);
                });
        });
}

void DesktopSessionExit::askLogind(Attempt *attempt) {
    const QString logind = QLatin1String(LogindExit::displayName);
    BusConnector::connect(
        BusConnector::Bus::System, m_timeouts.connectMs, attempt,
        [this, attempt, logind](const BusConnector::Result &result) {
            // This path has no fallback: any result other than Connected, Absent included, ends
            // the attempt.
            if (result.kind != BusConnector::Result::Kind::Connected) {
                attempt->finishUnconnected(result, QStringLiteral("the system bus"));
                return;
            }
            platform::logNotice(QStringLiteral("asking %1 (org.freedesktop.login1)").arg(logind));
            LogindExit::request(*result.connection, attempt->request, m_timeouts.callMs, attempt,
                                [attempt, logind](const ExitOutcome &outcome) {
                                    ExitOutcome told = outcome;
                                    if (told.kind == ExitOutcome::Kind::NoAnswer) {
                                        told.reason += mayStillHappen;
                                    }
                                    attempt->finish(told, logind);
                                });
        });
}
