/*
 * Probe and Report both go through the held fetcher; Report sends an empty machine hash when no
 * hash function is given.
 */
#include "lifecycle/ServiceAccess.h"

#include "service/ServiceRequests.h"

namespace lexora {

bool ServiceAccess::Probe() const
{
    return !fetcher.HttpGetText(catalogue.BaseUrl()).empty();
}

void ServiceAccess::Report(ReportEvent event) const
{
    SendUsageReport(fetcher, catalogue, event, machineHash ? machineHash() : std::string(), version);
}

}  // namespace lexora
