#pragma once
// The desktop program's backends, as the logic's ports: the one place where the
// program meets its platform. Declared here once; each platform defines them in its
// own folder (linux/DesktopBackends.cpp, windows/DesktopBackends.cpp) and the build
// picks the file. The entry points and the Qt front end name only what is here.
// Keys and clicks of the whole desktop, which need the application object, are in
// DesktopInput.h; the updater's backends in UpdaterBackends.h.

#include "SettingsBackend.h"
#include "base/AppendFile.h"
#include "base/Clock.h"
#include "base/FileSystem.h"
#include "base/TextCodec.h"
#include "lifecycle/BoundedExit.h"
#include "lifecycle/LookupHandOff.h"
#include "lifecycle/ProbeRequests.h"
#include "lifecycle/QuitRequests.h"
#include "lifecycle/Startup.h"
#include "service/HttpTransport.h"
#include "service/MachineIdentity.h"
#include "service/ProgramLauncher.h"
#include "service/UpdaterHandOff.h"
#include "shell/ProgramShortcut.h"
#include "shell/Shortcut.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace lexora {

// One running instance per user, and the channel on which a second start hands its
// look-up to it. Both are made before anything else of the program.
struct InstanceBackends {
    std::unique_ptr<SingleInstance> instance;
    std::unique_ptr<LookupChannel> lookups;
};
InstanceBackends OpenInstanceBackends(const EnvironmentLookup& environment);

// Where the running program lives, and where its user's own files go.
struct ProgramPlace {
    std::string programFolder;  // the folder of the running executable
    // Installed for the whole system (by a package manager, or where the user may not
    // write): updates are only announced, the history goes to the user's own folder.
    bool systemInstall = false;
    std::string historyFolder;  // where "history.dat" is kept
};
ProgramPlace LocateProgram(const EnvironmentLookup& environment);

// The program log's folder, made (only the user may enter it) when missing.
std::string ProgramLogFolder(const EnvironmentLookup& environment);
// The log file `path`, opened to append, never through a link; a file over
// `rotateAt` bytes is first kept as `path`.1 and a new one begun. nullptr when it
// cannot be opened.
std::unique_ptr<AppendFile> OpenLogFile(const std::string& path, std::uint64_t rotateAt);

// Quit requests from outside the windows, installed once per process (later calls
// give the same object); nullptr when they cannot be taken, and the system's
// defaults stay.
QuitRequests* InstallQuitRequests();

// The bounded end of a quit; made before the application object, which it outlives.
std::unique_ptr<BoundedExit> MakeBoundedExit();

// Whether the browser engine refuses to run with its sandbox on here (on Linux: as
// root); the sandbox is then switched off.
bool BrowserEngineSandboxRefused();

// Memory an idle program lets go of: the code of the start, once it is over; and
// with the window hidden, what was freed and the code run, too.
void ReleaseStartCode();
void ReleaseIdleMemory();

// The benchmark's hide and show requests; nullptr where the platform has none.
std::unique_ptr<ProbeRequests> ListenForProbeRequests();

struct ProgramBackendOptions {
    EnvironmentLookup environment;
    HttpLimits httpLimits{};
    std::string programIcon;           // the program's icon file, for its launchers
    bool markLaunchersTrusted = true;  // where the desktop asks launchers to be trusted
};

// What the running program uses, each as the logic's port.
struct ProgramBackends {
    std::unique_ptr<AnsiCodec> codec;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<HttpTransport> transport;
    // From any thread, for a process that is ending: requests under way give up and
    // later ones fail unsent. Empty where the transport cannot (its limits bound them).
    std::function<void()> abandonRequests;
    std::unique_ptr<IdentifySource> disks;
    std::unique_ptr<PlatformVersionSource> platform;
    std::unique_ptr<ProgramLauncher> launcher;
    std::unique_ptr<UpdaterFileStore> updaterFiles;
    std::unique_ptr<ShellFolders> shellFolders;
    std::unique_ptr<ShortcutWriter> shortcutWriter;
};
ProgramBackends MakeProgramBackends(const ProgramBackendOptions& options);

}  // namespace lexora
