// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SleepOffReason.h"

#include "addin/MessageAddin.h"
#include "platform/session/SleepAvailability.h"

namespace SleepOffReason {

std::optional<QString> text(const QString &logindWord, const MessageAddin &addin) {
    // Nothing is returned for an allowed word, and the caller offers the choice.
    if (platform::SleepAvailability::allows(logindWord)) {
        return std::nullopt;
    }
    if (logindWord == QLatin1String("no")) {
        // The setup dialog's message 28, the built-in text standing in where the message file has
        // none.
        return addin.textOr(28, MessageAddin::SetupDialog,
                            QStringLiteral("このユーザーには許可されていません (systemd-logind)"));
    }
    if (logindWord == QLatin1String("na")) {
        return addin.textOr(29, MessageAddin::SetupDialog,
                            QStringLiteral("このマシンではできません (systemd-logind)"));
    }
    // Any word other than the allowed ones, "no" and "na" ends here, with message 30.
    return addin.textOr(30, MessageAddin::SetupDialog,
                        QStringLiteral("できるかどうか、systemd-logind から答えがありません"));
}

} // namespace SleepOffReason
