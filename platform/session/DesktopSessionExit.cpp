#include "platform/session/DesktopSessionExit.h"

#include "platform/dbus/BusConnector.h"
#include "platform/log/SystemLog.h"
#include "platform/session/LogindExit.h"

#include <QPointer>

namespace platform {

namespace {

const QString mayStillHappen = QStringLiteral("; the system may still carry out the request");
const QString nothingSent = QStringLiteral("; nothing was sent");

QString actionText(ExitAction action) {
    switch (action) {
    case ExitAction::LogOff:
        return QStringLiteral("log off");
    case ExitAction::PowerOff:
        return QStringLiteral("power off");
    case ExitAction::Reboot:
        return QStringLiteral("reboot");
    case ExitAction::Suspend:
        return QStringLiteral("suspend");
    case ExitAction::Hibernate:
        return QStringLiteral("hibernate");
    }
    return QString();
}

bool isSleep(ExitAction action) {
    return action == ExitAction::Suspend || action == ExitAction::Hibernate;
}

} // namespace

// One request on its way: the context of its calls and timers, gone with
// them once the answer is out, or once nobody waits for it any more.
class DesktopSessionExit::Attempt : public QObject {
public:
    Attempt(const ExitRequest &request, QObject *receiver, Answer answer, QObject *parent)
        : QObject(parent), request(request), m_receiver(receiver), m_answer(std::move(answer)) {
        // Deleting this object drops every call and timer still to come, so
        // that no further step, no other provider, follows.
        if (receiver) {
            QObject::connect(receiver, &QObject::destroyed, this, [this] { abandon(); });
        }
    }

    const ExitRequest request;

    QString action() const { return actionText(request.action); }

    // The request itself is on its way to provider.
    void sending(const QString &provider) {
        m_sentTo = provider;
        m_pendingAt = provider;
    }

    // Told before the final answer, which may never come: the session
    // manager closes the program along with the session.
    void sessionEnding(const QString &provider) {
        m_pendingAt = provider;
        m_sessionEnding = true;
        ExitOutcome outcome;
        outcome.kind = ExitOutcome::Kind::SessionEnding;
        outcome.provider = provider;
        outcome.requestSent = true;
        tell(outcome);
    }

    void finish(const ExitOutcome &outcome, const QString &provider) {
        ExitOutcome told = outcome;
        told.provider = provider;
        if (told.kind == ExitOutcome::Kind::NoAnswer) {
            told.reason += told.requestSent ? mayStillHappen : nothingSent;
        }
        switch (told.kind) {
        case ExitOutcome::Kind::Accepted:
        case ExitOutcome::Kind::SessionEnding:
            platform::logNotice(QStringLiteral("%1 accepted by %2").arg(action(), provider));
            break;
        case ExitOutcome::Kind::Refused:
            platform::logWarning(
                QStringLiteral("%1 refused by %2: %3").arg(action(), provider, told.reason));
            break;
        case ExitOutcome::Kind::NoAnswer:
            platform::logWarning(
                QStringLiteral("%1: no answer from %2: %3").arg(action(), provider, told.reason));
            break;
        }
        told.reason = provider + QLatin1String(": ") + told.reason;
        m_finished = true;
        tell(told);
        deleteLater();
    }

    // A failed connection to a bus: nothing reached anyone there.
    void finishUnconnected(const BusConnector::Result &result, const QString &bus) {
        ExitOutcome outcome;
        outcome.kind = result.kind == BusConnector::Result::Kind::NoAnswer
                           ? ExitOutcome::Kind::NoAnswer
                           : ExitOutcome::Kind::Refused;
        outcome.reason = result.detail;
        finish(outcome, bus);
    }

private:
    void tell(const ExitOutcome &outcome) {
        if (m_receiver) {
            m_answer(outcome);
        }
    }

