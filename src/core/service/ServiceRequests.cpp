/*
 * Sends usage reports and judges the published version against the running one. Both go through
 * HttpGetText with their own read limits. CheckNewVersion is one fetch followed by
 * JudgePublishedVersion.
 */
#include "service/ServiceRequests.h"

namespace lexora {

void SendUsageReport(const TextFetcher& fetcher, const ServiceCatalogue& catalogue, ReportEvent event,
                     std::string_view identity, std::string_view version)
{
    // The returned body is discarded, and a failed fetch gives empty text that nobody sees.
    fetcher.HttpGetText(catalogue.ReportUrl(event, identity, version), kReportReadLimit);
}

VersionCheckResult CheckNewVersion(const TextFetcher& fetcher, const ServiceCatalogue& catalogue,
                                   std::string_view runningVersion)
{
    return JudgePublishedVersion(fetcher.HttpGetText(catalogue.VersionTextUrl(), kVersionReadLimit), runningVersion);
}

VersionCheckResult JudgePublishedVersion(std::string_view published, std::string_view runningVersion)
{
    // A failed fetch returns empty text, which does not parse, so it becomes NoInformation here.
    if (!ParseVersionText(published)) {
        return VersionCheckResult::NoInformation;
    }
    return IsNewerVersion(published, runningVersion) ? VersionCheckResult::NewerVersion : VersionCheckResult::UpToDate;
}

bool IsNewerVersion(std::string_view published, std::string_view running)
{
    const std::optional<VersionRecord> version = ParseVersionText(published);
    const std::optional<VersionRecord> current = ParseVersionText(running);
    // A running version that does not parse counts as older than any parsed published version, so
    // the result is true.
    return version && (!current || *version > *current);
}

}  // namespace lexora
