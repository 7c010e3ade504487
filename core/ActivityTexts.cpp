// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivityTexts.h"

#include "core/ActivityConditionRows.h"

const ActivityTexts::ConditionWords &ActivityTexts::of(const QString &name) const {
    // A static empty pair, so that a name without a row still gets a reference that lives past the
    // call.
    static const ConditionWords none;
    const auto words = conditions.constFind(name);
    return words == conditions.constEnd() ? none : *words;
}

QHash<QString, ActivityTexts::ConditionWords> ActivityTexts::builtInConditionWords() {
    QHash<QString, ConditionWords> words;
    for (const ActivityConditionRow &row : ActivityConditionRows::all())
        words.insert(row.name, {row.holds.builtIn, row.unknown.builtIn});
    return words;
}
