// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the monitoring core has to tell: what holds an armed count, and a
// reading thread that could not be started.
Q_DECLARE_LOGGING_CATEGORY(coreLog)
