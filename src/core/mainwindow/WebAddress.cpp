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
