#pragma once

#include "service/HttpTransport.h"
#include "windows/WinHttpRequest.h"

#include <mutex>
#include <set>

namespace lexora {

// HTTP and HTTPS through WinHTTP: one session for the transport, whose pool keeps a
// connection to the service open between requests; redirects followed (at most 5,
// http and https only); the user's proxy settings apply. Any thread may call Get.
class WinHttpTransport final : public HttpTransport {
public:
    explicit WinHttpTransport(HttpLimits limits = {});
    ~WinHttpTransport() override;
    WinHttpTransport(const WinHttpTransport&) = delete;
    WinHttpTransport& operator=(const WinHttpTransport&) = delete;

    std::optional<std::string> Get(const std::string& url, std::size_t readLimit) override;

    // From any thread, for a process that is ending: every request under way gives
    // up at once (its handle is closed) and every later one fails without being sent.
    void AbandonRequests();

private:
    bool Register(HINTERNET request);
    // True when the request was still registered (not closed by AbandonRequests).
    bool Unregister(HINTERNET request);

    HttpLimits limits_;
    WinHttpHandle session_;
    std::mutex mutex_;
    bool abandoned_ = false;
    std::set<HINTERNET> underWay_;
};

}  // namespace lexora
