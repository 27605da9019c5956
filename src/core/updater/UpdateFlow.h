#pragma once
// RunUpdate: the updater's whole run. It asks the service for the published
// version and goes on only when it is newer than the installed one (the recorded
// "Version"); it downloads the release's signed manifest and checks it, then the new
// main program against it, ends the running one, replaces its file, records the
// update, reports it and starts the new program, showing each step in the window's rows.
//
// Everything here runs on the user-interface thread; the requests, the download
// and the file work run through BackgroundWork, so the window keeps painting and
// its 500 ms caption animation keeps running throughout.

#include "base/Clock.h"
#include "base/MessageBox.h"
#include "base/Version.h"
#include "base/Timer.h"
#include "service/ProgramLauncher.h"
#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"
#include "settings/SettingsTable.h"
#include "updater/UpdateTimeFormat.h"
#include "updater/UpdaterPorts.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lexora {

// Texts of the window and its rows.
namespace updater_text {
inline constexpr const char* kWindowTitle = "在线升级";
inline constexpr const char* kConnecting = "连接服务器";
inline constexpr const char* kChecking = "检测可用更新";
inline constexpr const char* kUpToDate = "已经是最新版本，无需升级";
inline constexpr const char* kDownloadFailed = "文件下载失败，请稍候再试";
inline constexpr const char* kDownloaded = "下载完成";
inline constexpr const char* kInstalling = "正在更新本地程序";
inline constexpr const char* kInstalled = "更新完成";
inline constexpr const char* kFinishedMessage = "升级完成，当前为最新版本 v";
// Where the Windows program showed nothing: no installation recorded, and a
// program folder that cannot take the new file (the installed program is unchanged).
inline constexpr const char* kNoInstallation = "找不到已安装的程序，请重新安装";
inline constexpr const char* kInstallFailed = "更新失败，原程序未改动";
}  // namespace updater_text

// The main program's executable name on this platform.
inline constexpr std::string_view kMainProgramExecutable = "lexoradict";

inline constexpr std::chrono::milliseconds kCaptionAnimationInterval{500};
inline constexpr std::chrono::milliseconds kWaitAfterTerminating{2000};

// The download target and the release's signed manifest, in the user's private
// temporary folder.
inline constexpr const char* kDownloadTargetName = "_lexoradict.ex_";
inline constexpr const char* kManifestTargetName = "_lexoradict.manifest";
inline constexpr const char* kManifestSignatureTargetName = "_lexoradict.manifest.sig";

struct UpdateFlowPorts {
    const TextFetcher& fetcher;  // made with TextFetchOptions::Updater(): no random suffix
    const ServiceCatalogue& catalogue;
    ProgramSettings& settings;
    BackgroundWork& background;
    FileDownloader& downloader;
    const SignatureVerifier& verifier;
    ProcessTable& processes;
    ProgramInstaller& installer;
    const Clock& clock;
    TimerFactory& timers;
    ProgramLauncher& launcher;
    MessageBoxPort& messageBox;
    UpdaterWindow& window;
};

struct UpdateFlowSetup {
    // The user's private temporary folder; empty when it is not available.
    std::string downloadFolder;
    DateTimeForm dateTimeForm;
    // GetMachineHash; called on a worker thread.
    std::function<std::string()> machineIdentity;
};

enum class UpdateOutcome { Running, NoAnswer, UpToDate, DownloadFailed, InstallFailed, Installed };

class UpdateFlow {
public:
    UpdateFlow(UpdateFlowPorts ports, UpdateFlowSetup setup);
    ~UpdateFlow();
    UpdateFlow(const UpdateFlow&) = delete;
    UpdateFlow& operator=(const UpdateFlow&) = delete;

    // Starts the run; returns at once. Call once.
    void RunUpdate();

    UpdateOutcome Outcome() const { return outcome_; }
    int Step() const { return step_; }  // lStep: 0 connect ... 4 finished

private:
    void OnVersionText(const std::string& published);
    void StartDownload();
    void OnDownloaded(bool complete);
    void OnPrepared(bool prepared);
    void OnWaited();
    void OnCommitted(bool committed);
    void OnReported();
    void EnterRow(int row);
    void Finish(UpdateOutcome outcome);
    void FailInstallation(const char* text);
    void AnimateCaption();
    std::string InstalledProgramPath() const;
    VersionRecord InstalledVersion() const;
    void InBackground(std::function<void()> work, std::function<void()> done);

    UpdateFlowPorts ports_;
    UpdateFlowSetup setup_;
    std::unique_ptr<Timer> animation_;  // `tim`
    std::unique_ptr<Timer> wait_;
    std::string statusText_;            // `sTmp`
    int step_ = 0;                      // `lStep`
    int animationCounter_ = 0;
    std::string published_;
    VersionRecord publishedVersion_{};
    std::string programFolder_;
    UpdateOutcome outcome_ = UpdateOutcome::Running;
    std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// "AppPath" as the updater uses it: every NUL removed, blanks around it trimmed.
std::string CleanProgramFolder(std::string recorded);

}  // namespace lexora
