#pragma once
// What the GUI tests run the real program with: a real lexora-server process on a
// free loopback port (stopped and started at will), a fresh program folder and
// settings folder, and waiting on the Qt event loop.

#include "TemporaryFolder.h"
#include "app/Program.h"

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWebEnginePage;

namespace lexora::gui {

using TemporaryFolder = lexora::testing::TemporaryFolder;

// lexora-server as a child process on a port of its own.
class ServiceProcess {
public:
    // `releaseFolder`: the release it publishes (--release); empty: none, so the
    // service publishes this build's version.
    explicit ServiceProcess(std::filesystem::path releaseFolder = {});
    ~ServiceProcess();
    void Start();
    void Stop();
    // Freezes the running service (SIGSTOP): its port still accepts connections but
    // nothing answers them, as with a hung server. Resume lets it go on.
    void Pause();
    void Resume();
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Port() const { return port_; }

private:
    TemporaryFolder folder_;
    int port_;
    int pid_ = -1;
    std::filesystem::path releaseFolder_;
};

// Lets the event loop run until `done` holds or `limit` passes; true when it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));

// The page rests (discarded: its renderer may have ended), as a hidden window's pages do.
bool IsDiscarded(const QWebEnginePage& page);

// A screenshot of `widget` in the build folder's screenshots/ (for people to look at).
void SaveScreenshot(QWidget& widget, const QString& name);

struct RigOptions {
    bool startHidden = false;
    // Written as "config.ini" into the program folder before the start, when not empty.
    std::string brandingFile;
    // Addresses are handed on to the desktop's own URL handler too (OpenWithDesktop).
    bool desktopOpener = false;
    // LEXORA_SERVICE_URL as the user wrote it, instead of the service's own address.
    std::string serviceUrl;
    // Installed by the package manager: history in a data folder, updates only announced.
    bool systemInstall = false;
    // How long an application owning a selection may take to answer the program.
    std::chrono::milliseconds selectionAnswerWait = kSelectionAnswerWait;
};

// The program as a user starts it, in its own folders, against `service`.
class ProgramRig {
public:
    explicit ProgramRig(const ServiceProcess& service, bool startHidden = false);
    ProgramRig(const ServiceProcess& service, const RigOptions& rigOptions);
    ~ProgramRig();

    Program& program() { return *program_; }
    MainWindow& window() { return program_->Window(); }
    std::filesystem::path HistoryFile() const { return historyFolder_ / "history.dat"; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_.Path(); }
    const std::filesystem::path& ConfigFolder() const { return configFolder_.Path(); }
    // Addresses handed to the user's browser.
    std::vector<std::string> opened;

    // Types into the search box and presses Enter, as a user would.
    void Search(const QString& word);
    bool WaitForPage(const std::string& addressPart);

private:
    TemporaryFolder programFolder_;
    TemporaryFolder configFolder_;
    TemporaryFolder dataFolder_;
    std::filesystem::path historyFolder_ = programFolder_.Path();
    std::unique_ptr<Program> program_;
};

}  // namespace lexora::gui
