#pragma once
// The running program: every backend, the main window and the tray icon, wired
// once. The entry point and the GUI tests build it the same way.

#include "lifecycle/Shutdown.h"
#include "lifecycle/Startup.h"
#include "DesktopBackends.h"
#include "base/QtMessageBox.h"
#include "base/QtTaskRunner.h"
#include "mainwindow/MainWindow.h"
#include "popup/ClipboardSelection.h"
#include "popup/LookupPopUp.h"
#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"
#include "service/UpdaterHandOff.h"
#include "settings/SettingsTable.h"
#include "shell/DesktopBrowser.h"
#include "shell/OptionsDialog.h"
#include "shell/ProgramShortcut.h"
#include "shell/TrayIcon.h"
#include "shell/SelectionLookup.h"
#include "shell/TrayMenu.h"
#include "time/QtTimerFactory.h"
#include "words/SearchHistory.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>

namespace lexora {

struct ProgramOptions {
    std::string programFolder;                // the folder of the running executable
    std::string historyFolder;                // where "history.dat" is kept (empty: programFolder)
    // Installed by the system's package manager: updates are only announced.
    bool updatesThroughPackageManager = false;
    std::optional<std::string> serviceUrl;    // LEXORA_SERVICE_URL, when set
    std::string arguments;                    // the command line after the program (ArgumentText)
    bool startHidden = false;                 // as if the arguments were exactly "-bg"
    HttpLimits httpLimits{};
    std::function<bool(const std::string&)> openInBrowser;  // default: the desktop's browser
    // Mark desktop launchers trusted through GIO (GNOME's desktop asks for it).
    bool markLaunchersTrusted = true;
    // Step 10 of the start: the version check and upgrade offer, once the window exists.
    std::function<void()> upgradeOffer;
    std::string_view updaterProgram;          // the carried updater's bytes (empty: none carried)
    // Ends the process once a shutdown has closed the windows (main's; none in tests).
    BoundedExit* exitDeadline = nullptr;
    // Looked up once the main page is in (LookupQueryOf the command line).
    std::optional<std::string> lookup;
    // Looked up once the main page is in: what is selected ("--lookup-selection").
    bool lookupSelection = false;
    // Look-ups that later starts hand over, already listening (main's; none in tests).
    LookupChannel* lookupChannel = nullptr;
    // How long the application owning a selection may take to answer its reading.
    std::chrono::milliseconds selectionAnswerWait = kSelectionAnswerWait;
};

class Program final : private OptionsDialogHost, private MainWindowHost, private ShutdownHost {
public:
    // `instance`: the single-instance lock, normally already taken by main(); none
    // (tests) counts as the only instance.
    explicit Program(ProgramOptions options, SingleInstance* instance = nullptr);
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The start-up sequence: single instance, branding file, probe, first run with
    // its report and options dialog, history, moved installation, then the main
    // window (its load step), shown or kept hidden when offline or started "-bg".
    StartupOutcome Start();

    // The one way out (ExitProgram); runs once, then ends the event loop. Asked
    // before the main window exists, it closes the options dialog and makes the
    // start end there.
    void ExitProgram();
    bool HasExited() const { return exit_.HasRun() || quitBeforeWindow_; }
    // The options dialog frmOption, modal (also the tray's hidden item).
    void ShowOptions();

    MainWindow& Window() { return *window_; }
    TrayIcon& Tray() { return tray_; }
    ProgramSettings& Settings() { return settings_; }
    SearchHistory& History() { return history_; }
    const ServiceCatalogue& Catalogue() const { return catalogue_; }
    bool IsOnline() const { return window_ ? window_->Logic().IsOnline() : startOnline_; }
    void ShowAbout();
    OptionsDialog* OpenOptionsDialog() const { return optionsDialog_; }

    // The tray menu's "检查更新(&U)..": writes out and starts the updater.
    void CheckForUpdates();

    // Shows the main window and looks `query` up as a word typed into the search
    // box is: judged and recorded by the same code.
    void LookUp(const std::string& query);

    // The look-up of what is selected anywhere (hotkey, scan mode) and its pop-up,
    // once the main window exists.
    SelectionLookup* Lookups() { return selectionLookup_.get(); }
    LookupPopUp* PopUp() { return popUp_.get(); }

private:
    // The hotkey and scan mode, with their pop-up.
    void StartSelectionLookup();
    // After the start: the command line's look-up, then those handed over.
    void TakeLookups();
    // One of them: a query in the main window, or (empty) the selection in the pop-up.
    void TakeLookup(const std::string& query);
    UpdaterHandOffPorts HandOffPorts();
    // Step 10 of the start, unless ProgramOptions::upgradeOffer replaces it.
    void OfferUpgradeWhenPublished();
    void TellPackagedUpdateWhenChecked(bool askedFromMenu);
    // OptionsDialogHost
    void ShowOptionsModal() override { ShowOptions(); }
    // MainWindowHost
    void CreateShown(const StartState& state) override;
    void CreateHidden(const StartState& state) override;
    void CreateMainWindow(const StartState& state);
    // ShutdownHost
    WindowGeometryTwips MainWindowGeometry() const override;
    bool IsOnTopOffButtonVisible() const override;
    bool IsOnTopOnButtonVisible() const override;
    void RemoveTrayIcon() override;
    void RestoreWindowProcedures() override {}  // Qt windows keep no chain of procedures
    void CloseOptionsForm() override;
    void CloseAboutBox() override;
    void CloseMainWindow() override;
    ServiceAccess Service();

    ProgramOptions options_;
    EnvironmentLookup environment_;
    std::unique_ptr<RegistryBackend> settingsBackend_;
    clsRegistry registry_;
    ProgramSettings settings_;
    ProgramBackends backends_;
    QtTimerFactory timers_;
    QtMessageBox messageBox_;
    TextFetcher fetcher_;
    ServiceCatalogue catalogue_;
    ServiceAccess service_;
    SearchHistory history_;
    struct OnlyInstance final : SingleInstance {
        bool IsAnotherInstanceRunning() override { return false; }
        void Release() override {}
    } onlyInstance_;
    SingleInstance& instance_;
    ProgramShortcuts shortcuts_;
    ProgramExit exit_;
    DesktopBrowser browser_;
    QObject profileOwner_;
    TrayIcon tray_;
    std::unique_ptr<QtTaskRunner> runner_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayMenu> trayMenu_;
    QPointer<OptionsDialog> optionsDialog_;
    QPointer<QDialog> aboutBox_;
    std::unique_ptr<QObject> lookupNotifier_;
    std::unique_ptr<GlobalHotKey> hotKey_;
    std::unique_ptr<GlobalHotKey> escapeKey_;
    std::unique_ptr<PointerWatch> clicks_;
    std::unique_ptr<ClipboardSelection> selection_;
    std::unique_ptr<LookupPopUp> popUp_;
    std::unique_ptr<SelectionLookup> selectionLookup_;
    bool startOnline_ = false;
    bool quitBeforeWindow_ = false;
};

}  // namespace lexora
