// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Add-in files that are there but cannot be used.
Q_DECLARE_LOGGING_CATEGORY(addinLog)
