// lexoradictupdate: the updater the main program carries and starts. It takes no
// arguments; its window runs the whole update on its own.

#include "SettingsBackend.h"
#include "UpdaterBackends.h"
#include "base/QtBackgroundWork.h"
#include "base/QtMessageBox.h"
#include "lifecycle/DisplayPlatform.h"
#include "service/MachineIdentity.h"
#include "time/QtTimerFactory.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdaterMainWindow.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

#ifndef LEXORA_UPDATE_PUBLIC_KEY
#error "LEXORA_UPDATE_PUBLIC_KEY (64 hex digits) must be defined by the build"
#endif

using namespace lexora;

int main(int argc, char** argv)
{
    // As the main program: X11 through XWayland in a Wayland session, where a window may centre itself.
    const std::optional<std::string> displayPlatform = PreferredDisplayPlatform(ProcessEnvironment());
    if (displayPlatform) {
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*displayPlatform));
    }
    QApplication application(argc, argv);
    if (displayPlatform) {
        qunsetenv("QT_QPA_PLATFORM");  // the new main program it starts makes its own choice
    }
    QApplication::setApplicationName(QStringLiteral("LexoraUpdate"));
    // While this runs, the main program does not replace this file (ExtractUpdater
    // reports it in use).
    HoldOwnProgramFile();

    const std::optional<SigningPublicKey> publicKey = ParsePublicKeyHex(LEXORA_UPDATE_PUBLIC_KEY);
    if (!publicKey) {
        std::fputs("lexoradictupdate: no valid public key built in\n", stderr);
        return 1;
    }
    const EnvironmentLookup environment = ProcessEnvironment();
    const std::unique_ptr<RegistryBackend> settingsBackend = OpenProgramSettings(environment);
    clsRegistry registry(*settingsBackend, environment);
    ProgramSettings settings(registry);

    const UpdaterBackends backends = MakeUpdaterBackends(*publicKey, environment);
    QtTimerFactory timers;
    UpdaterMainWindow window;
    QtMessageBox messageBox;
    const TextFetcher fetcher(*backends.transport, *backends.codec, *backends.clock, messageBox,
                              TextFetchOptions::Updater());
    const ServiceCatalogue catalogue(ResolveServiceBaseUrl(environment("LEXORA_SERVICE_URL")));
    // After everything its workers use: going first, it waits for them to finish
    // (a download stops at its next progress report once the flow is gone).
    QtBackgroundWork background;

    UpdateFlow flow(UpdateFlowPorts{fetcher, catalogue, settings, background, *backends.downloader, *backends.verifier,
                                    *backends.processes, *backends.installer, *backends.clock, timers,
                                    *backends.launcher, messageBox, window},
                    UpdateFlowSetup{backends.temporaryFolder, DateTimeFormForLocale(TimeLocaleName(environment)),
                                    [&backends] {
                                        return GetMachineHash(*backends.disks, *backends.platform, *backends.codec);
                                    }});

    window.show();
    window.CentreOnScreen();
    QTimer::singleShot(0, &window, [&flow] { flow.RunUpdate(); });
    return QApplication::exec();
}
