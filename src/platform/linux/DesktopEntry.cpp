/*
 * Escapes text for freedesktop Desktop Entry values: plain string values, Exec arguments, and a
 * test for control characters that callers use to refuse text the format cannot carry.
 */
#include "linux/DesktopEntry.h"

namespace lexora {

std::string DesktopStringValue(std::string_view text)
{
    std::string escaped;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\t': escaped += "\\t"; break;
        case '\r': escaped += "\\r"; break;
        // Only a leading blank becomes "\s": " a b" gives "\sa b".
        case ' ': escaped += (i == 0 ? "\\s" : " "); break;
        default: escaped += c;
        }
    }
    return escaped;
}

std::string DesktopExecArgument(std::string_view argument)
{
    constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#`()";
    // An empty argument is quoted so that it survives as "".
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string quoted;
    if (quote) {
        quoted += '"';
    }
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            quoted += '\\';
        }
        quoted += c;
        // "%" is doubled even outside quotes: 50% becomes 50%%.
        if (c == '%') {
            quoted += '%';
        }
    }
    if (quote) {
        quoted += '"';
    }
    // Every backslash is doubled here: a"b is quoted as "a\"b" and then written as "a\\"b".
    std::string escaped;
    for (const char c : quoted) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

bool HasControlCharacter(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // DEL counts as a control character; bytes of 0x80 and above, as in UTF-8, pass.
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace lexora
