// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantMap>

namespace platform {

// What a launcher hands a program it starts, so that the window the program
// brings up may take the focus: an xdg-activation token on Wayland
// (XDG_ACTIVATION_TOKEN) and a startup-notification id on X11
// (DESKTOP_STARTUP_ID). A second start of Zelk shows no window of its own: it
// passes both to the running Zelk in the platform data of
// org.freedesktop.Application's Activate, under the names GApplication uses,
// and the running Zelk brings its window up with them.
struct LaunchTokens {
    QString activationToken;
    QString startupId;

    // Read before Qt starts: Qt's X11 platform takes DESKTOP_STARTUP_ID out of
    // the environment. A value that is no plausible token is left out.
    static LaunchTokens fromEnvironment();

    // "activation-token" and "desktop-startup-id", each only when there is one.
    QVariantMap platformData() const;

    // The tokens in the platform data another process sent; a value that is
    // not a plausible token (not text, empty, overlong, or with blanks or
    // control characters) is left out, since it goes into the environment.
    static LaunchTokens fromPlatformData(const QVariantMap &platformData);

    // Printable ASCII without blanks, at most maximumLength characters: what
    // launchers make, and nothing that could break an environment variable.
    static bool isPlausible(const QString &token);

    static constexpr qsizetype maximumLength = 1024;
};

} // namespace platform
