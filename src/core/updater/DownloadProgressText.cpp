#include "updater/DownloadProgressText.h"

namespace lexora {

std::optional<std::string> DownloadProgressText(const DownloadProgress& progress)
{
    if (progress.total <= 0) {
        return std::nullopt;
    }
    // Exact integer arithmetic: round(received * 100 / total) with ties to even.
    // Whole multiples first, so that sizes up to 10^16 bytes cannot overflow.
    const std::int64_t received = progress.received < 0 ? 0 : progress.received;
    const std::int64_t total = progress.total;
    const std::int64_t rest = received % total * 100;
    std::int64_t percent = received / total * 100 + rest / total;
    const std::int64_t twiceRemainder = rest % total * 2;
    if (twiceRemainder > total || (twiceRemainder == total && percent % 2 != 0)) {
        ++percent;
    }
    return "正在下载(" + std::to_string(percent) + "%)";
}

}  // namespace lexora
