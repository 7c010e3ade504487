// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// Settings that could not be read, set up or saved.
Q_DECLARE_LOGGING_CATEGORY(settingsLog)
