// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ActivitySettings.h"

#include "core/ActivityConditionRows.h"

double ActivitySettings::value(const ActivityConditionRow &row) const {
    // A condition that was never set takes its row's default, through QHash::value with a
    // fallback.
    return m_values.value(row.name, row.defaultValue);
}

double ActivitySettings::value(const QString &name) const {
    if (const auto set = m_values.constFind(name); set != m_values.constEnd())
        return *set;
    // A name that was never set and has no row gives 0, which isOn treats as off.
    const ActivityConditionRow *row = ActivityConditionRows::find(name);
    return row ? row->defaultValue : 0;
}
