// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/ExitModeTexts.h"

namespace ExitModeTexts {

// The statics are built on the first call and live on, so the references returned stay valid for
// callers that keep them.
const Words &builtIn(ExitMode mode) {
    static const Words shutDown{QStringLiteral("Windowsを終了"), QStringLiteral("Windows終了"),
                                QStringLiteral("Windowsを終了")};
    static const Words restart{QStringLiteral("再起動"), QStringLiteral("再起動"),
                               QStringLiteral("再起動")};
    // The test mode has only an action. Its menu item and option are empty because it has no place
    // on the menu or in the dialog.
    static const Words pretend{QStringLiteral("終了するふり"), QString(), QString()};
    static const Words suspend{QStringLiteral("スリープ"), QStringLiteral("スリープ"),
                               QStringLiteral("スリープ")};
    static const Words hibernate{QStringLiteral("休止状態に"), QStringLiteral("休止状態"),
                                 QStringLiteral("休止状態")};
    switch (mode) {
    // ShutDown leaves the switch and falls through to the return below, which also serves any
    // value outside the listed modes.
    case ExitMode::ShutDown:
        break;
    case ExitMode::Restart:
        return restart;
    case ExitMode::Pretend:
        return pretend;
    case ExitMode::Suspend:
        return suspend;
    case ExitMode::Hibernate:
        return hibernate;
    }
    return shutDown;
}

} // namespace ExitModeTexts
