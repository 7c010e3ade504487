// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/LaunchTokens.h"

#include <algorithm>

namespace platform {

namespace {

const QString activationTokenKey = QStringLiteral("activation-token");
const QString startupIdKey = QStringLiteral("desktop-startup-id");

// An implausible token becomes an empty string, which platformData() and the callers treat as no
// token.
QString plausibleOrEmpty(const QString &token) {
    return LaunchTokens::isPlausible(token) ? token : QString();
}

QString plausibleValue(const QVariantMap &platformData, const QString &key) {
    const QVariant value = platformData.value(key);
    // Only a value whose type is exactly QString counts. A number or byte array under the key
    // gives no token and is not converted.
    if (value.metaType() != QMetaType::fromType<QString>()) {
        return {};
    }
    return plausibleOrEmpty(value.toString());
}

} // namespace

LaunchTokens LaunchTokens::fromEnvironment() {
    return {plausibleOrEmpty(qEnvironmentVariable("XDG_ACTIVATION_TOKEN")),
            plausibleOrEmpty(qEnvironmentVariable("DESKTOP_STARTUP_ID"))};
}

QVariantMap LaunchTokens::platformData() const {
    QVariantMap data;
    // Empty tokens are left out, so a start with neither token sends an empty map.
    if (!activationToken.isEmpty()) {
        data.insert(activationTokenKey, activationToken);
    }
    if (!startupId.isEmpty()) {
        data.insert(startupIdKey, startupId);
    }
    return data;
}

LaunchTokens LaunchTokens::fromPlatformData(const QVariantMap &platformData) {
    return {plausibleValue(platformData, activationTokenKey),
            plausibleValue(platformData, startupIdKey)};
}

// Allows only characters 0x21 to 0x7E. "abc def" fails on its space, and a 1025-character token
// fails on length, as does anything non-ASCII or a control character.
bool LaunchTokens::isPlausible(const QString &token) {
    return !token.isEmpty() && token.size() <= maximumLength &&
           std::all_of(token.cbegin(), token.cend(),
                       [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

} // namespace platform
