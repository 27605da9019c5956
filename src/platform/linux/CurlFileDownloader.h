#pragma once

#include "updater/UpdaterPorts.h"

namespace lexora {

// URLDownloadToFile on libcurl: http and https only (redirects too, at most 5),
// "no-cache" asked of every cache on the way, the bytes written to a temporary
// file beside the target and renamed over it only when the transfer is complete.
class CurlFileDownloader final : public FileDownloader {
public:
    explicit CurlFileDownloader(DownloadLimits limits = {});

    bool DownloadFile(const std::string& url, const std::string& targetPath, const ProgressSink& progress) override;

private:
    DownloadLimits limits_;
};

}  // namespace lexora
