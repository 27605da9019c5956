/*
 * Runs the main program's side of the updater hand-off. ExtractUpdater writes the carried updater
 * bytes into the private temporary folder. FetchUpgradeAnnouncement decides whether a newer
 * version is published and returns the text the prompt shows. OfferUpgrade and
 * CheckForUpdatesFromMenu both start the updater through StartUpdater, which calls the
 * extractUpdater port and then the launcher. OfferUpgrade ends the program only after the updater
 * has started; the menu path never ends it.
 */
#include "service/UpdaterHandOff.h"

#include "service/ServiceRequests.h"

namespace lexora {
namespace {

// Writes out and starts the updater; false (after the failure message) when either fails.
bool StartUpdater(const UpdaterHandOffPorts& ports)
{
    // A missing extractUpdater port counts as a failed extraction, so the same failure message is
    // shown.
    const std::string path = ports.extractUpdater ? ports.extractUpdater() : std::string();
    if (!path.empty() && ports.launcher.Launch(path)) {
        return true;
    }
    ports.messageBox.Show(kUpgradeFailed, kHandOffTitle, MessageButtons::Ok, MessageIcon::Error);
    return false;
}

}  // namespace

std::string ExtractUpdater(std::string_view updaterBytes, UpdaterFileStore& files)
{
    const std::optional<std::string> folder = files.PrivateTemporaryFolder();
    if (!folder || folder->empty()) {
        return {};
    }
    const std::string path = *folder + "/" + kUpdaterFileName;
    if (files.IsInUse(path) || !files.WriteExecutable(path, updaterBytes)) {
        return {};
    }
    return path;
}

std::optional<std::string> FetchUpgradeAnnouncement(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                                    std::string_view runningVersion)
{
    if (CheckNewVersion(fetcher, catalogue, runningVersion) != VersionCheckResult::NewerVersion) {
        return std::nullopt;
    }
    // The version file is fetched and compared again because CheckNewVersion does not hand back
    // its text; if IsNewerVersion rejects this second answer, nothing is offered.
    std::string announced = fetcher.HttpGetText(catalogue.VersionTextUrl(), kVersionReadLimit);
    if (!IsNewerVersion(announced, runningVersion)) {
        return std::nullopt;
    }
    return announced;
}

void OfferUpgrade(const UpdaterHandOffPorts& ports, const std::string& announced)
{
    const std::string prompt = kUpgradePromptStart + announced + "\r\n" + kUpgradePromptEnd;
    if (ports.messageBox.Show(prompt, kHandOffTitle, MessageButtons::YesNo, MessageIcon::Information) !=
        MessageAnswer::Yes) {
        return;
    }
    // exitProgram runs only after a successful start; without an exitProgram port the program
    // keeps running.
    if (StartUpdater(ports) && ports.exitProgram) {
        ports.exitProgram();
    }
}

void CheckForUpdatesFromMenu(const UpdaterHandOffPorts& ports) { StartUpdater(ports); }

}  // namespace lexora
