#include "platform/log/PlatformLog.h"

Q_LOGGING_CATEGORY(platformLog, "zelk.platform")
