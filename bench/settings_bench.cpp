// SPDX-License-Identifier: GPL-3.0-or-later
// Measures loading and saving zelk.ini: a typical file (saved with a value
// changed, and with nothing changed), and a file just under the size limit
// above which profile files are not read at all (the worst a wrong or damaged
// file can cost at start-up).

#include "core/Options.h"
#include "platform/files/LocalFileStore.h"
#include "settings/ProfileAccess.h"
#include "settings/SettingsFile.h"
#include "settings/WindowPlacement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int typicalRounds = 200;

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::exit(1);
    file.write(content);
}

// Microseconds per call of what, over rounds calls.
template <typename What> double microsecondsPerCall(int rounds, What what) {
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        what();
    return static_cast<double>(timer.nsecsElapsed()) / 1000.0 / rounds;
}

} // namespace

int main() {
    QTemporaryDir dir;
    platform::LocalFileStore files;
    SettingsFile settings(files);
    settings.setIniFileName(dir.filePath(QStringLiteral("zelk.ini")));
    Options options;
    WindowPlacement placement;
    settings.SetOptions2File(options, placement);

    std::printf("settings_load_typical %.1f us\n", microsecondsPerCall(typicalRounds, [&] {
                    settings.setFile2Options(options, placement);
                }));
    // A save writes what changed since the last read or write: one value
    // changes each round, as after the setup dialog's OK.
    std::printf("settings_save_typical %.1f us\n", microsecondsPerCall(typicalRounds, [&] {
                    options.CountDownSec = options.CountDownSec == 10 ? 11 : 10;
                    settings.SetOptions2File(options, placement);
                }));
    // A close with nothing changed reads the file and leaves it alone.
    std::printf("settings_save_unchanged %.1f us\n", microsecondsPerCall(typicalRounds, [&] {
                    settings.SetOptions2File(options, placement);
                }));

    QByteArray largest = "[Option]\r\nIntervalSec= 3\r\n";
    while (largest.size() + 11 <= maxProfileFileBytes)
        largest += "key=value\r\n";
    writeFile(dir.filePath(QStringLiteral("zelk.ini")), largest);
    std::printf("settings_load_largest %.1f ms\n", microsecondsPerCall(3, [&] {
                                                       settings.setFile2Options(options, placement);
                                                   }) / 1000.0);
    return 0;
}
