#include "ui/UiLog.h"

Q_LOGGING_CATEGORY(uiLog, "zelk.ui")
