#pragma once
// Requests out of the bytes of one connection. RequestFraming decides where each
// request ends (and refuses any whose end is ambiguous); this reads what it hands on:
// the request line, the few headers the service looks at, and a body, which is read
// and dropped (no address of the service takes one). Strict where a looser reading
// could differ from a proxy's: exactly "METHOD target HTTP/1.x", a known method, lines
// within their bounds. Plain logic: no sockets, no clock.

#include <cstddef>
#include <string>
#include <string_view>

#include "http/RequestFraming.h"

namespace lexora {

struct HttpRequest {
    std::string method;
    std::string target;  // every "?" after the first already "%3F"
    bool http10 = false;
    bool keepAlive = true;  // what the client asked for: HTTP/1.1 unless "close", HTTP/1.0 only with "keep-alive"
    std::string acceptEncoding;
    std::string realIp;  // the first X-Real-IP header, only heeded from a trusted proxy
};

class RequestReader {
public:
    enum class Outcome {
        NeedMore,  // nothing whole yet
        Request,   // Take() it
        Refused,   // answer RefusalStatus() and close: nothing after this may be read as a request
    };

    static constexpr std::size_t kMaxRequestLine = 8192;  // longer: 414
    static constexpr std::size_t kMaxHeaderLine = 8192;   // longer: 400
    static constexpr std::size_t kMaxBody = 64 * 1024;    // longer: 413

    void Receive(std::string_view bytes) { framing_.Receive(bytes); }
    Outcome Next();
    HttpRequest Take() { return std::move(request_); }
    int RefusalStatus() const { return refusal_; }

    // Some bytes of a request that is not whole yet have arrived (blank lines between
    // requests do not count).
    bool InRequest() const { return part_ != Part::RequestLine || framing_.HasInput(); }

private:
    enum class Part { RequestLine, Headers, Body };

    Outcome Refuse(int status);
    bool ReadRequestLine(std::string_view line);
    void ReadHeader(std::string_view line);

    RequestFraming framing_;
    Part part_ = Part::RequestLine;
    HttpRequest request_;
    bool connectionClose_ = false;
    bool connectionKeepAlive_ = false;
    bool sawRealIp_ = false;
    unsigned long long contentLength_ = 0;
    unsigned long long bodyLeft_ = 0;
    int refusal_ = 0;
};

}  // namespace lexora
