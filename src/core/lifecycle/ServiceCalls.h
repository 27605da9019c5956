#pragma once
// The two calls start-up and shutdown make on the service: the probe and a usage report.

#include "mainwindow/MainWindowLogic.h"
#include "service/ServiceCatalogue.h"

namespace lexora {

// True when the base URL answered with any non-empty text.
bool ProbeService(const ServiceAccess& service);
// One usage report with a freshly read identity; the answer is not read.
void SendReport(const ServiceAccess& service, ReportEvent event);

}  // namespace lexora
