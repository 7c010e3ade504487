// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

class MessageAddin;

// Why a way to sleep is not offered, by logind's word for it: "no" (not for
// this user), "na" (not on this machine), anything else but "yes" and
// "challenge" (no answer). The setup dialog's messages 28 to 30 give the
// words, built-in where the message file has none; the run-now menu and the
// setup dialog say the same. Nothing when it is offered.
namespace SleepOffReason {

std::optional<QString> text(const QString &logindWord, const MessageAddin &addin);

} // namespace SleepOffReason
