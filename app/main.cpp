// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppId.h"
#include "addin/MessageAddin.h"
#include "app/ActivityConditions.h"
#include "app/CommandLine.h"
#include "app/PlatformChoice.h"
#include "app/RemoteCommand.h"
#include "app/SessionManagement.h"
#include "core/ActivitySampler.h"
#include "core/MonitorStatus.h"
#include "core/Options.h"
#include "core/Reservation.h"
#include "platform/desktop/FreedesktopNotice.h"
#include "platform/desktop/LaunchTokens.h"
#include "platform/desktop/ReservationClient.h"
#include "platform/desktop/ReservationControl.h"
#include "platform/desktop/ScreenSaverBlanking.h"
#include "platform/desktop/SessionInstance.h"
#include "platform/desktop/WindowManagerRequests.h"
#include "platform/files/InstanceLock.h"
#include "platform/files/LocalFileStore.h"
#include "platform/files/TextCodec.h"
#include "platform/kernel/BootTimeSuspendClock.h"
#include "platform/kernel/TerminationSignals.h"
#include "platform/log/DiagnosticsOutput.h"
#include "platform/session/DesktopSessionExit.h"
#include "platform/session/LogindSleepAvailability.h"
#include "platform/session/LogindSleepWatcher.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsHome.h"
#include "ui/JapaneseGothic.h"
#include "ui/WindowingRules.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QLoggingCategory>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <optional>

using platform::BootTimeSuspendClock;
using platform::DesktopSessionExit;
using platform::FreedesktopNotice;
using platform::LaunchTokens;
using platform::LogindSleepAvailability;
using platform::LogindSleepWatcher;
using platform::ReservationControl;
using platform::ScreenSaverBlanking;
using platform::SessionInstance;
using platform::TerminationSignals;

namespace {

Q_LOGGING_CATEGORY(appLog, "zelk.app")

// Where an X server is at hand Zelk runs as an X11 client, unless the user
// chose otherwise for Zelk itself (see PlatformChoice).
void choosePlatform(const QStringList &arguments) {
    const std::optional<QString> platform =
        PlatformChoice::qtPlatformFor(arguments, PlatformChoice::fromProcessEnvironment());
    if (platform) {
        qputenv("QT_QPA_PLATFORM", platform->toLocal8Bit());
    }
}

// After an accepted shutdown or restart request the program ends where it
// stands: no window closes and nothing is saved.
[[noreturn]] void endProgramNow() {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(0);
}

// The windows were laid out in twips for a Japanese Gothic face, and one face
// that holds every caption keeps Qt from searching all fonts for a fallback.
// Full hinting lets FreeType use the face's own instructions; the light
// hinting of the default would first run its autohinter over many CJK glyphs
// of the face, which costs about a megabyte of memory for a few captions.
void useJapaneseGothicFont() {
    QFont font = QApplication::font();
    font.setFamilies(JapaneseGothic::families());
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
}

QStringList argumentsOf(int argc, char *argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// --help, --version and a wrong command line are answered before Qt reaches
// the window system, so they work without a display.
int answerCommandLine(const CommandLine::Outcome &outcome) {
    std::fputs(outcome.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(outcome.standardError.toLocal8Bit().constData(), stderr);
    return outcome.exitStatus;
}

// A second start of Zelk lands here: the window comes back from the taskbar
// and to the front, with an open dialog (a countdown, the setup) above it.
// The launcher's token goes to the window that takes the keyboard.
void bringToFront(QWidget &mainWindow, const QString &activationToken) {
    mainWindow.setWindowState(mainWindow.windowState() & ~Qt::WindowMinimized);
    mainWindow.show();
    mainWindow.raise();
    QWidget *front = &mainWindow;
    if (QWidget *dialog = QApplication::activeModalWidget()) {
        dialog->raise();
        front = dialog;
    }
    if (QWindow *window = front->windowHandle()) {
        platform::activateWithToken(*window, activationToken);
    }
}

// The user's runtime folder, or, without one, the folder of the settings.
platform::FilePath lockFolder(platform::FileStore &files) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/')) {
        return platform::FilePath(runtime).withTrailingSlash();
    }
    return SettingsHome::forThisProgram(files).prepareSettingsFile().folder().withTrailingSlash();
}

// One Zelk per user, bus or no bus: a lock in the user's runtime folder (or,
// without one, beside the settings) tells of a Zelk already running, also
// one without a session bus, or on a bus this one cannot reach, which the
// bus name alone would miss. onSessionBus: this Zelk owns the name on the
// session bus. False when another Zelk holds the lock.
bool lockForThisUser(platform::InstanceLock &lock, platform::FileStore &files, bool onSessionBus) {
    const platform::FilePath file = lockFolder(files) + AppId::text + ".lock";
    QString reason;
    switch (lock.acquire(file, reason)) {
    case platform::InstanceLock::Result::Held:
        return true;
    case platform::InstanceLock::Result::HeldByOther:
        if (onSessionBus) {
            qCWarning(appLog,
                      "Zelk: Zelk already runs for this user where this session bus cannot reach "
                      "it (it holds %s); not starting another",
                      qUtf8Printable(file.toString()));
        } else {
            qCWarning(appLog,
                      "Zelk: Zelk already runs for this user (it holds %s); not starting another",
                      qUtf8Printable(file.toString()));
        }
        return false;
    case platform::InstanceLock::Result::Failed:
        qCWarning(appLog, "Zelk: cannot lock %s (%s); another Zelk may run beside this one",
                  qUtf8Printable(file.toString()), qUtf8Printable(reason));
        return true;
    }
    return true;
}

void print(const RemoteCommand::Result &result) {
    std::fputs(result.standardOutput.toLocal8Bit().constData(), stdout);
    std::fputs(result.standardError.toLocal8Bit().constData(), stderr);
}

// --disarm and --status need no display: they ask the running Zelk and end.
int askRunningZelk(int argc, char *argv[], CommandLine::Remote remote) {
    QCoreApplication app(argc, argv);
    platform::DiagnosticsOutput::install();
    const RemoteCommand::Result result = RemoteCommand::run(
        remote, SessionInstance::connectSessionBus(), QLatin1String(AppId::text));
    print(result);
    return result.exitStatus;
}

} // namespace

