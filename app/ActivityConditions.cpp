// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ActivityConditions.h"

#include "core/ActivityCondition.h"
#include "core/ActivityConditionRows.h"

// Builds one condition per row by calling each row's make, in the order ActivityConditionRows::all
// gives, so the sampler receives them in that order.
ActivitySampler::Conditions activityConditions() {
    ActivitySampler::Conditions conditions;
    for (const ActivityConditionRow &row : ActivityConditionRows::all())
        conditions.push_back(row.make());
    return conditions;
}
