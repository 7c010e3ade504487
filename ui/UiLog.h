// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// What the windows tell besides what they show: an exit that failed.
Q_DECLARE_LOGGING_CATEGORY(uiLog)
