#include "addin/MessageAddin.h"
#include "core/CpuUsageSampler.h"
#include "core/Options.h"
#include "platform/FreedesktopNotice.h"
#include "platform/LogindExitPlatform.h"
#include "platform/ProcStatPerfStats.h"
#include "platform/TerminationSignals.h"
#include "settings/SettingsFile.h"
#include "ui/frmMainForm.h"

#include <QApplication>
#include <QFont>
#include <QSessionManager>

#include <cstdio>
#include <cstdlib>

namespace {

// Zelk keeps its windows where the user put them, which Wayland does not let
// a program do. Where XWayland is at hand, Zelk runs through it, unless the
// user has chosen a Qt platform.
void preferXWayland() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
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
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    font.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(font);
}

} // namespace

int main(int argc, char *argv[]) {
    preferXWayland();
    QApplication app(argc, argv);
    useJapaneseGothicFont();
    QApplication::setApplicationName(QStringLiteral("Zelk"));
    QApplication::setDesktopFileName(QStringLiteral("zelk"));

    Options options;
    ProcStatPerfStats perfStats;
    CpuUsageSampler usage(perfStats);
    SettingsFile settings;
    MessageAddin addin;
    LogindExitPlatform exitPlatform;
    FreedesktopNotice desktopNotice;
    MainFormServices services{options, usage, settings, addin, exitPlatform, endProgramNow};
    services.desktopNotice = &desktopNotice;
    frmMainForm mainForm(services);

    // A termination signal and the end of the desktop session close Zelk the
    // way the user's close does, so the settings are kept.
    TerminationSignals terminationSignals;
    terminationSignals.install();
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &mainForm,
                     &frmMainForm::closeOnRequest);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &mainForm,
                     [&mainForm](QSessionManager &) { mainForm.closeOnRequest(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &mainForm, &frmMainForm::closeOnRequest);

    mainForm.show();
    app.exec();
    return 0;
}
