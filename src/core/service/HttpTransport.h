#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lexora {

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

}  // namespace lexora