    // The receiver is gone (the countdown was called off, or the program
    // ends) before the final answer: one line says what may still happen.
    void abandon() {
        if (m_finished) {
            return;
        }
        m_finished = true;
        if (m_sessionEnding) {
            platform::logNotice(QStringLiteral("%1 request still pending at %2 as Zelk stops "
                                               "waiting: it accepted and is ending the session")
                                    .arg(action(), m_pendingAt));
        } else if (!m_sentTo.isEmpty()) {
            platform::logWarning(QStringLiteral("%1 request still pending at %2 as Zelk stops "
                                                "waiting: it was sent, so the system may still "
                                                "carry it out")
                                     .arg(action(), m_sentTo));
        } else {
            platform::logNotice(QStringLiteral("%1 request dropped before it was sent; nothing "
                                               "more is asked")
                                    .arg(action()));
        }
        deleteLater();
    }

    QPointer<QObject> m_receiver;
    Answer m_answer;
    QString m_sentTo;
    QString m_pendingAt;
    bool m_sessionEnding = false;
    bool m_finished = false;
};

DesktopSessionExit::DesktopSessionExit(QObject *parent) : DesktopSessionExit(Timeouts(), parent) {
}

DesktopSessionExit::DesktopSessionExit(Timeouts timeouts, QObject *parent)
    : QObject(parent), m_timeouts(timeouts) {
}

void DesktopSessionExit::requestExit(const ExitRequest &request, QObject *receiver, Answer answer) {
    auto *attempt = new Attempt(request, receiver, std::move(answer), this);
    platform::logNotice(QStringLiteral("exit request: %1, %2")
                            .arg(attempt->action(), request.forced ? QStringLiteral("forced")
                                                                   : QStringLiteral("not forced")));
    // Desktop session managers have no call to put the machine to sleep.
    if (request.forced || isSleep(request.action)) {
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
            if (result.kind == Kind::Absent) {
                platform::logNotice(QStringLiteral("no session bus (%1)").arg(result.detail));
                askLogind(attempt);
                return;
            }
            if (result.kind != Kind::Connected) {
                attempt->finishUnconnected(result, sessionBus);
                return;
            }
            auto provider = std::make_shared<QString>(sessionBus);
            SessionManagerExit::request(
                *result.connection, attempt->request, {m_timeouts.callMs, m_timeouts.sessionEndMs},
                attempt,
                [attempt, provider](const SessionManagerExit::Manager &manager) {
                    *provider = manager.displayName;
                    platform::logNotice(
                        QStringLiteral("asking %1 (%2.%3)")
                            .arg(manager.displayName, manager.interface, manager.method));
                    attempt->sending(manager.displayName);
                },
                [attempt](const SessionManagerExit::Manager &manager) {
                    platform::logNotice(
                        QStringLiteral("%1 accepted by %2; it closes the applications, Zelk "
                                       "included, and ends the session")
                            .arg(attempt->action(), manager.displayName));
                    attempt->sessionEnding(manager.displayName);
                },
                [this, attempt, provider](const std::optional<ExitOutcome> &outcome) {
                    if (!outcome) {
                        platform::logNotice(
                            QStringLiteral("no session manager runs on the session bus"));
                        askLogind(attempt);
                        return;
                    }
                    attempt->finish(*outcome, *provider);
                });
        });
}

void DesktopSessionExit::askLogind(Attempt *attempt) {
    const QString logind = QLatin1String(LogindExit::displayName);
    BusConnector::connect(
        BusConnector::Bus::System, m_timeouts.connectMs, attempt,
        [this, attempt, logind](const BusConnector::Result &result) {
            if (result.kind != BusConnector::Result::Kind::Connected) {
                attempt->finishUnconnected(result, QStringLiteral("the system bus"));
                return;
            }
            platform::logNotice(QStringLiteral("asking %1 (org.freedesktop.login1)").arg(logind));
            LogindExit::request(
                *result.connection, attempt->request, m_timeouts.callMs, attempt,
                [attempt, logind](const QString &) { attempt->sending(logind); },
                [attempt, logind](const ExitOutcome &outcome) {
                    attempt->finish(outcome, logind);
                });
        });
}

} // namespace platform
