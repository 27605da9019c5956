#pragma once
// What start-up and shutdown need of the service: the text fetch, its addresses,
// the machine identity and the running version, for probes and usage reports.

#include "service/ServiceCatalogue.h"
#include "service/TextFetcher.h"

#include <functional>
#include <string>

namespace lexora {

struct ServiceAccess {
    const TextFetcher& fetcher;
    const ServiceCatalogue& catalogue;
    std::function<std::string()> machineHash;  // GetMachineHash, asked afresh for each report
    std::string version;                      // the running program's version text

    // The probe: true when the base URL answered with any non-empty text.
    bool Probe() const;
    // One usage report; the answer is not read.
    void Report(ReportEvent event) const;
};

}  // namespace lexora
