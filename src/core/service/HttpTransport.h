#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

// Bounds of one request. A dead, refused, unresolvable or silent service gives
// no answer within `connect` (name resolution included) or `total`.
struct HttpLimits {
    std::chrono::milliseconds connect{3000};
    std::chrono::milliseconds total{10000};
};

// A blocking HTTP GET. Only the body matters: the status code and the headers are
// not looked at, so an error page's body comes back like any other.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;

    // The body bytes of the answer, at most `readLimit` of them: once more arrive,
    // the rest of the transfer is dropped and the body ends there. nullopt when no
    // answer arrived (host not found or not reachable, connection broken, time-out).
    // Safe to call from several threads at once.
    virtual std::optional<std::string> Get(const std::string& url, std::size_t readLimit) = 0;
};

// The service's addresses carry their values unescaped, so a disk serial with a
// blank would make the URL malformed and a client library would refuse it. Bytes
// that can never stand in a URL (controls, blank, DEL, non-ASCII) go out %-encoded,
// as a browser sends them; everything else, "%", "&" and "?" included, stays as it is.
std::string SendableUrl(std::string_view url);

}  // namespace lexora
