/*
 * Defines the platform logging category under the name zelk.platform.
 */
#include "platform/PlatformLog.h"

Q_LOGGING_CATEGORY(platformLog, "zelk.platform")
