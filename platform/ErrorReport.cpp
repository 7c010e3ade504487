/*
 * Writes a line to standard error in the locale's encoding and flushes it at once.
 */
#include "platform/ErrorReport.h"

#include <cstdio>

namespace platform {

void reportError(const QString &line) {
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace platform
