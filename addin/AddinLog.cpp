#include "addin/AddinLog.h"

Q_LOGGING_CATEGORY(addinLog, "zelk.addin")
