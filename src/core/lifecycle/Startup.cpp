/*
 * Runs start-up in order: the single-instance check, the subtitle and the online probe, then on a
 * first run a report and the options dialog, the history load, the shortcut repair and finally the
 * main window, shown or hidden. Quit requests are checked after the probe and after the options
 * dialog. RepairMovedInstallation writes AppPath, and that stored folder is what later starts use
 * to tell a first run from an ordinary one.
 */
#include "lifecycle/Startup.h"

#include "settings/SettingsTable.h"
#include "shell/ProgramShortcut.h"
#include "words/SearchHistory.h"

namespace lexora {

std::string ArgumentText(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments) {
        // Tests the text built so far, not the position, so {"", "x"} gives "x" with no leading
        // blank.
        if (!text.empty()) {
            text += ' ';
        }
        text += argument;
    }
    return text;
}

bool StartsHidden(bool isOnline, std::string_view argumentText)
{
    // An exact match only: "-bg x" or "-BG" start shown when the service answered.
    return !isOnline || argumentText == "-bg";
}

StartupSequence::StartupSequence(StartupPorts ports, std::string programFolder, std::string argumentText)
    : ports_(ports), programFolder_(std::move(programFolder)), argumentText_(std::move(argumentText))
{
}

StartupOutcome StartupSequence::Main(const std::function<void()>& upgradeOffer)
{
    if (ports_.instance.IsAnotherInstanceRunning()) {
        return StartupOutcome::AnotherInstanceRuns;
    }
    state_.subtitle = ReadSubtitle(ports_.files, ports_.codec, programFolder_, ports_.service.catalogue.BaseUrl());
    state_.isOnline = ProbeService(ports_.service);

    // An empty function counts as no request.
    const auto quitRequested = [this] { return ports_.quitRequested && ports_.quitRequested(); };
    if (quitRequested()) {
        return StartupOutcome::QuitBeforeWindow;
    }

    // An empty stored AppPath marks a first run.
    firstRun_ = ports_.settings.ReadText(Setting::AppPath).empty();
    if (firstRun_) {
        SendReport(ports_.service, ReportEvent::FirstRun);
        ports_.options.ShowOptionsModal();
        if (quitRequested()) {
            return StartupOutcome::QuitBeforeWindow;
        }
    }
    ports_.history.LoadHistory();
    // On a first run AppPath is still empty here, so this step remakes the chosen shortcuts and
    // records the folder.
    RepairMovedInstallation();

    // The probe result decides this as well: offline, even a plain start creates the window
    // hidden.
    if (StartsHidden(state_.isOnline, argumentText_)) {
        ports_.mainWindow.CreateHidden(state_);
    } else {
        ports_.mainWindow.CreateShown(state_);
    }
    // Runs only on the Started path, after the main window has been created.
    if (upgradeOffer) {
        upgradeOffer();
    }
    return StartupOutcome::Started;
}

// After a first run or a move the requested shortcuts point at the old place (or
// nowhere): write them afresh, then record where the program now is. The
// comparison is exact: a folder that differs only in letter case counts as moved.
void StartupSequence::RepairMovedInstallation()
{
    ProgramSettings& settings = ports_.settings;
    if (settings.ReadText(Setting::AppPath) == programFolder_) {
        return;
    }
    // Each shortcut is remade only when its setting is exactly 1; a missing setting reads as 0.
    if (settings.ReadInteger(Setting::DesktopLnk, 0) == 1) {
        ports_.shortcuts.Make(ShortcutPlace::Desktop);
    }
    if (settings.ReadInteger(Setting::StartMenuLnk, 0) == 1) {
        ports_.shortcuts.Make(ShortcutPlace::StartMenu);
    }
    if (settings.ReadInteger(Setting::QuickLaunchLnk, 0) == 1) {
        ports_.shortcuts.Make(ShortcutPlace::QuickLaunch);
    }
    // The version is stored together with the folder, as ExitProgram also does at the end.
    settings.Write(Setting::Version, ports_.service.version);
    settings.Write(Setting::AppPath, programFolder_);
}

}  // namespace lexora
