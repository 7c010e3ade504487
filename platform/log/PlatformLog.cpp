// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/log/PlatformLog.h"

namespace platform {

Q_LOGGING_CATEGORY(platformLog, "zelk.platform")

} // namespace platform
