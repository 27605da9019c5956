// lexoradictupdate: the updater the main program carries and starts. It takes no
// arguments; its window runs the whole update on its own.

#include "base/QtBackgroundWork.h"
#include "base/QtMessageBox.h"
#include "lifecycle/DisplayPlatform.h"
#include "linux/CurlFileDownloader.h"
#include "linux/CurlHttpTransport.h"
#include "linux/DetachedLauncher.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LinuxIdentifySource.h"
#include "linux/LinuxPlatformVersion.h"
#include "linux/LocalSystemClock.h"
#include "linux/PrivateTemporaryFolder.h"
#include "linux/ProcProcessTable.h"
#include "linux/SafeProgramInstaller.h"
#include "linux/SettingsStack.h"
#include "linux/SodiumSignatureVerifier.h"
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
        setenv("QT_QPA_PLATFORM", displayPlatform->c_str(), 1);
    }
    QApplication application(argc, argv);
    if (displayPlatform) {
        qunsetenv("QT_QPA_PLATFORM");  // the new main program it starts makes its own choice
    }
    QApplication::setApplicationName(QStringLiteral("LexoraUpdate"));
    // While this runs, the main program does not replace this file (ExtractUpdater
    // reports it in use).
    HoldOwnProgramFileLock();

    const std::optional<SigningPublicKey> publicKey = ParsePublicKeyHex(LEXORA_UPDATE_PUBLIC_KEY);
    if (!publicKey) {
        std::fputs("lexoradictupdate: no valid public key built in\n", stderr);
        return 1;
    }
    const EnvironmentLookup environment = ProcessEnvironment();
    const std::unique_ptr<RegistryBackend> settingsBackend = OpenSettingsBackend(SettingsLocationsFrom(environment));
    clsRegistry registry(*settingsBackend, environment);
    ProgramSettings settings(registry);

    IconvAnsiCodec codec;
    LocalSystemClock clock;
    CurlHttpTransport transport;
    CurlFileDownloader downloader;
    SodiumSignatureVerifier verifier(*publicKey);
    ProcProcessTable processes;
    SafeProgramInstaller installer;
    QtTimerFactory timers;
    DetachedLauncher launcher;
    LinuxIdentifySource disks;
    LinuxPlatformVersion platform;
    UpdaterMainWindow window;
    QtMessageBox messageBox;
    const TextFetcher fetcher(transport, codec, clock, messageBox, TextFetchOptions::Updater());
    const ServiceCatalogue catalogue(ResolveServiceBaseUrl(environment("LEXORA_SERVICE_URL")));
    // After everything its workers use: going first, it waits for them to finish
    // (a download stops at its next progress report once the flow is gone).
    QtBackgroundWork background;

    UpdateFlow flow(UpdateFlowPorts{fetcher, catalogue, settings, background, downloader, verifier, processes,
                                    installer, clock, timers, launcher, messageBox, window},
                    UpdateFlowSetup{PrivateTemporaryFolder(environment).value_or(std::string()),
                                    DateTimeFormForLocale(TimeLocaleName(environment)),
                                    [&disks, &platform, &codec] { return GetMachineHash(disks, platform, codec); }});

    window.show();
    window.CentreOnScreen();
    QTimer::singleShot(0, &window, [&flow] { flow.RunUpdate(); });
    return QApplication::exec();
}
