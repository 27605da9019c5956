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
    NoInformation = 0,  // no answer, an empty version file, or a text that is no version
    UpToDate = 1,       // the published version is the running one or older
    NewerVersion = 2,   // a newer version is published
};

// CheckNewVersion: fetches the version file (the main program's address, with two
// slashes) and compares its version with `runningVersion`. Only a text of the
// version form counts as an answer, nothing trimmed: markup, an error page or a
// stray line break is no version information.
VersionCheckResult CheckNewVersion(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                   std::string_view runningVersion);

// What a fetched version file says against `runningVersion`, by the rules above.
VersionCheckResult JudgePublishedVersion(std::string_view published, std::string_view runningVersion);

// Whether `published` is a version text naming a newer version than `running`.
bool IsNewerVersion(std::string_view published, std::string_view running);

inline VersionCheckResult CheckNewVersion(const TextFetcher& fetcher, const ServiceCatalogue& catalogue)
{
    return CheckNewVersion(fetcher, catalogue, VersionText(kMainProgramVersion));
}

}  // namespace lexora
