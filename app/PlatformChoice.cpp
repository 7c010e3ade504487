// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PlatformChoice.h"

namespace PlatformChoice {

namespace {

// Qt reads -platform and --platform, each followed by its value.
bool namesAPlatform(const QStringList &arguments) {
    // Starts at 1 to skip the program's name and stops one short of the end, so a -platform given
    // as the last word, with no value after it, does not count.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("-platform") || argument == QLatin1String("--platform")) {
            return true;
        }
    }
    return false;
}

} // namespace

Environment fromProcessEnvironment() {
    return {qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("ZELK_QPA_PLATFORM")};
}

// Precedence runs: a platform on the command line, then ZELK_QPA_PLATFORM, then xcb where DISPLAY
// is set; an empty variable counts as unset, and nothing returned leaves QT_QPA_PLATFORM as it is.
std::optional<QString> qtPlatformFor(const QStringList &arguments, const Environment &environment) {
    if (namesAPlatform(arguments)) {
        return std::nullopt; // Qt takes the command line's platform over any variable
    }
    if (!environment.zelkPlatform.isEmpty()) {
        return environment.zelkPlatform;
    }
    // Any non-empty DISPLAY picks xcb, whether it points at an X11 desktop or at XWayland.
    if (!environment.display.isEmpty()) {
        return QStringLiteral("xcb");
    }
    return std::nullopt;
}

QString nativeWaylandNote() {
    return QStringLiteral(
        "Zelk: running natively on Wayland, where a program cannot keep its window above the "
        "others: the countdown may fall behind other windows, leaves the keyboard alone until "
        "you tab to its button, and the window does not keep its position. The desktop "
        "notification, which counts down with it and can cancel it, is then the reliable sign. "
        "Without -platform and ZELK_QPA_PLATFORM, Zelk runs through XWayland where it can.");
}

} // namespace PlatformChoice
