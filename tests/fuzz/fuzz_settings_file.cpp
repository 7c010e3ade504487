// SPDX-License-Identifier: GPL-3.0-or-later
// Any zelk.ini: loading it gives settings that may be huge but are never
// infinite or NaN, and a window position that is finite; the monitor gets a
// timer interval it can use; saving and loading again keeps every value
// within the writing rule's precision.
#include "FuzzTempDir.h"
#include "ScreenAndWindow.h"
#include "core/ExitReservationMonitor.h"
#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include <QByteArray>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

std::array<double, 5> numbers(const Options &options) {
    return {options.IntervalSec, options.StartExitSec, options.StartExitRate, options.CountDownSec,
            options.HowToExit};
}

bool closeEnough(double reread, double value) {
    return std::abs(reread - value) <= std::abs(value) * 1e-14;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(FuzzTempDir::writeFile(
        QStringLiteral("zelk.ini"), QByteArray(reinterpret_cast<const char *>(data), size)));
    Options options;
    WindowPlacement placement = screenAndWindow();
    settings.setFile2Options(options, placement);
    for (const double value : numbers(options))
        require(std::isfinite(value));
    require(std::isfinite(placement.left) && std::isfinite(placement.top));
    const int interval = ExitReservationMonitor::timerIntervalFor(options.IntervalSec);
    require(interval >= ExitReservationMonitor::shortestTimerMs);

    settings.SetOptions2File(options, placement);
    Options reloaded;
    WindowPlacement reloadedPlacement = screenAndWindow();
    settings.setFile2Options(reloaded, reloadedPlacement);
    const std::array<double, 5> before = numbers(options);
    const std::array<double, 5> after = numbers(reloaded);
    for (std::size_t i = 0; i < before.size(); ++i)
        require(closeEnough(after[i], before[i]));
    require(reloaded.ForceExit == options.ForceExit);
    require(std::isfinite(reloadedPlacement.left) && std::isfinite(reloadedPlacement.top));
    return 0;
}