int main(int argc, char *argv[]) {
    // Before Qt starts: Qt may switch LC_CTYPE to a UTF-8 locale on its way,
    // while the profile files stay in the user's character set.
    platform::TextCodec::captureLocaleCharset();
    const QStringList arguments = argumentsOf(argc, argv);
    const CommandLine::Outcome command = CommandLine::parse(arguments);
    if (!command.run) {
        return answerCommandLine(command);
    }
    if (command.remote == CommandLine::Remote::Disarm ||
        command.remote == CommandLine::Remote::Status) {
        return askRunningZelk(argc, argv, command.remote);
    }
    const bool armRequested = command.remote == CommandLine::Remote::Arm;
    choosePlatform(arguments);
    const LaunchTokens launchTokens = LaunchTokens::fromEnvironment();
    platform::DiagnosticsOutput::install();
    QApplication app(argc, argv);
    const WindowingRules windowing = WindowingRules::forPlatform(QGuiApplication::platformName());
    QApplication::setApplicationName(QStringLiteral("Zelk"));
    QApplication::setDesktopFileName(QLatin1String(AppId::text));

    const QDBusConnection sessionBus = SessionInstance::connectSessionBus();
    // --arm asks the running Zelk first; only when none runs does this
    // process become Zelk, armed.
    if (armRequested) {
        const RemoteCommand::Result result =
            RemoteCommand::run(CommandLine::Remote::Arm, sessionBus, QLatin1String(AppId::text));
        print(result);
        if (!result.startArmed) {
            return result.exitStatus;
        }
    }
    // The one store every file of the program is read and written through.
    platform::LocalFileStore files;
    SessionInstance instance(QLatin1String(AppId::text), sessionBus);
    platform::InstanceLock lock;
    const SessionInstance::Claim claim = instance.claim(launchTokens.platformData());
    switch (claim) {
    case SessionInstance::Claim::HandedOver:
        // Another Zelk took the name in the meantime: it is the one to arm.
        if (armRequested) {
            const RemoteCommand::Result result = RemoteCommand::run(
                CommandLine::Remote::Arm, sessionBus, QLatin1String(AppId::text));
            print(result);
            return result.exitStatus;
        }
        return 0;
    case SessionInstance::Claim::OtherDidNotAnswer:
        qCWarning(appLog,
                  "Zelk: Zelk already runs in this session but does not answer; not starting "
                  "another");
        return 1;
    case SessionInstance::Claim::Unknown:
    case SessionInstance::Claim::First:
        if (!lockForThisUser(lock, files, claim == SessionInstance::Claim::First)) {
            return 1;
        }
        break;
    }
    if (windowing.isNativeWayland()) {
        qCWarning(appLog, "%s", qUtf8Printable(PlatformChoice::nativeWaylandNote()));
    }
    useJapaneseGothicFont();

    Options options;
    ActivitySampler activity(activityConditions());
    BootTimeSuspendClock suspendClock;
    SettingsFile settings(files);
    MessageAddin addin(files);
    DesktopSessionExit exitPlatform;
    FreedesktopNotice desktopNotice;
    LogindSleepWatcher sleepWatcher;
    sleepWatcher.start();
    ScreenSaverBlanking screenBlanking;
    screenBlanking.listen(sessionBus);
    MainFormServices services{options, suspendClock, settings,     addin,
                              files,   exitPlatform, endProgramNow};
    services.desktopNotice = &desktopNotice;
    services.windowing = windowing;
    services.resume = &sleepWatcher;
    LogindSleepAvailability sleepAvailability;
    services.sleep = &sleepAvailability;
    services.screen = &screenBlanking;
    // The reservation, and beside it the window, the bus service and the
    // command line that show, arm and disarm it.
    Reservation reservation(options, activity, suspendClock);
    frmMainForm mainForm(services, reservation);

    // A termination signal and the end of the desktop session close Zelk the
    // way the user's close does, so the settings are kept; a checkpoint of
    // the session saves them and ends nothing.
    TerminationSignals terminationSignals;
    terminationSignals.install();
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &mainForm,
                     &frmMainForm::closeOnRequest);
    new SessionManagement(app, mainForm);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainForm, &frmMainForm::closeOnRequest);

    // Other programs of the session arm, disarm and watch the reservation on
    // the bus; none of them can start an exit.
    ReservationControl control(
        [&reservation](bool arm) { return reservation.armFromOutside(arm); });
    QObject::connect(&control, &ReservationControl::callRefused, &control, [](const QString &why) {
        qCWarning(appLog, "zelk: %s", qUtf8Printable(why));
    });
    QObject::connect(&reservation, &Reservation::statusChanged, &control,
                     [&control](const MonitorStatus &status) {
                         control.setState(RemoteCommand::stateOf(status));
                     });
    control.setState(RemoteCommand::stateOf(reservation.status()));
    control.publish(sessionBus);
    if (armRequested) {
        reservation.arm();
    }

    QObject::connect(
        &instance, &SessionInstance::activationRequested, &mainForm,
        [&mainForm](const QString &activationToken) { bringToFront(mainForm, activationToken); });

    mainForm.show();
    app.exec();
    return 0;
}
