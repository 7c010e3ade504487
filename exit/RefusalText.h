// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exit/RefusalTexts.h"
#include "platform/session/SessionExit.h"

#include <QString>

// Why a request to end the session came to nothing, as a sentence a person
// understands: for the errors that are met every day (not allowed, blocked by
// an application, no answer), in plain words; for any other, the answer as
// it came. The error's own name stays in the log and on standard error. The
// words are the built-in ones unless others are given.
namespace RefusalText {

// The first line of the notice: the request was refused, or not answered.
QString heading(const platform::ExitOutcome &answer, const RefusalTexts &texts = RefusalTexts());

QString explain(const platform::ExitOutcome &answer, const RefusalTexts &texts = RefusalTexts());

} // namespace RefusalText
