/*
 * Fetches the published version once and judges it as the start-up check does. Its result drives
 * the single message box, which is shown for a newer version, or for any result when asked from
 * the menu.
 */
#include "service/PackagedUpdates.h"

#include "service/UpdaterHandOff.h"

namespace lexora {

PackagedUpdateCheck CheckPackagedUpdate(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                        std::string_view runningVersion)
{
    std::string published = fetcher.HttpGetText(catalogue.VersionTextUrl(), kVersionReadLimit);
    const VersionCheckResult result = JudgePublishedVersion(published, runningVersion);
    if (result == VersionCheckResult::NoInformation) {
        return {};  // no version, markup included, is ever shown
    }
    // The published text is kept only when it parsed as a version, so only such a text can reach
    // the prompt.
    return {result, std::move(published)};
}

void TellPackagedUpdate(MessageBoxPort& messageBox, const PackagedUpdateCheck& check, bool askedFromMenu)
{
    std::string text;
    switch (check.result) {
    case VersionCheckResult::NewerVersion:
        // The prompt is the common upgrade start, then the published version, a CRLF, and the
        // package-manager advice.
        text = kUpgradePromptStart + check.published + "\r\n" + kPackagedUpgradeEnd;
        break;
    case VersionCheckResult::UpToDate: text = kPackagedUpToDate; break;
    case VersionCheckResult::NoInformation: text = kPackagedNoInformation; break;
    }
    // At start-up, UpToDate and NoInformation build their text but show nothing.
    if (check.result == VersionCheckResult::NewerVersion || askedFromMenu) {
        messageBox.Show(text, kHandOffTitle, MessageButtons::Ok, MessageIcon::Information);
    }
}

}  // namespace lexora
