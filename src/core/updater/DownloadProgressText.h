#pragma once

#include "updater/UpdaterPorts.h"

#include <optional>
#include <string>

namespace lexora {

// "正在下载(" + percentage + "%)": the ratio received / total rounded to two decimal
// places (a tie goes to the even digit), times 100, so 1 of 8 bytes gives 12. More
// than the total shows as it is (above 100). Nothing while the total is not known
// (0 or less): the caption keeps its text.
std::optional<std::string> DownloadProgressText(const DownloadProgress& progress);

// The caption set when the download starts.
inline constexpr const char* kDownloadStartText = "正在下载(0%)";

}  // namespace lexora
