/*
 * Turns a raw request target into a path and decoded query parameters. ParseTarget collapses extra
 * leading slashes, cuts the fetch suffix with WithoutFetchSuffix, splits the query on '&' and '=',
 * and percent-decodes each key and value. A key or value that is not valid UTF-8 after decoding is
 * read as GBK by GbkToUtf8, which checks the byte structure first and then converts with one iconv
 * descriptor per thread. A key or value that fails both readings rejects the whole target.
 */
#include "http/QueryText.h"

#include "base/AsciiText.h"

#include <iconv.h>

namespace lexora {
namespace {

// Matches a trailing "?" or its escape "%3F" (with F in either case) and stores its length, 1 or
// 3, in `length`; on false, `length` is left alone.
bool EndsWithQuestionMark(std::string_view text, size_t& length)
{
    if (text.ends_with("?")) {
        length = 1;
        return true;
    }
    if (text.size() >= 3 && text[text.size() - 3] == '%' && text[text.size() - 2] == '3' &&
        (text.back() == 'F' || text.back() == 'f')) {
        length = 3;  // the server hands a second "?" on as "%3F"
        return true;
    }
    return false;
}

// "…&v=0.9.916?&4711" → "…&v=0.9.916": the program's text fetch adds "?&" and a
// number to every address, whether or not it already has a query.
std::string_view WithoutFetchSuffix(std::string_view query)
{
    // Steps back over the trailing digits, then needs '&' before them and a question mark before
    // that. Trace: for "a=1%3F&4711", end stops at 7, query[6] is '&', "a=1%3F" ends in "%3F" so
    // mark is 3, and the result is "a=1". A bare trailing question mark is also cut, and anything
    // else comes back whole.
    size_t end = query.size();
    while (end > 0 && query[end - 1] >= '0' && query[end - 1] <= '9') {
        --end;
    }
    size_t mark = 0;
    if (end >= 1 && query[end - 1] == '&' && EndsWithQuestionMark(query.substr(0, end - 1), mark)) {
        return query.substr(0, end - 1 - mark);
    }
    if (EndsWithQuestionMark(query, mark)) {
        return query.substr(0, query.size() - mark);
    }
    return query;
}

// One iconv descriptor per thread: iconv keeps state between calls.
class GbkDecoder {
public:
    GbkDecoder() : handle_(iconv_open("UTF-8", "GBK")) {}
    ~GbkDecoder()
    {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(handle_);
        }
    }
    GbkDecoder(const GbkDecoder&) = delete;
    GbkDecoder& operator=(const GbkDecoder&) = delete;

    std::optional<std::string> Decode(std::string_view bytes)
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            return std::nullopt;
        }
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        std::string output(bytes.size() * 2 + 4, '\0');  // a GBK pair is at most 3 bytes of UTF-8
        char* in = const_cast<char*>(bytes.data());
        size_t inLeft = bytes.size();
        char* out = output.data();
        size_t outLeft = output.size();
        // An invalid sequence or any unconverted input rejects the whole text; no partial result
        // is returned.
        if (iconv(handle_, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        output.resize(output.size() - outLeft);
        return output;
    }

private:
    iconv_t handle_;
};

}  // namespace

std::optional<std::string> GbkToUtf8(std::string_view bytes)
{
    // ASCII bytes pass singly. Any other byte must lead a pair whose trail byte is in range, and
    // both bytes are then skipped. A lead byte at the very end gets trail 0 and fails.
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            continue;
        }
        const auto trail = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        if (lead < 0x81 || lead > 0xFE || trail < 0x40 || trail > 0xFE || trail == 0x7F) {
            return std::nullopt;
        }
        ++i;
    }
    // Built on each thread's first call and reused afterwards; iconv's output is checked as UTF-8
    // once more.
    thread_local GbkDecoder decoder;
    std::optional<std::string> text = decoder.Decode(bytes);
    if (!text || !IsValidUtf8(*text)) {
        return std::nullopt;
    }
    return text;
}

std::string_view RequestTarget::Parameter(std::string_view name) const
{
    // Among duplicates, the first match in arrival order wins. An absent name and an empty value
    // both give empty text.
    for (const auto& [key, value] : parameters) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            // Both digits must exist and be hex, so "%4" at the end or "%G1" gives nullopt.
            // Decoded bytes can be any value, so callers check UTF-8 themselves.
            const int high = i + 2 < text.size() ? AsciiHexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? AsciiHexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            decoded += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            decoded += plusIsBlank && text[i] == '+' ? ' ' : text[i];
        }
    }
    return decoded;
}

bool IsValidUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t code = 0;
        if (byte < 0x80) {
            ++i;
            continue;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            length = 2, code = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            length = 3, code = byte & 0x0F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            length = 4, code = byte & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

std::optional<RequestTarget> ParseTarget(std::string_view target)
{
    if (target.empty() || target[0] != '/') {
        return std::nullopt;  // absolute-form and asterisk-form targets are not served
    }
    const size_t question = target.find('?');
    std::string_view path = target.substr(0, question);
    // Extra leading slashes collapse to one, so "///a" becomes "/a"; the path is never
    // percent-decoded.
    while (path.size() > 1 && path[1] == '/') {
        path.remove_prefix(1);  // the program asks for "//cs/ver.txt"
    }
    RequestTarget parsed{std::string(path), {}};
    if (question == std::string_view::npos) {
        return parsed;
    }
    std::string_view query = WithoutFetchSuffix(target.substr(question + 1));
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        // Empty pairs, as in "a=1&&b=2" or after a trailing '&', are skipped; a pair without '='
        // gets an empty value.
        if (pair.empty()) {
            continue;
        }
        const size_t equals = pair.find('=');
        // "+" stays itself: the program and browsers send a blank as "%20" and mean "+" by "+" (c++).
        auto key = PercentDecode(pair.substr(0, equals), false);
        auto value = PercentDecode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), false);
        if (key && !IsValidUtf8(*key)) {
            key = GbkToUtf8(*key);
        }
        if (value && !IsValidUtf8(*value)) {
            value = GbkToUtf8(*value);
        }
        if (!key || !value) {
            return std::nullopt;
        }
        parsed.parameters.emplace_back(std::move(*key), std::move(*value));
    }
    return parsed;
}

}  // namespace lexora
