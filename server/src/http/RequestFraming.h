#pragma once
// Where each request a client sends ends, decided before the request is parsed
// (RequestReader). The bytes pass through unchanged except for three things: every
// "?" after the first in a request line becomes "%3F" (the desktop program's text
// fetch appends "?&N" to addresses that already have a query:
// cs/sendinfo.asp?a=start&hs=X&v=1.0.25?&4711), "Range" headers are dropped (every
// answer is whole), and a request whose end a parser could see elsewhere is refused.
// Bodies are read by the first Content-Length and only for POST, PUT, PATCH, PRI and
// DELETE (as cpp-httplib's parser reads them too; tests/fuzz/ServerFramingFuzzer holds
// the two to agreement); a request with Transfer-Encoding, two Content-Length headers,
// an unreadable length, a body on any other method, or lines parsers might split
// differently (bare LF, stray blanks in the request line, folded or nameless headers)
// would let the next request start in the wrong place (a body taken for a request, or
// a request taken for a body), so its blank line is replaced by a header line too long
// for any parser: it answers 400, and the connection closes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class RequestFraming {
public:
    // Bytes as they arrive from the client.
    void Receive(std::string_view bytes);
    // The next piece for the parser (a line or part of a body), or nullopt when
    // more input is needed first.
    std::optional<std::string> Next();

    bool HasInput() const { return !input_.empty(); }
    std::size_t Buffered() const { return input_.size(); }
    // Between two requests: the last one was handed on whole.
    bool AtRequestStart() const { return part_ == Part::RequestLine; }
    // A request was refused; nothing after it may be read as a request.
    bool Refused() const { return refused_; }

    static constexpr std::size_t kMaxLine = 16 * 1024;          // beyond the parser's 8 KB limits
    static constexpr std::size_t kMaxHeaderBytes = 64 * 1024;  // browsers send a few hundred bytes

private:
    enum class Part { RequestLine, Headers, Body };

    std::string EndOfHeaders(std::string blankLine);
    void NoteHeader(std::string_view line);
    static std::string Rewrite(std::string line);

    std::string input_;  // received, not yet handed on
    Part part_ = Part::RequestLine;
    bool bodyMethod_ = false;  // the parser reads a body for this request's method
    int contentLengths_ = 0;
    bool malformed_ = false;
    bool lengthUnreadable_ = false;
    bool transferEncoding_ = false;
    unsigned long long bodyLeft_ = 0;
    std::size_t headerBytes_ = 0;  // of the current request
    bool refused_ = false;
};

}  // namespace lexora
