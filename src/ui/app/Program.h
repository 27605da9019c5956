#pragma once
// The running program: every backend, the main window and the tray icon, wired
// once. The entry point and the GUI tests build it the same way.

#include "linux/CurlHttpTransport.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LinuxIdentifySource.h"
#include "linux/LinuxPlatformVersion.h"
#include "linux/LocalSystemClock.h"
#include "linux/PosixFileSystem.h"
#include "linux/SettingsStack.h"
#include "base/QtMessageBox.h"
#include "base/QtTaskRunner.h"
#include "mainwindow/MainWindow.h"
#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"
#include "settings/SettingsTable.h"
#include "shell/DesktopBrowser.h"
#include "shell/TrayIcon.h"
#include "shell/TrayMenu.h"
#include "time/QtTimerFactory.h"
#include "words/SearchHistory.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace lexora {

struct ProgramOptions {
    std::string programFolder;                // the folder of the running executable
    std::optional<std::string> serviceUrl;    // LEXORA_SERVICE_URL, when set
    bool startHidden = false;                 // "-bg"
    HttpLimits httpLimits{};
    std::function<bool(const std::string&)> openInBrowser;  // default: the desktop's browser
};

class Program {
public:
    explicit Program(ProgramOptions options);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Start-up: probe the service, load the history, create the main window (its
    // load step) and show it, or keep it hidden when offline or asked to.
    void Start();

    // The one way out; runs once, then ends the event loop.
    void ExitProgram();
    bool HasExited() const { return exited_; }

    MainWindow& Window() { return *window_; }
    TrayIcon& Tray() { return tray_; }
    ProgramSettings& Settings() { return settings_; }
    SearchHistory& History() { return history_; }
    const ServiceCatalogue& Catalogue() const { return catalogue_; }
    bool IsOnline() const { return window_ ? window_->Logic().IsOnline() : startOnline_; }
    void ShowAbout();

private:
    ProgramOptions options_;
    EnvironmentLookup environment_;
    std::unique_ptr<RegistryBackend> settingsBackend_;
    clsRegistry registry_;
    ProgramSettings settings_;
    IconvAnsiCodec codec_;
    LocalSystemClock clock_;
    QtTimerFactory timers_;
    PosixFileSystem files_;
    CurlHttpTransport transport_;
    QtMessageBox messageBox_;
    TextFetcher fetcher_;
    ServiceCatalogue catalogue_;
    LinuxIdentifySource disks_;
    LinuxPlatformVersion platform_;
    SearchHistory history_;
    DesktopBrowser browser_;
    QObject profileOwner_;
    TrayIcon tray_;
    std::unique_ptr<QtTaskRunner> runner_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<TrayMenu> trayMenu_;
    bool startOnline_ = false;
    bool exited_ = false;
};

// The folder of the running executable (links resolved), without a trailing "/".
std::string RunningProgramFolder();

}  // namespace lexora
