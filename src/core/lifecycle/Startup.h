#pragma once
// Main: the start-up sequence, from the single-instance test to the main window.
// The version check and upgrade offer that follow are passed in as a hook.

#include "lifecycle/Branding.h"
#include "lifecycle/ServiceCalls.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class AnsiCodec;
class FileSystem;
class ProgramSettings;
class ProgramShortcuts;
class SearchHistory;

// Whether this process is the only running instance of the program.
class SingleInstance {
public:
    virtual ~SingleInstance() = default;
    virtual bool IsAnotherInstanceRunning() = 0;
    // Lets the next start run: this instance's windows are closed and it is ending.
    virtual void Release() = 0;
};

// The options dialog `frmOption`, shown modally: returns when it has been closed.
class OptionsDialogHost {
public:
    virtual ~OptionsDialogHost() = default;
    virtual void ShowOptionsModal() = 0;
};

// What the main window's load step finds when it runs.
struct StartState {
    bool isOnline = false;  // IsOnline
    Subtitle subtitle;      // SubtitleCaption, SubtitleUrl
};

// Creates the main window `frmMain` (which runs its load step) and shows it or
// keeps it hidden.
class MainWindowHost {
public:
    virtual ~MainWindowHost() = default;
    virtual void CreateShown(const StartState& state) = 0;
    virtual void CreateHidden(const StartState& state) = 0;
};

struct StartupPorts {
    SingleInstance& instance;
    const FileSystem& files;
    const AnsiCodec& codec;
    const ServiceAccess& service;
    ProgramSettings& settings;
    OptionsDialogHost& options;
    SearchHistory& history;
    ProgramShortcuts& shortcuts;
    MainWindowHost& mainWindow;
    // True once the user or the system asked the program to end (a quit signal, the
    // end of the desktop session) before the main window exists; may be empty.
    std::function<bool()> quitRequested;
};

// The argument text of a command line: the arguments after the program joined by
// single blanks, so that {"-bg"} gives "-bg" and {"-bg", "x"} gives "-bg x".
std::string ArgumentText(const std::vector<std::string>& arguments);

// The main window starts hidden when the service did not answer or when the
// argument text is exactly "-bg".
bool StartsHidden(bool isOnline, std::string_view argumentText);

enum class StartupOutcome {
    AnotherInstanceRuns,  // end the process at once
    Started,              // the main window exists; the program lives on in its events
    QuitBeforeWindow,     // asked to end during the probe or the options dialog: end now
};

class StartupSequence {
public:
    // `programFolder` has no trailing separator; `argumentText` as ArgumentText gives it.
    StartupSequence(StartupPorts ports, std::string programFolder, std::string argumentText);

    // Steps 1 to 9, then `upgradeOffer` (when given) once the main window exists. A
    // quit request met after the probe or the options dialog ends the start there:
    // no window exists yet whose state a shutdown could save.
    StartupOutcome Main(const std::function<void()>& upgradeOffer = {});

    bool IsOnline() const { return state_.isOnline; }
    bool FirstRun() const { return firstRun_; }
    const StartState& State() const { return state_; }

private:
    void RepairMovedInstallation();

    StartupPorts ports_;
    std::string programFolder_;
    std::string argumentText_;
    StartState state_;
    bool firstRun_ = false;
};

}  // namespace lexora
