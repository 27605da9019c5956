// The updater's backends on Linux (UpdaterBackends.h).

#include "UpdaterBackends.h"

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
#include "linux/SodiumSignatureVerifier.h"

namespace lexora {

// Builds one new instance of each Linux backend on every call; the verifier keeps its own copy of
// the public key, so the caller's key need not outlive the returned backends.
UpdaterBackends MakeUpdaterBackends(const SigningPublicKey& publicKey, const EnvironmentLookup& environment)
{
    UpdaterBackends backends;
    backends.codec = std::make_unique<IconvAnsiCodec>();
    backends.clock = std::make_unique<LocalSystemClock>();
    backends.transport = std::make_unique<CurlHttpTransport>();
    backends.downloader = std::make_unique<CurlFileDownloader>();
    backends.verifier = std::make_unique<SodiumSignatureVerifier>(publicKey);
    backends.processes = std::make_unique<ProcProcessTable>();
    backends.installer = std::make_unique<SafeProgramInstaller>();
    backends.launcher = std::make_unique<DetachedLauncher>();
    backends.disks = std::make_unique<LinuxIdentifySource>();
    backends.platform = std::make_unique<LinuxPlatformVersion>();
    // A private temporary folder that cannot be made leaves temporaryFolder empty instead of
    // failing the whole set of backends.
    backends.temporaryFolder = PrivateTemporaryFolder(environment).value_or(std::string());
    return backends;
}

bool HoldOwnProgramFile()
{
    // The result is HoldOwnProgramFileLock's, passed through unchanged.
    return HoldOwnProgramFileLock();
}

}  // namespace lexora
