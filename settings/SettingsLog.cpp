// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsLog.h"

// Gives the qCWarning lines of the settings code the name "zelk.settings", by which Qt's logging
// rules can filter them.
Q_LOGGING_CATEGORY(settingsLog, "zelk.settings")
