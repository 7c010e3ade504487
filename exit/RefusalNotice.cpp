// SPDX-License-Identifier: GPL-3.0-or-later
#include "exit/RefusalNotice.h"

#include "exit/RefusalText.h"

// Both lines start with the same heading; the notice goes on in the given words, the log line with
// the answer's raw reason.
RefusalNotice RefusalNotice::of(const platform::ExitOutcome &answer, const RefusalTexts &texts) {
    const QString heading = RefusalText::heading(answer, texts);
    return {heading + QLatin1Char('\n') + RefusalText::explain(answer, texts),
            heading + QLatin1Char('\n') + answer.reason};
}
