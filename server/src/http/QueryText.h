#pragma once
// Reading request targets as the desktop program and browsers send them: raw or
// percent-encoded UTF-8, a doubled leading slash, and the "?&N" suffix that the
// program's text fetch appends after any query already present.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexora {

struct RequestTarget {
    std::string path;  // with one leading slash, not decoded
    // Decoded, valid UTF-8: bytes that are not UTF-8 are read as GBK (code page 936), as
    // older clients send them.
    std::vector<std::pair<std::string, std::string>> parameters;

    // The first value of `name`, or empty text.
    std::string_view Parameter(std::string_view name) const;
};

// Decodes %XX escapes (and "+" as a blank when `plusIsBlank`); empty for a broken escape.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsBlank);

bool IsValidUtf8(std::string_view text);

// GBK (code page 936) bytes as UTF-8: ASCII, and pairs of a lead byte 0x81–0xFE with a trail
// byte 0x40–0xFE (not 0x7F) that the code page maps; empty for anything else.
std::optional<std::string> GbkToUtf8(std::string_view bytes);

// Splits and decodes a raw request target; empty when it is not well formed.
std::optional<RequestTarget> ParseTarget(std::string_view target);

}  // namespace lexora
