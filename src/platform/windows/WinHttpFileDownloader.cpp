#include "windows/WinHttpFileDownloader.h"

#include "windows/WindowsFiles.h"

#include <algorithm>
#include <vector>

namespace lexora {
namespace {

// Reads the answer's body into `file`, reporting progress after each piece. False
// when the transfer broke, stalled, grew past `maxBytes` or was aborted.
bool ReceiveBody(HINTERNET request, HANDLE file, std::int64_t announced, const DownloadLimits& limits,
                 const FileDownloader::ProgressSink& progress, std::int64_t& received)
{
    using Clock = std::chrono::steady_clock;
    const std::int64_t total = announced < 0 ? 0 : announced;
    if (progress && !progress({0, total})) {
        return false;
    }
    // A wait for bytes ends after the stall time; a trickle slower than the stall
    // bound is measured over windows of that length.
    Clock::time_point windowStart = Clock::now();
    std::int64_t windowBytes = 0;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        DWORD got = 0;
        if (!::WinHttpReadData(request, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        received += got;
        windowBytes += got;
        if (received > limits.maxBytes || !WriteAllBytes(file, std::string_view(buffer.data(), got))) {
            return false;
        }
        if (progress && !progress({received, total})) {
            return false;
        }
        if (Clock::now() - windowStart >= limits.stallTime) {
            if (windowBytes < limits.stallBytes) {
                return false;
            }
            windowStart = Clock::now();
            windowBytes = 0;
        }
    }
}

}  // namespace

WinHttpFileDownloader::WinHttpFileDownloader(DownloadLimits limits) : limits_(limits), session_(OpenWinHttpSession())
{
}

bool WinHttpFileDownloader::DownloadFile(const std::string& url, const std::string& targetPath,
                                         const ProgressSink& progress)
{
    std::string temporary;
    FileHandle file = CreateExclusiveFile(targetPath + ".part-", temporary);
    if (!file.IsOpen()) {
        return false;
    }
    // Whatever sits between us and the service must fetch afresh.
    std::optional<WinHttpGet> get =
        WinHttpFetchHead(session_.Get(), url, L"Cache-Control: no-cache\r\nPragma: no-cache", [this] {
            return WinHttpTimeouts{limits_.connect,
                                   std::chrono::duration_cast<std::chrono::milliseconds>(limits_.stallTime)};
        });
    HINTERNET request = get ? get->request.Get() : nullptr;
    std::int64_t received = 0;
    bool complete = get.has_value();
    const DWORD status = complete ? WinHttpStatus(request) : 0;
    const std::int64_t announced = complete ? WinHttpContentLength(request) : -1;
    complete = complete && status >= 200 && status <= 299 && announced <= limits_.maxBytes;
    complete = complete && ReceiveBody(request, file.Get(), announced, limits_, progress, received);
    complete = complete && (announced < 0 || announced == received);
    complete = complete && ::FlushFileBuffers(file.Get());
    get.reset();  // a transfer left before its end gives up its connection
    complete = file.Close() && complete;
    const std::wstring wideTemporary = WidePath(temporary);
    if (!complete || !::MoveFileExW(wideTemporary.c_str(), WidePath(targetPath).c_str(),
                                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(wideTemporary.c_str());
        return false;
    }
    return true;
}

}  // namespace lexora
