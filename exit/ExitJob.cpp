// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/ExitJob.h"

using platform::ExitAction;
using platform::ExitOutcome;
using platform::ExitRequest;
using platform::SessionExit;

ExitJob::ExitJob(SessionExit &platform, const ExitRequest &request, QObject *parent)
    : QObject(parent), m_platform(platform), m_request(request) {
}

// The platform answers only while its receiver, this object, exists.
ExitJob::~ExitJob() = default;

void ExitJob::start() {
    if (m_started) {
        return;
    }
    m_started = true;
    m_platform.requestExit(m_request, this,
                           [this](const ExitOutcome &outcome) { answer(outcome); });
}

bool ExitJob::isSleep() const {
    return m_request.action == ExitAction::Suspend || m_request.action == ExitAction::Hibernate;
}

// Nothing is heard once the job has finished: a last answer is final.
void ExitJob::answer(const ExitOutcome &outcome) {
    if (m_finished) {
        return;
    }
    m_outcome = outcome;
    if (outcome.kind == ExitOutcome::Kind::SessionEnding) {
        Q_EMIT sessionEndAccepted(outcome);
        return;
    }
    m_finished = true;
    Q_EMIT finished(outcome);
}
