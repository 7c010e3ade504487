// SPDX-License-Identifier: GPL-3.0-or-later
#include "addin/AddinLog.h"

// Defines the zelk.addin category, under which AddinIcon warns about unreadable icons.
Q_LOGGING_CATEGORY(addinLog, "zelk.addin")
