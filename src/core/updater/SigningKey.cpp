/*
 * Parses a 32-byte key from exactly 64 hex digits, after trimming blanks, tabs, CR and LF at both
 * ends. Each pair of digits, high digit first, gives one byte.
 */
#include "updater/SigningKey.h"

namespace lexora {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<SigningPublicKey> ParsePublicKeyHex(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    // Empty or all-white-space text has no key.
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    text = text.substr(first, last - first + 1);
    SigningPublicKey key{};
    if (text.size() != key.size() * 2) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        const int high = HexValue(text[2 * i]);
        const int low = HexValue(text[2 * i + 1]);
        // Any character other than 0-9, a-f or A-F rejects the whole text.
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "a7" gives 10 * 16 + 7 = 167.
        key[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return key;
}

}  // namespace lexora
