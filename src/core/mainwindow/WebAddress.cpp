#include "mainwindow/WebAddress.h"

#include "base/AsciiText.h"

namespace lexora {

bool IsOpenableWebAddress(std::string_view address)
{
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F) {
            return false;
        }
    }
    const std::string lower = AsciiLower(address.substr(0, 8));
    std::string_view rest;
    if (lower.starts_with("http://")) {
        rest = address.substr(7);
    } else if (lower.starts_with("https://")) {
        rest = address.substr(8);
    } else {
        return false;
    }
    // A host must follow: "http:///x" and "http://?" name none.
    return !rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#';
}

}  // namespace lexora

namespace lexora {

namespace {

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string EscapeForNavigation(std::string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        const auto byte = static_cast<unsigned char>(address[i]);
        const bool startsEscape = byte == '%' && i + 2 < address.size() && IsHexDigit(address[i + 1]) &&
                                  IsHexDigit(address[i + 2]);
        const bool unsafe = byte <= 0x20 || byte >= 0x7F || byte == '#' || byte == '"' || byte == '<' ||
                            byte == '>' || byte == '\\' || byte == '^' || byte == '`' || byte == '{' ||
                            byte == '|' || byte == '}' || (byte == '%' && !startsEscape);
        if (unsafe) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        } else {
            escaped += static_cast<char>(byte);
        }
    }
    return escaped;
}

}  // namespace lexora
