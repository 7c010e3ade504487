// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiLog.h"

Q_LOGGING_CATEGORY(uiLog, "zelk.ui")
