#pragma once
// The requests the programs make on their own account: usage reports and the
// version check. Both go through HttpGetText.

#include "base/Version.h"
#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"

#include <string_view>

namespace lexora {

// Sends one usage report; the answer is never read and a lost report is not retried.
void SendUsageReport(const TextFetcher& fetcher, const ServiceCatalogue& catalogue, ReportEvent event,
                     std::string_view identity, std::string_view version);

enum class VersionCheckResult : int {
    NoInformation = 0,     // no answer, an empty version file, or a text that is no version
    UpToDate = 1,          // the version file equals the running version text
    DifferentVersion = 2,  // another version
};

// CheckNewVersion: fetches the version file (the main program's address, with two
// slashes) and compares its text with `runningVersion` exactly: case-sensitive,
// nothing trimmed. Only a text of the version form counts as an answer: markup,
// an error page or a stray line break is no version information.
VersionCheckResult CheckNewVersion(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                   std::string_view runningVersion);

inline VersionCheckResult CheckNewVersion(const TextFetcher& fetcher, const ServiceCatalogue& catalogue)
{
    return CheckNewVersion(fetcher, catalogue, VersionText(kMainProgramVersion));
}

}  // namespace lexora
