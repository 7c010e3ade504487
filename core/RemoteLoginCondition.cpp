// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/RemoteLoginCondition.h"

#include "core/FormatText.h"
#include "core/Options.h"

using platform::RemoteLoginReport;
using platform::SessionSource;

RemoteLoginCondition::RemoteLoginCondition(std::unique_ptr<SessionSource> source)
    : m_source(std::move(source)) {
}

QString RemoteLoginCondition::name() const {
    return QStringLiteral("remote login");
}

// The question goes out only with the switch on, matching read, which then leaves the source
// alone.
void RemoteLoginCondition::prepare(const Options &options, const QDeadlineTimer &deadline) {
    if (options.activity.isOn(name())) {
        m_source->ask(deadline);
    }
}

ActivityCondition::Reading RemoteLoginCondition::read(const Options &options,
                                                      const QDeadlineTimer &deadline) {
    // Off rather than Quiet: a switched-off condition is left out altogether.
    if (!options.activity.isOn(name())) {
        return {State::Off, {}, {}, std::nullopt};
    }
    const RemoteLoginReport report = m_source->answer(deadline);
    switch (report.state) {
    case RemoteLoginReport::State::Nobody:
        // Nobody logged in remotely falls through to the Quiet reading at the end.
        break;
    case RemoteLoginReport::State::Someone:
        // The remote user's name fills both the pattern for people and the log line.
        return {State::Active,
                FormatText::fill(options.activityTexts.of(name()).holds, {report.user}),
                QStringLiteral("remote login of %1").arg(report.user), std::nullopt};
    case RemoteLoginReport::State::Absent:
        // No logind on this machine gives Unavailable, with no text for people; only the log line
        // gives the problem.
        return {State::Unavailable,
                {},
                QStringLiteral("remote logins (no systemd-logind here: %1)").arg(report.problem),
                std::nullopt};
    case RemoteLoginReport::State::Failed:
        // A question that failed is Unknown, shown with the message file's unknown text.
        return {State::Unknown, options.activityTexts.of(name()).unknown,
                QStringLiteral("sessions cannot be asked: %1").arg(report.problem), std::nullopt};
    }
    return {State::Quiet, {}, {}, std::nullopt};
}
