/*
 * Formats and parses versions as exactly three dot-separated decimal numbers. The parser accepts
 * the form VersionText writes for non-negative fields: no signs, spaces or leading zeros.
 */
#include "base/Version.h"

namespace lexora {

std::string VersionText(const VersionRecord& version)
{
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}


std::optional<VersionRecord> ParseVersionText(std::string_view text)
{
    if (text.size() > kLongestVersionText) {
        return std::nullopt;
    }
    int numbers[3] = {};
    for (int index = 0; index < 3; ++index) {
        std::size_t digits = 0;
        int value = 0;
        while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
            value = value * 10 + (text[digits] - '0');
            ++digits;
        }
        // Each number needs one to nine digits and no leading zero except for "0" itself. An
        // accepted value is therefore below 10^9 and fits an int. "0.9.917" passes, but "1.02.3"
        // fails.
        if (digits == 0 || digits > 9 || (digits > 1 && text[0] == '0')) {
            return std::nullopt;
        }
        numbers[index] = value;
        text.remove_prefix(digits);
        if (index < 2) {
            if (text.empty() || text[0] != '.') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return VersionRecord{numbers[0], numbers[1], numbers[2]};
}

}  // namespace lexora
