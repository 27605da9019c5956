#pragma once

#include "service/HttpTransport.h"
#include "windows/WinHttpRequest.h"

namespace lexora {

// HTTP and HTTPS through WinHTTP: one session for the transport, whose pool keeps a
// connection to the service open between requests; redirects followed (at most 5,
// http and https only); the user's proxy settings apply. Any thread may call Get.
class WinHttpTransport final : public HttpTransport {
public:
    explicit WinHttpTransport(HttpLimits limits = {});

    std::optional<std::string> Get(const std::string& url, std::size_t readLimit) override;

private:
    HttpLimits limits_;
    WinHttpHandle session_;
};

}  // namespace lexora
