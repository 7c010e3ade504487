// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into zelk with LD_PRELOAD by the end-to-end tests: moves the
// boot-time clock ahead by the seconds written in the file named by
// ZELK_E2E_BOOTTIME_AHEAD (none while the file is missing or empty), as a
// suspend of that length would, while the monotonic clock goes on as before.
// Every other clock is left alone.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long secondsAhead() {
    const char *path = std::getenv("ZELK_E2E_BOOTTIME_AHEAD");
    if (!path) {
        return 0;
    }
    std::FILE *file = std::fopen(path, "re");
    if (!file) {
        return 0;
    }
    long seconds = 0;
    if (std::fscanf(file, "%ld", &seconds) != 1) {
        seconds = 0;
    }
    std::fclose(file);
    return seconds;
}

} // namespace

extern "C" int clock_gettime(clockid_t clock, timespec *now) noexcept {
    using Real = int (*)(clockid_t, timespec *);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int result = real(clock, now);
    if (result == 0 && clock == CLOCK_BOOTTIME) {
        now->tv_sec += secondsAhead();
    }
    return result;
}
