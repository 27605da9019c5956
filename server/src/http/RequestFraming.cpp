#include "http/RequestFraming.h"

#include <strings.h>

#include <algorithm>
#include <array>

namespace lexora {
namespace {

// A header line too long for the parser: it answers 400 and reads no further.
std::string RefusalLine()
{
    return "X-Request-Refused: " + std::string(RequestFraming::kMaxLine, 'x') + "\r\n";
}

bool HeaderNamed(std::string_view line, std::string_view name)
{
    return line.size() > name.size() && line[name.size()] == ':' &&
           strncasecmp(line.data(), name.data(), name.size()) == 0;
}

std::string_view TrimBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// 1 to 18 digits and nothing else, or nullopt.
std::optional<unsigned long long> ReadLength(std::string_view text)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        })) {
        return std::nullopt;
    }
    unsigned long long value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return value;
}

}  // namespace

void RequestFraming::Receive(std::string_view bytes)
{
    input_.append(bytes);
}

std::optional<std::string> RequestFraming::Next()
{
    if (input_.empty()) {
        return std::nullopt;
    }
    if (part_ == Part::Body) {
        const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(bodyLeft_, input_.size()));
        std::string piece = input_.substr(0, n);
        input_.erase(0, n);
        bodyLeft_ -= n;
        part_ = bodyLeft_ == 0 ? Part::RequestLine : Part::Body;
        return piece;
    }
    const std::size_t end = input_.find('\n');
    if (end == std::string::npos) {
        if (input_.size() > kMaxLine) {
            // Only the start of an overlong line is kept (the parser refuses it by its length:
            // 414 or 400); the rest is read and dropped, so a client cannot fill the memory.
            input_.resize(kMaxLine);
        }
        return std::nullopt;
    }
    std::string line = input_.substr(0, end + 1);
    input_.erase(0, end + 1);
    const bool blank = line == "\r\n" || line == "\n";
    if (part_ == Part::RequestLine) {
        if (blank) {
            return line;
        }
        part_ = Part::Headers;
        const std::string_view method = std::string_view(line).substr(0, line.find(' '));
        constexpr std::array<std::string_view, 5> kBodyMethods = {"POST", "PUT", "PATCH", "PRI", "DELETE"};
        bodyMethod_ = std::find(kBodyMethods.begin(), kBodyMethods.end(), method) != kBodyMethods.end();
        contentLengths_ = 0;
        // "METHOD target version" CR LF: other blanks the parser may skip where this reads a field.
        malformed_ = !line.ends_with("\r\n") || std::count(line.begin(), line.end(), ' ') != 2 ||
                     line.find('\t') != std::string::npos || line.starts_with(' ');
        lengthUnreadable_ = false;
        transferEncoding_ = false;
        bodyLeft_ = 0;
        headerBytes_ = 0;
        return Rewrite(std::move(line));
    }
    headerBytes_ += line.size();
    if (headerBytes_ > kMaxHeaderBytes) {
        // Too many headers: they are dropped up to the blank line, which becomes one line
        // too long for the parser, so that it answers 400 and the next request starts clean.
        if (blank) {
            part_ = Part::RequestLine;
            refused_ = true;
            return RefusalLine();
        }
        return std::string();
    }
    if (blank) {
        return EndOfHeaders(std::move(line));
    }
    NoteHeader(line);
    if (HeaderNamed(line, "range")) {
        // The parser would answer a range request by copying the body once per range (thousands
        // fit in a header), and no client of this service asks for a part: every answer is whole.
        return std::string();
    }
    return line;
}

void RequestFraming::NoteHeader(std::string_view line)
{
    // Only "Name: value" lines ending in CR LF: a bare LF, a folded line or a blank
    // in the name is read one way here and maybe another way by the parser.
    const std::string_view content = line.substr(0, line.size() - 2);
    const std::size_t colon = content.find(':');
    if (!line.ends_with("\r\n") || colon == std::string_view::npos || colon == 0 ||
        content.substr(0, colon).find_first_of(" \t") != std::string_view::npos) {
        malformed_ = true;
        return;
    }
    if (HeaderNamed(content, "transfer-encoding")) {
        transferEncoding_ = true;
    } else if (HeaderNamed(content, "content-length")) {
        ++contentLengths_;
        const auto length = ReadLength(TrimBlanks(content.substr(15)));
        lengthUnreadable_ = lengthUnreadable_ || !length;
        bodyLeft_ = length.value_or(0);
    }
}

std::string RequestFraming::EndOfHeaders(std::string blankLine)
{
    const bool ambiguous = malformed_ || blankLine != "\r\n" || transferEncoding_ || contentLengths_ > 1 ||
                           lengthUnreadable_ || (bodyLeft_ > 0 && !bodyMethod_);
    if (ambiguous) {
        part_ = Part::RequestLine;
        refused_ = true;
        input_.clear();
        return RefusalLine();
    }
    part_ = bodyLeft_ > 0 ? Part::Body : Part::RequestLine;
    return blankLine;
}

std::string RequestFraming::Rewrite(std::string line)
{
    const std::size_t targetStart = line.find(' ');
    const std::size_t targetEnd = line.rfind(' ');
    if (targetStart == std::string::npos || targetEnd <= targetStart) {
        return line;
    }
    const std::size_t query = line.find('?', targetStart);
    if (query == std::string::npos || query > targetEnd) {
        return line;
    }
    std::string rewritten = line.substr(0, query + 1);
    for (std::size_t i = query + 1; i < line.size(); ++i) {
        rewritten += line[i] == '?' && i < targetEnd ? std::string("%3F") : std::string(1, line[i]);
    }
    return rewritten;
}

}  // namespace lexora
