// The updater's backends on Windows (UpdaterBackends.h).

#include "UpdaterBackends.h"

#include "windows/CreateProcessLauncher.h"
#include "windows/PrivateTemporaryFolder.h"
#include "windows/SmartIdentifySource.h"
#include "windows/ToolhelpProcessTable.h"
#include "windows/WinHttpFileDownloader.h"
#include "windows/WinHttpTransport.h"
#include "windows/WindowsAnsiCodec.h"
#include "windows/WindowsLocalClock.h"
#include "windows/WindowsPlatformVersion.h"
#include "windows/WindowsProgramInstaller.h"
#include "windows/WindowsSignatureVerifier.h"

namespace lexora {

// Builds one Windows implementation for each updater port. Only the signature verifier takes an
// argument: the public key it checks against.
UpdaterBackends MakeUpdaterBackends(const SigningPublicKey& publicKey, const EnvironmentLookup& environment)
{
    UpdaterBackends backends;
    backends.codec = std::make_unique<WindowsAnsiCodec>();
    backends.clock = std::make_unique<WindowsLocalClock>();
    backends.transport = std::make_unique<WinHttpTransport>();
    backends.downloader = std::make_unique<WinHttpFileDownloader>();
    backends.verifier = std::make_unique<WindowsSignatureVerifier>(publicKey);
    backends.processes = std::make_unique<ToolhelpProcessTable>();
    backends.installer = std::make_unique<WindowsProgramInstaller>();
    backends.launcher = std::make_unique<CreateProcessLauncher>();
    backends.disks = std::make_unique<SmartIdentifySource>();
    backends.platform = std::make_unique<WindowsPlatformVersion>();
    // When PrivateTemporaryFolder gives nothing, temporaryFolder is the empty string, while every
    // other backend is still set.
    backends.temporaryFolder = PrivateTemporaryFolder(environment).value_or(std::string());
    return backends;
}

// Nothing has to be opened or held here; on this platform the answer is fixed at true.
bool HoldOwnProgramFile()
{
    // The system keeps a running program's file from being written or deleted.
    return true;
}

}  // namespace lexora
