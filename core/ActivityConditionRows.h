// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ActivityConditionRow.h"

#include <QList>
#include <QStringView>

// The activity conditions Zelk watches, one row each, in the order they are
// read and shown: the processor first, as its reading carries the figure the
// window shows. Adding a condition is its class and its row here.
namespace ActivityConditionRows {

const QList<ActivityConditionRow> &all();
// The row of that name, or none.
const ActivityConditionRow *find(QStringView name);

} // namespace ActivityConditionRows
