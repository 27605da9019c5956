#pragma once

#include "service/HttpTransport.h"
#include "windows/WinHttpRequest.h"

#include <memory>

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

    // From any thread, for a process that is ending: every Get under way returns
    // nullopt at once and every later one fails without being sent. Nothing waits on
    // the service after this. (The fetch of an abandoned Get ends on its own thread
    // at its own bounds, or with the process.)
    void AbandonRequests();

private:
    struct Shared;
    HttpLimits limits_;
    std::shared_ptr<Shared> shared_;  // shared with the fetches' threads, which may outlive the transport
};

}  // namespace lexora
