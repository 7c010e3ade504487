// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exit/RefusalTexts.h"
#include "platform/session/SessionExit.h"

#include <QString>

// What a window says when a request to end the session came to nothing,
// the same from the countdown and from the main window that waited for the
// session to end: the notice for people and the line for standard error.
struct RefusalNotice {
    // The heading, then why in plain words.
    QString text;
    // The heading, then the answer in the words of the bus.
    QString logLine;

    static RefusalNotice of(const platform::ExitOutcome &answer,
                            const RefusalTexts &texts = RefusalTexts());
};
