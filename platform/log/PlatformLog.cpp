#include "platform/log/PlatformLog.h"

namespace platform {

Q_LOGGING_CATEGORY(platformLog, "zelk.platform")

} // namespace platform
