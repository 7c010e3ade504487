// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/InhibitorCondition.h"

#include "core/FormatText.h"
#include "core/Options.h"

#include <algorithm>

using platform::LockReport;
using platform::LockSource;

InhibitorCondition::InhibitorCondition(std::unique_ptr<LockSource> source)
    : m_source(std::move(source)) {
}

QString InhibitorCondition::name() const {
    return QStringLiteral("inhibitor");
}

// The question goes out here, only while the setting is on, and read collects the answers within
// its own deadline.
void InhibitorCondition::prepare(const Options &options, const QDeadlineTimer &deadline) {
    if (options.activity.isOn(name())) {
        m_source->ask(deadline);
    }
}

ActivityCondition::Reading InhibitorCondition::read(const Options &options,
                                                    const QDeadlineTimer &deadline) {
    // An off condition returns before asking for answers, so a source not asked in prepare is
    // never waited on.
    if (!options.activity.isOn(name())) {
        return {State::Off, {}, {}, std::nullopt};
    }
    const QList<LockReport> reports = m_source->answers(deadline);
    using LockState = LockReport::State;
    const auto withState = [&reports](LockState state) {
        return std::find_if(reports.begin(), reports.end(),
                            [state](const LockReport &report) { return report.state == state; });
    };
    // A held lock is looked for first, so a failing place cannot hide an application that holds;
    // the holder's name, or the place when it has none, fills %1 of the holds text.
    if (const auto held = withState(LockState::Held); held != reports.end()) {
        const QString holder = held->holder.isEmpty() ? held->place : held->holder;
        return {State::Active, FormatText::fill(options.activityTexts.of(name()).holds, {holder}),
                QStringLiteral("an application asks to stay on (%1): %2")
                    .arg(held->place,
                         held->holder.isEmpty() ? QStringLiteral("unnamed") : held->holder),
                std::nullopt};
    }
    // No lock is held, but a place that did not answer makes the count wait as Unknown.
    if (const auto failed = withState(LockState::Failed); failed != reports.end()) {
        return {State::Unknown, options.activityTexts.of(name()).unknown,
                QStringLiteral("application locks cannot be asked (%1): %2")
                    .arg(failed->place, failed->problem),
                std::nullopt};
    }
    // With no Held, Failed or Free report, an empty list included, no place keeps locks here.
    if (withState(LockState::Free) == reports.end()) {
        return {State::Unavailable,
                {},
                QStringLiteral("application locks (neither systemd-logind nor the desktop keeps "
                               "them here)"),
                std::nullopt};
    }
    // At least one place answered free and none holds.
    return {State::Quiet, {}, {}, std::nullopt};
}
