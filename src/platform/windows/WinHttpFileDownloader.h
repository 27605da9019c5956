#pragma once

#include "updater/UpdaterPorts.h"
#include "windows/WinHttpRequest.h"

namespace lexora {

// URLDownloadToFile on WinHTTP: http and https only (redirects too, at most 5),
// "no-cache" asked of every cache on the way (WinHTTP itself keeps none), the
// bytes written to a temporary file beside the target and moved over it only when
// the transfer is complete.
class WinHttpFileDownloader final : public FileDownloader {
public:
    explicit WinHttpFileDownloader(DownloadLimits limits = {});

    bool DownloadFile(const std::string& url, const std::string& targetPath, const ProgressSink& progress) override;

private:
    DownloadLimits limits_;
    WinHttpHandle session_;
};

}  // namespace lexora
