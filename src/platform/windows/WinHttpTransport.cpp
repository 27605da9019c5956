#include "windows/WinHttpTransport.h"

#include <algorithm>

namespace lexora {

WinHttpTransport::WinHttpTransport(HttpLimits limits) : limits_(limits), session_(OpenWinHttpSession()) {}

WinHttpTransport::~WinHttpTransport() = default;

void WinHttpTransport::AbandonRequests()
{
    std::lock_guard lock(mutex_);
    abandoned_ = true;
    // Closing a request's handle ends a call waiting on it in another thread.
    for (HINTERNET request : underWay_) {
        ::WinHttpCloseHandle(request);
    }
    underWay_.clear();
}

bool WinHttpTransport::Register(HINTERNET request)
{
    std::lock_guard lock(mutex_);
    if (abandoned_) {
        return false;
    }
    underWay_.insert(request);
    return true;
}

bool WinHttpTransport::Unregister(HINTERNET request)
{
    std::lock_guard lock(mutex_);
    return underWay_.erase(request) == 1;
}

std::optional<std::string> WinHttpTransport::Get(const std::string& url, std::size_t readLimit)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + limits_.total;
    std::optional<WinHttpGet> get = OpenWinHttpGet(session_.Get(), url, {limits_.connect, limits_.total});
    if (!get) {
        return std::nullopt;
    }
    // The request's handle is closed by whoever takes it off the list of requests
    // under way: this call, or AbandonRequests.
    HINTERNET request = get->request.Release();
    if (!Register(request)) {
        ::WinHttpCloseHandle(request);
        return std::nullopt;
    }
    std::string body;
    bool answered = SetWinHttpReceiveTimeout(request, limits_.total) && SendWinHttpGet(request, {});
    while (answered && body.size() < readLimit) {
        // Each wait for bytes ends at the deadline of the whole request.
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        char buffer[16 * 1024];
        DWORD got = 0;
        if (!SetWinHttpReceiveTimeout(request, remaining) ||
            !::WinHttpReadData(request, buffer, static_cast<DWORD>(std::min(readLimit - body.size(), sizeof buffer)),
                               &got)) {
            answered = false;
        } else if (got == 0) {
            break;
        } else {
            body.append(buffer, got);
        }
    }
    // A request closed before its answer's end takes its connection with it: the
    // rest is never read, and the service sees the connection go.
    if (!Unregister(request)) {
        return std::nullopt;
    }
    ::WinHttpCloseHandle(request);
    if (!answered) {
        return std::nullopt;
    }
    return body;
}

}  // namespace lexora
