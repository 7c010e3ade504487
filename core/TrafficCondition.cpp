// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/TrafficCondition.h"

#include "core/FormatText.h"
#include "core/Options.h"
#include "core/RateText.h"

using platform::Traffic;
using platform::TrafficSource;

TrafficCondition::TrafficCondition(std::unique_ptr<TrafficSource> source)
    : m_source(std::move(source)) {
}

ActivityCondition::Reading TrafficCondition::read(const Options &options, const QDeadlineTimer &) {
    const double threshold = options.activity.value(name());
    const QString &label = options.activityTexts.of(name()).holds;
    // The negated test also turns the condition off for NaN. Forgetting the earlier read means the
    // tick after it is turned back on only sets a baseline.
    if (!(threshold > 0)) {
        m_readBefore = false;
        return {State::Off, {}, {}, std::nullopt};
    }
    const std::optional<Traffic> traffic = m_source->readSincePrevious();
    // A reading counts only if the previous tick also read the source. The first read after the
    // condition was off or skipped reports Unknown, even though it has advanced the source.
    const bool comparable = m_readBefore;
    m_readBefore = true;
    if (!comparable) {
        return {State::Unknown,
                FormatText::fill(options.activityTexts.trafficFirstReading, {label}),
                name() + QStringLiteral(": first reading"), std::nullopt};
    }
    // A missing reading or an elapsed time of zero or less is refused before the division below.
    if (!traffic || traffic->elapsed.count() <= 0) {
        return {State::Unknown, FormatText::fill(options.activityTexts.trafficUnreadable, {label}),
                name() + QStringLiteral(" traffic cannot be read"), std::nullopt};
    }
    const double seconds = std::chrono::duration<double>(traffic->elapsed).count();
    const double bytesPerSecond = static_cast<double>(traffic->bytes) / seconds;
    // The threshold is in KB of 1000 bytes. With a threshold of 500 and 3,000,000 bytes over 2 s,
    // the rate is 1,500,000 B/s, above 500,000, so the reading is Active.
    if (bytesPerSecond <= threshold * 1000) {
        return {State::Quiet, {}, {}, std::nullopt};
    }
    const QString rate = RateText::perSecond(bytesPerSecond);
    return {State::Active, label + QLatin1Char(' ') + rate, name() + QLatin1Char(' ') + rate,
            std::nullopt};
}
