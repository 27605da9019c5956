#pragma once

#include "service/HttpTransport.h"

#include <cstddef>
#include <cstdint>

namespace lexora {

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
