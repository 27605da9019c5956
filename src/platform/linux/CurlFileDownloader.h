#pragma once

#include "updater/UpdaterPorts.h"

#include <chrono>
#include <cstdint>

namespace lexora {

// Bounds of one download. A dead or refused service fails within `connect`; a
// transfer that moves fewer than `stallBytes` bytes in `stallTime` is given up.
// There is no bound on the whole time: a large file on a slow line still arrives.
struct DownloadLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::seconds stallTime{15};
    long stallBytes = 1;
    std::int64_t maxBytes = 256LL * 1024 * 1024;  // larger is no program file of ours
};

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
