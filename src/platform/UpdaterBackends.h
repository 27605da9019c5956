#pragma once
// The updater's backends, as the logic's ports. Declared once; each platform
// defines them (linux/UpdaterBackends.cpp, windows/UpdaterBackends.cpp).

#include "base/Clock.h"
#include "base/TextCodec.h"
#include "service/HttpTransport.h"
#include "service/MachineIdentity.h"
#include "service/ProgramLauncher.h"
#include "settings/Registry.h"
#include "updater/SigningKey.h"
#include "updater/UpdaterPorts.h"

#include <memory>
#include <optional>
#include <string>

namespace lexora {

struct UpdaterBackends {
    std::unique_ptr<AnsiCodec> codec;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<HttpTransport> transport;
    std::unique_ptr<FileDownloader> downloader;
    std::unique_ptr<SignatureVerifier> verifier;
    std::unique_ptr<ProcessTable> processes;
    std::unique_ptr<ProgramInstaller> installer;
    std::unique_ptr<ProgramLauncher> launcher;
    std::unique_ptr<IdentifySource> disks;
    std::unique_ptr<PlatformVersionSource> platform;
    // The user's private folder for downloads; empty when there is none.
    std::string temporaryFolder;
};
UpdaterBackends MakeUpdaterBackends(const SigningPublicKey& publicKey, const EnvironmentLookup& environment);

// Keeps the running updater's own file from being replaced while it runs (the main
// program then finds it in use). False when that could not be arranged.
bool HoldOwnProgramFile();

}  // namespace lexora
