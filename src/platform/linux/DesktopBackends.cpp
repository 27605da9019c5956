// The desktop program's backends on Linux (DesktopBackends.h).

#include "DesktopBackends.h"

#include "linux/CurlHttpTransport.h"
#include "linux/DesktopLauncherWriter.h"
#include "linux/DetachedLauncher.h"
#include "linux/ExitDeadline.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LinuxIdentifySource.h"
#include "linux/LinuxPlatformVersion.h"
#include "linux/LocalSystemClock.h"
#include "linux/LookupSocket.h"
#include "linux/PosixFileSystem.h"
#include "linux/PrivateFiles.h"
#include "linux/PrivateTemporaryFolder.h"
#include "linux/ProbeSignals.h"
#include "linux/ProgramFolder.h"
#include "linux/QuitSignals.h"
#include "linux/ResidentCode.h"
#include "linux/SettingsStack.h"
#include "linux/SingleInstanceLock.h"
#include "linux/SystemInstall.h"
#include "linux/XdgShellFolders.h"

#include <malloc.h>
#include <unistd.h>

namespace lexora {

// The lock and the lookup socket take their paths from the same lock path, so each instance finds
// the other's socket from its lock path.
InstanceBackends OpenInstanceBackends(const EnvironmentLookup& environment)
{
    const std::string lockPath = InstanceLockPath(environment);
    return {std::make_unique<SingleInstanceLock>(lockPath),
            std::make_unique<LookupSocket>(LookupSocketPath(lockPath))};
}

// The program's folder decides whether the program counts as a system install, and that in turn
// chooses the history folder.
ProgramPlace LocateProgram(const EnvironmentLookup& environment)
{
    ProgramPlace place;
    place.programFolder = RunningProgramFolder();
    // Installed by the package manager: the history in the user's data folder, updates from the packages.
    place.systemInstall = IsSystemInstall(place.programFolder);
    place.historyFolder = HistoryFolderFor(place.programFolder, place.systemInstall, environment);
    return place;
}

// The folder is created before it is returned, so callers can write logs at once.
std::string ProgramLogFolder(const EnvironmentLookup& environment)
{
    // ~/.local/state/lexoradict
    const std::string folder = XdgBaseFolder(environment, "XDG_STATE_HOME", ".local/state") + "/lexoradict";
    MakePrivateFolders(folder);
    return folder;
}

QuitRequests* InstallQuitRequests()
{
    return QuitSignals::Install();
}

std::unique_ptr<BoundedExit> MakeBoundedExit()
{
    return std::make_unique<ExitDeadline>();
}

// True when the effective user is root.
bool BrowserEngineSandboxRefused()
{
    // Chromium refuses to run as root with its sandbox on.
    return ::geteuid() == 0;
}

void ReleaseStartCode()
{
    ReleaseResidentCode();
}

// malloc_trim(0) gives free heap pages back to the system before the resident code is released.
void ReleaseIdleMemory()
{
    malloc_trim(0);
    ReleaseResidentCode();
}

std::unique_ptr<ProbeRequests> ListenForProbeRequests()
{
    return ProbeSignals::Install();
}

// Each backend is created fresh and owned by the returned ProgramBackends.
ProgramBackends MakeProgramBackends(const ProgramBackendOptions& options)
{
    ProgramBackends backends;
    backends.codec = std::make_unique<IconvAnsiCodec>();
    backends.clock = std::make_unique<LocalSystemClock>();
    backends.files = std::make_unique<PosixFileSystem>();
    auto transport = std::make_unique<CurlHttpTransport>(options.httpLimits);
    // The lambda keeps a raw pointer to the transport, which the move below leaves unchanged. It
    // is usable only while backends.transport still owns that object.
    backends.abandonRequests = [curl = transport.get()] { curl->AbandonRequests(); };
    backends.transport = std::move(transport);
    backends.disks = std::make_unique<LinuxIdentifySource>();
    backends.platform = std::make_unique<LinuxPlatformVersion>();
    backends.launcher = std::make_unique<DetachedLauncher>();
    backends.updaterFiles = std::make_unique<LinuxUpdaterFileStore>(options.environment);
    backends.shellFolders = std::make_unique<XdgShellFolders>(options.environment);
    // When markLaunchersTrusted is false, an empty function is passed, so Save runs no hook after
    // writing.
    backends.shortcutWriter = std::make_unique<DesktopLauncherWriter>(
        options.programIcon, options.markLaunchersTrusted ? std::function<void(const std::string&)>(MarkLauncherTrusted)
                                                          : std::function<void(const std::string&)>());
    return backends;
}

}  // namespace lexora
