#pragma once
// The main program's side of the hand-off to the updater: writing out the updater
// it carries, the upgrade offer at start-up and the tray menu's update check.

#include "base/MessageBox.h"
#include "service/ProgramLauncher.h"
#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

inline constexpr const char* kUpdaterFileName = "lexoradictupdate";
inline constexpr const char* kHandOffTitle = "Lexora桌面版";
inline constexpr const char* kUpgradePromptStart = "系统检测到最新版本为 ";
inline constexpr const char* kUpgradePromptEnd = "建议您立即升级最新版本！";
inline constexpr const char* kUpgradeFailed = "升级失败！请与我们联系";

// Where the updater's file goes: the user's private temporary folder.
class UpdaterFileStore {
public:
    virtual ~UpdaterFileStore() = default;
    // The folder (mode 0700, the user's own, created when missing); nullopt when it
    // cannot be made or is not safe to use (a link, someone else's, open to others).
    virtual std::optional<std::string> PrivateTemporaryFolder() = 0;
    // Whether an updater started from this file is still running.
    virtual bool IsInUse(const std::string& path) = 0;
    // Replaces the file by a new one holding `bytes`, mode 0700, never writing
    // through a link. False when the bytes could not be stored.
    virtual bool WriteExecutable(const std::string& path, std::string_view bytes) = 0;
};

// ExtractUpdater: writes `updaterBytes` byte for byte to "lexoradictupdate" in the
// private temporary folder, replacing an earlier file, and returns its path; empty
// text when the folder is not available, an earlier updater still runs from the
// file, or the file cannot be written.
std::string ExtractUpdater(std::string_view updaterBytes, UpdaterFileStore& files);

struct UpdaterHandOffPorts {
    const TextFetcher& fetcher;
    const ServiceCatalogue& catalogue;
    MessageBoxPort& messageBox;
    ProgramLauncher& launcher;
    std::function<std::string()> extractUpdater;  // ExtractUpdater with the carried bytes
    std::function<void()> exitProgram;            // ExitProgram
};

// The check of the start-up offer: CheckNewVersion and, when a newer version is
// published, the version file fetched a second time (the text the prompt shows);
// nullopt when there is nothing to offer, also when the second text is no newer version.
// Only fetches, so it may run on a worker thread.
std::optional<std::string> FetchUpgradeAnnouncement(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                                    std::string_view runningVersion);

// The prompt with `announced`; on Yes the updater is written out and started and
// the program ends through exitProgram. A failure shows "升级失败！请与我们联系"
// and the program runs on.
void OfferUpgrade(const UpdaterHandOffPorts& ports, const std::string& announced);

// The tray menu's "检查更新(&U)..": the updater is written out and started without
// any check of the main program's own; the program keeps running.
void CheckForUpdatesFromMenu(const UpdaterHandOffPorts& ports);

}  // namespace lexora
