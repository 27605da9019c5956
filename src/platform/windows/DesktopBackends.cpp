// The desktop program's backends on Windows (DesktopBackends.h). Plain Win32: the
// memory release is in WorkingSet.cpp, the settings stack in SettingsStack.cpp,
// the log file in LogFile.cpp.

#include "DesktopBackends.h"

#include "windows/ConsoleQuitRequests.h"
#include "windows/CreateProcessLauncher.h"
#include "windows/ExitTimer.h"
#include "windows/KnownShellFolders.h"
#include "windows/NamedPipeLookupChannel.h"
#include "windows/PrivateTemporaryFolder.h"
#include "windows/ProgramPlace.h"
#include "windows/ShellLinkWriter.h"
#include "windows/SingleInstanceMutex.h"
#include "windows/SmartIdentifySource.h"
#include "windows/WinHttpTransport.h"
#include "windows/WindowsAnsiCodec.h"
#include "windows/WindowsFileSystem.h"
#include "windows/WindowsLocalClock.h"
#include "windows/WindowsPlatformVersion.h"

namespace lexora {

InstanceBackends OpenInstanceBackends(const EnvironmentLookup&)
{
    return {std::make_unique<SingleInstanceMutex>(), std::make_unique<NamedPipeLookupChannel>()};
}

ProgramPlace LocateProgram(const EnvironmentLookup& environment)
{
    ProgramPlace place;
    place.programFolder = RunningProgramFolder();
    place.systemInstall = IsSystemInstall(place.programFolder);
    place.historyFolder = HistoryFolderFor(place.programFolder, place.systemInstall, environment);
    return place;
}

std::string ProgramLogFolder(const EnvironmentLookup& environment)
{
    return UserLocalFolder(environment);
}

QuitRequests* InstallQuitRequests()
{
    return ConsoleQuitRequests::Install();
}

std::unique_ptr<BoundedExit> MakeBoundedExit()
{
    return std::make_unique<ExitTimer>();
}

bool BrowserEngineSandboxRefused()
{
    // The engine's sandbox runs under any account on Windows, an administrator's too.
    return false;
}

std::unique_ptr<ProbeRequests> ListenForProbeRequests()
{
    // The benchmark drives the program with Linux signals; it is not built for Windows.
    return nullptr;
}

ProgramBackends MakeProgramBackends(const ProgramBackendOptions& options)
{
    ProgramBackends backends;
    backends.codec = std::make_unique<WindowsAnsiCodec>();
    backends.clock = std::make_unique<WindowsLocalClock>();
    backends.files = std::make_unique<WindowsFileSystem>();
    auto transport = std::make_unique<WinHttpTransport>(options.httpLimits);
    backends.abandonRequests = [winhttp = transport.get()] { winhttp->AbandonRequests(); };
    backends.transport = std::move(transport);
    backends.disks = std::make_unique<SmartIdentifySource>();
    backends.platform = std::make_unique<WindowsPlatformVersion>();
    backends.launcher = std::make_unique<CreateProcessLauncher>();
    backends.updaterFiles = std::make_unique<WindowsUpdaterFileStore>(options.environment);
    backends.shellFolders = std::make_unique<KnownShellFolders>();
    // A shell link takes its icon from the program itself.
    backends.shortcutWriter = std::make_unique<ShellLinkWriter>();
    return backends;
}

}  // namespace lexora
