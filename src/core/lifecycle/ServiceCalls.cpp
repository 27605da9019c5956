/*
 * The start-up probe reads at most kProbeReadLimit of the base URL; a report sends an empty
 * identity when no identity function is set.
 */
#include "lifecycle/ServiceCalls.h"

#include "service/ServiceRequests.h"
#include "service/TextFetcher.h"

namespace lexora {

bool ProbeService(const ServiceAccess& service)
{
    return !service.fetcher.HttpGetText(service.catalogue.BaseUrl(), kProbeReadLimit).empty();
}

void SendReport(const ServiceAccess& service, ReportEvent event)
{
    SendUsageReport(service.fetcher, service.catalogue, event, service.identity ? service.identity() : std::string(),
                    service.version);
}

}  // namespace lexora
