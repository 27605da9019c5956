/*
 * Copies a URL byte by byte, replacing each byte at or below 0x20 or at or above 0x7F with "%" and
 * two upper-case hex digits.
 */
#include "service/HttpTransport.h"

namespace lexora {

std::string SendableUrl(std::string_view url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string sendable;
    sendable.reserve(url.size());
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // For example, a blank becomes "%20" and byte 0xC3 becomes "%C3".
        if (byte <= 0x20 || byte >= 0x7F) {
            sendable += '%';
            sendable += kHex[byte >> 4];
            sendable += kHex[byte & 0x0F];
        } else {
            sendable += c;
        }
    }
    return sendable;
}

}  // namespace lexora
