/*
 * Builds requests from the pieces RequestFraming hands on. Next pulls pieces in a loop through
 * request line, headers and body until a request is whole, more bytes are needed, or a refusal
 * status is chosen. ReadRequestLine resets the per-request flags that ReadHeader then sets. A
 * refusal sticks: refusal_ is set only by Refuse and never cleared, so every later Next returns
 * Refused.
 */
#include "http/RequestReader.h"

#include <strings.h>

#include <algorithm>
#include <array>

namespace lexora {
namespace {

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool SameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Whether a comma-separated header value lists `token` (in any case).
bool ListsToken(std::string_view value, std::string_view token)
{
    while (!value.empty()) {
        const std::size_t comma = std::min(value.find(','), value.size());
        if (SameLetters(Trim(value.substr(0, comma)), token)) {
            return true;
        }
        value.remove_prefix(std::min(comma + 1, value.size()));
    }
    return false;
}

bool IsBlank(std::string_view line) { return line == "\r\n" || line == "\n"; }

}  // namespace

RequestReader::Outcome RequestReader::Refuse(int status)
{
    refusal_ = status;
    part_ = Part::RequestLine;
    return Outcome::Refused;
}

RequestReader::Outcome RequestReader::Next()
{
    if (refusal_ != 0) {
        return Outcome::Refused;
    }
    for (;;) {
        // Read before the framing call, because only a line is cut at kMaxLine; in a body the
        // framing returns a piece whenever it has input.
        const bool atLineStart = part_ != Part::Body;
        std::optional<std::string> piece = framing_.Next();
        if (!piece) {
            // The framing keeps only the start of a line without end: full means too long.
            if (atLineStart && framing_.Buffered() >= RequestFraming::kMaxLine) {
                // A stuck request line answers 414, and a stuck header line answers 400.
                return Refuse(part_ == Part::RequestLine ? 414 : 400);
            }
            return Outcome::NeedMore;
        }
        switch (part_) {
        case Part::RequestLine:
            if (IsBlank(*piece)) {
                continue;  // blank lines before a request are skipped
            }
            // A line longer than 8192 bytes that arrived with its end is refused here; one still
            // without its end is caught above.
            if (piece->size() > kMaxRequestLine) {
                return Refuse(414);
            }
            if (!ReadRequestLine(*piece)) {
                return Refuse(400);
            }
            part_ = Part::Headers;
            continue;
        case Part::Headers:
            if (piece->empty()) {
                continue;  // a header the framing dropped
            }
            // The framing's refusal line, with over 16 KiB of filler, always exceeds 8192 and
            // lands here.
            if (piece->size() > kMaxHeaderLine) {
                return Refuse(400);  // also the framing's refusal of an ambiguous request
            }
            if (*piece != "\r\n") {
                ReadHeader(*piece);
                continue;
            }
            // HTTP/1.1 keeps the connection unless "close" was listed. HTTP/1.0 needs "keep-alive"
            // and no "close", so "Connection: keep-alive, close" on HTTP/1.0 gives false.
            request_.keepAlive = request_.http10 ? connectionKeepAlive_ && !connectionClose_ : !connectionClose_;
            // Checked at the blank line, before any body byte is read, so a 70000-byte
            // Content-Length answers 413 at once.
            if (contentLength_ > kMaxBody) {
                return Refuse(413);
            }
            bodyLeft_ = contentLength_;
            if (bodyLeft_ > 0) {
                part_ = Part::Body;
                continue;
            }
            part_ = Part::RequestLine;
            return Outcome::Request;
        case Part::Body:
            // Counts body pieces down to zero and drops their bytes; min guards against a piece
            // longer than what is left.
            bodyLeft_ -= std::min<unsigned long long>(bodyLeft_, piece->size());
            if (bodyLeft_ > 0) {
                continue;
            }
            part_ = Part::RequestLine;
            return Outcome::Request;
        }
    }
}

bool RequestReader::ReadRequestLine(std::string_view line)
{
    // Clears all per-request state first, so flags from the previous request cannot carry over,
    // even when this line is refused.
    request_ = HttpRequest{};
    connectionClose_ = false;
    connectionKeepAlive_ = false;
    sawRealIp_ = false;
    contentLength_ = 0;
    if (!line.ends_with("\r\n")) {
        return false;
    }
    line.remove_suffix(2);
    if (std::any_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        return false;
    }
    const std::size_t methodEnd = line.find(' ');
    const std::size_t targetEnd = line.rfind(' ');
    // Needs exactly two spaces: the first ends a non-empty method, the last starts the version,
    // and none may lie between. For "GET /cs/ver.txt HTTP/1.1", methodEnd is 3 and targetEnd is
    // 15, so the target is the 11 bytes from offset 4.
    if (methodEnd == std::string_view::npos || methodEnd == 0 || targetEnd == methodEnd + 1 ||
        line.find(' ', methodEnd + 1) != targetEnd) {
        return false;
    }
    const std::string_view method = line.substr(0, methodEnd);
    const std::string_view version = line.substr(targetEnd + 1);
    // TRACE and CONNECT (a proxy's) are refused as unknown, as ever.
    constexpr std::array<std::string_view, 8> kMethods = {"GET",     "HEAD",  "POST", "PUT",
                                                          "DELETE", "OPTIONS", "PATCH", "PRI"};
    // Method names match case-sensitively, and the version must be exactly HTTP/1.1 or HTTP/1.0.
    if (std::find(kMethods.begin(), kMethods.end(), method) == kMethods.end() ||
        (version != "HTTP/1.1" && version != "HTTP/1.0")) {
        return false;
    }
    request_.method = method;
    request_.target = line.substr(methodEnd + 1, targetEnd - methodEnd - 1);
    request_.http10 = version == "HTTP/1.0";
    return true;
}

void RequestReader::ReadHeader(std::string_view line)
{
    // The framing has refused every line that is not "Name: value" CR LF by the blank line.
    line = line.substr(0, line.size() - std::min<std::size_t>(line.size(), 2));
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return;
    }
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = Trim(line.substr(colon + 1));
    // Tokens accumulate over every Connection header, so "close" in any one of them counts.
    if (SameLetters(name, "Connection")) {
        connectionClose_ = connectionClose_ || ListsToken(value, "close");
        connectionKeepAlive_ = connectionKeepAlive_ || ListsToken(value, "keep-alive");
    } else if (SameLetters(name, "Accept-Encoding")) {
        // Repeated Accept-Encoding headers are joined into one comma list, as AcceptsGzip reads
        // it.
        if (!request_.acceptEncoding.empty()) {
            request_.acceptEncoding += ", ";
        }
        request_.acceptEncoding += value;
    } else if (SameLetters(name, "X-Real-IP")) {
        if (!sawRealIp_) {
            request_.realIp = value;
            sawRealIp_ = true;
        }
    } else if (SameLetters(name, "Content-Length")) {
        // One readable length at most, or the framing refuses the request at its blank line.
        unsigned long long length = 0;
        // Non-digits are skipped, and the value stops growing once it reaches 2^50, so it cannot
        // wrap. Anything above kMaxBody is refused with 413 at the blank line.
        for (const char c : value) {
            length = c >= '0' && c <= '9' && length < (1ULL << 50) ? length * 10 + static_cast<unsigned>(c - '0') : length;
        }
        contentLength_ = length;
    }
}

}  // namespace lexora
