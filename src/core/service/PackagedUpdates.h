#pragma once
// A program that the system's package manager installed lives in a folder its user
// cannot write, where the carried updater could not replace it: such a program only
// tells the user that a new version exists and that it comes through the package
// manager, and never starts the updater.

#include "base/MessageBox.h"
#include "service/ServiceCatalogue.h"
#include "service/ServiceRequests.h"
#include "service/TextFetcher.h"

#include <string>
#include <string_view>

namespace lexora {

inline constexpr const char* kPackagedUpgradeEnd =
    "本机的Lexora桌面版由系统的软件包管理器安装，请用软件包管理器升级（例如：sudo apt update && sudo apt upgrade）。";
inline constexpr const char* kPackagedUpToDate = "您使用的已是最新版本。";
inline constexpr const char* kPackagedNoInformation = "暂时无法取得最新版本的信息，请稍后再试。";

struct PackagedUpdateCheck {
    VersionCheckResult result = VersionCheckResult::NoInformation;
    std::string published;  // the version text the service publishes
};

// One fetch of the version file, judged as the start-up check judges it: only a
// version text counts, and only a newer version is new. Only fetches, so it may run
// on a worker thread.
PackagedUpdateCheck CheckPackagedUpdate(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                        std::string_view runningVersion);

// The one message: a new version and where it comes from. Asked from the tray menu,
// "up to date" and "no information" are told too; at start-up only a new version.
void TellPackagedUpdate(MessageBoxPort& messageBox, const PackagedUpdateCheck& check, bool askedFromMenu);

}  // namespace lexora
