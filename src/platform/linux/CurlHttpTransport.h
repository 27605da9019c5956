#pragma once

#include "service/HttpTransport.h"

#include <chrono>
#include <cstddef>

namespace lexora {

// Bounds of one request. A dead, refused, unresolvable or silent service gives
// no answer within `connect` (name resolution included) or `total`.
struct HttpLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds total{10000};
    std::size_t maxBodyBytes = 16 * 1024 * 1024;  // a larger body counts as no answer
};

// HTTP and HTTPS through libcurl: one handle per calling thread, so a thread's
// next request to the same server reuses the connection; redirects followed (at
// most 5, http and https only), no signals, so any thread may call Get.
class CurlHttpTransport final : public HttpTransport {
public:
    explicit CurlHttpTransport(HttpLimits limits = {});

    std::optional<std::string> Get(const std::string& url) override;

private:
    HttpLimits limits_;
};

}  // namespace lexora
