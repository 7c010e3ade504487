// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CountDownNoticeText.h"

#include "ui/CountDownSentence.h"

// Only an empty action label is replaced; other empty labels are simply dropped by join, with no
// blank left where they stood.
QString CountDownNoticeText::compose(const Sentence &sentence, const QString &builtInAction) {
    const QString action = sentence.action.isEmpty() ? builtInAction : sentence.action;
    return CountDownSentence::join(
        {sentence.before, sentence.count, sentence.between, action, sentence.after});
}
