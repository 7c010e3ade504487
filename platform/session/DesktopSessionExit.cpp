// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/session/DesktopSessionExit.h"

#include "platform/log/SystemLog.h"
#include "platform/session/LogindExit.h"
#include "platform/session/SessionManagerExit.h"

#include <QPointer>

namespace platform {

namespace {

// These endings are appended to the reason of a NoAnswer outcome, chosen by whether the request
// had gone out.
const QString mayStillHappen = QStringLiteral("; the system may still carry out the request");
const QString nothingSent = QStringLiteral("; nothing was sent");

// The word for an action is used in every log line and in the reason when nothing can carry it
// out. A value outside the enum gives an empty string.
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

} // namespace

// One request on its way: the context of its calls and timers, gone with
// them once the answer is out, or once nobody waits for it any more.
class DesktopSessionExit::Attempt : public QObject {
public:
    // The parent is the DesktopSessionExit, so an attempt lives no longer than it does.
    Attempt(const ExitRequest &request, QObject *receiver, Answer answer, QObject *parent)
        : QObject(parent), request(request), m_receiver(receiver), m_answer(std::move(answer)) {
        // Deleting this object drops every call and timer still to come, so
        // that no further step, no other provider, follows.
        if (receiver) {
            // With this object as context, the connection goes away when the attempt is deleted
            // first.
            QObject::connect(receiver, &QObject::destroyed, this, [this] { abandon(); });
        }
    }

    const ExitRequest request;

    QString action() const { return actionText(request.action); }

    // The request itself is on its way to provider.
    void sending(const QString &provider) {
        // m_sentTo records that the request left, which abandon uses to warn that it may still
        // happen. m_pendingAt follows whoever holds the request now.
        m_sentTo = provider;
        m_pendingAt = provider;
    }

    void answered(const ExitOutcome &outcome) {
        // SessionEnding is not final, so the attempt stays alive for the provider's later answer.
        if (outcome.kind == ExitOutcome::Kind::SessionEnding) {
            sessionEnding(outcome);
        } else {
            finish(outcome);
        }
    }

    // Told before the final answer, which may never come: the session
    // manager closes the program along with the session.
    void sessionEnding(const ExitOutcome &outcome) {
        platform::logNotice(QStringLiteral("%1 accepted by %2; it closes the applications, Zelk "
                                           "included, and ends the session")
                                .arg(action(), outcome.provider));
        m_pendingAt = outcome.provider;
        m_sessionEnding = true;
        tell(outcome);
    }

    void finish(const ExitOutcome &outcome) {
        // The copy leaves the provider's outcome as it was, while the reason gains an ending and
        // the provider's name.
        ExitOutcome told = outcome;
        const QString provider = outcome.provider;
        if (told.kind == ExitOutcome::Kind::NoAnswer) {
            // For example, "timed out" with requestSent becomes "timed out; the system may still
            // carry out the request".
            told.reason += told.requestSent ? mayStillHappen : nothingSent;
        }
        switch (told.kind) {
        case ExitOutcome::Kind::Accepted:
        // SessionEnding arriving as a final answer is logged like Accepted.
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
        // The receiver gets the reason prefixed with the provider, for example "X: timed out;
        // nothing was sent". The log lines above name the provider separately.
        told.reason = provider + QLatin1String(": ") + told.reason;
        // This keeps abandon quiet if the receiver is destroyed after the answer but before
        // deleteLater runs.
        m_finished = true;
        tell(told);
        // Deletion waits for the event loop, because finish runs inside a provider's callback that
        // still holds this pointer.
        deleteLater();
    }

private:
    void tell(const ExitOutcome &outcome) {
        // QPointer turns null once the receiver is destroyed, so no answer reaches a dead object.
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
        // Three cases are told apart. The session is ending, the request was sent and may still be
        // carried out, or it never left and nothing more happens.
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
    : DesktopSessionExit(desktopProviders(timeouts), parent) {
}

DesktopSessionExit::DesktopSessionExit(Providers providers, QObject *parent)
    : QObject(parent), m_providers(std::move(providers)) {
}

DesktopSessionExit::~DesktopSessionExit() = default;

DesktopSessionExit::Providers DesktopSessionExit::desktopProviders(Timeouts timeouts) {
    Providers providers;
    providers.push_back(std::make_unique<SessionManagerExit>(
        SessionManagerExit::Timeouts{timeouts.connectMs, timeouts.callMs, timeouts.sessionEndMs}));
    providers.push_back(
        std::make_unique<LogindExit>(LogindExit::Timeouts{timeouts.connectMs, timeouts.callMs}));
    return providers;
}

void DesktopSessionExit::requestExit(const ExitRequest &request, QObject *receiver, Answer answer) {
    // The attempt belongs to this object and deletes itself once it has finished or been
    // abandoned.
    auto *attempt = new Attempt(request, receiver, std::move(answer), this);
    platform::logNotice(QStringLiteral("exit request: %1, %2")
                            .arg(attempt->action(), request.forced ? QStringLiteral("forced")
                                                                   : QStringLiteral("not forced")));
    askFrom(0, attempt);
}

void DesktopSessionExit::askFrom(std::size_t index, Attempt *attempt) {
    // Providers that do not take the request are skipped. Starting at index lets notHere resume
    // right after the provider that declined.
    while (index < m_providers.size() && !m_providers[index]->takes(attempt->request)) {
        ++index;
    }
    // With no provider left, the request ends Refused in Zelk's name, for example "nothing here
    // can hibernate".
    if (index == m_providers.size()) {
        ExitOutcome nobody;
        nobody.kind = ExitOutcome::Kind::Refused;
        nobody.reason = QStringLiteral("nothing here can %1").arg(attempt->action());
        nobody.provider = QStringLiteral("Zelk");
        attempt->finish(nobody);
        return;
    }
    ExitProvider::Reply reply;
    // The attempt is also given to the provider as the context of its calls, so deleting the
    // attempt drops them and these callbacks never run on a dead object.
    reply.sending = [attempt](const QString &provider) { attempt->sending(provider); };
    // notHere moves on in the order of m_providers; desktopProviders puts the session manager
    // before logind.
    reply.notHere = [this, index, attempt] { askFrom(index + 1, attempt); };
    reply.answered = [attempt](const ExitOutcome &outcome) { attempt->answered(outcome); };
    m_providers[index]->request(attempt->request, attempt, std::move(reply));
}

} // namespace platform
