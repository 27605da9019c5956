#include "windows/WinHttpTransport.h"

#include <algorithm>

namespace lexora {

WinHttpTransport::WinHttpTransport(HttpLimits limits) : limits_(limits), session_(OpenWinHttpSession()) {}

std::optional<std::string> WinHttpTransport::Get(const std::string& url, std::size_t readLimit)
{
    using Clock = std::chrono::steady_clock;
    // Every wait, for the head of each request on the way and for each piece of the
    // body, ends at the deadline of the whole fetch.
    const Clock::time_point deadline = Clock::now() + limits_.total;
    const auto remaining = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    };
    std::optional<WinHttpGet> get = WinHttpFetchHead(session_.Get(), url, {}, [&] {
        return WinHttpTimeouts{std::min(limits_.connect, remaining()), remaining()};
    });
    if (!get) {
        return std::nullopt;
    }
    HINTERNET request = get->request.Get();
    std::string body;
    while (body.size() < readLimit) {
        char buffer[16 * 1024];
        DWORD got = 0;
        if (!SetWinHttpReceiveTimeout(request, remaining()) ||
            !::WinHttpReadData(request, buffer, static_cast<DWORD>(std::min(readLimit - body.size(), sizeof buffer)),
                               &got)) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        body.append(buffer, got);
    }
    // A request closed before its answer's end takes its connection with it: the
    // rest is never read, and the service sees the connection go.
    return body;
}

}  // namespace lexora
