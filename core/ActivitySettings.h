// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>

struct ActivityConditionRow;

// The settings of the activity conditions, one value a row of
// ActivityConditionRows, by the condition's name: a threshold, or a switch
// as 0 or 1. A value that was never set is the row's default.
class ActivitySettings {
public:
    double value(const ActivityConditionRow &row) const;
    // Of the row of that name; 0 (off) for a name without a row.
    double value(const QString &name) const;
    // Whether the condition is to be read: a threshold or a switch above 0.
    // NaN is not.
    bool isOn(const QString &name) const { return value(name) > 0; }
    void set(const QString &name, double value) { m_values.insert(name, value); }

    bool operator==(const ActivitySettings &) const = default;

private:
    QHash<QString, double> m_values;
};
