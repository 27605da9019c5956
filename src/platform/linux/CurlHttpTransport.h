#pragma once

#include "service/HttpTransport.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace lexora {

// Bounds of one request. A dead, refused, unresolvable or silent service gives
// no answer within `connect` (name resolution included) or `total`.
struct HttpLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds total{10000};
};

// HTTP and HTTPS through libcurl: one handle per calling thread, so a thread's
// next request to the same server reuses the connection; redirects followed (at
// most 5, http and https only), no signals, so any thread may call Get.
class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(HttpLimits limits = {});
    ~CurlHttpTransport() override;
    CurlHttpTransport(const CurlHttpTransport&) = delete;
    CurlHttpTransport& operator=(const CurlHttpTransport&) = delete;

    std::optional<std::string> Get(const std::string& url, std::size_t readLimit) override;

    // From any thread, for a process that is ending: every request under way gives
    // up at once (its connection is shut down) and every later one fails without
    // being sent. Nothing waits on the service after this.
    void AbandonRequests();

private:
    HttpLimits limits_;
    std::uint64_t id_;  // this transport's connections, as the process's socket list knows them
};

}  // namespace lexora
