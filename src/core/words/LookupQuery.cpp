/*
 * Turns a text from outside the search box into a look-up query. The text is decoded into code
 * points, its first non-blank line is taken, and lines holding control or replacement characters,
 * or a web address, are rejected. The line is trimmed of blanks and surrounding marks, cut to 64
 * code points, trimmed again, and re-encoded as UTF-8 with tabs as spaces. Working on code points
 * keeps the cut and the trimming from splitting a multi-byte character.
 */
#include "words/LookupQuery.h"

#include <vector>

namespace lexora {
namespace {

// The code points of a UTF-8 text; nullopt when it is not valid UTF-8 (overlong
// forms, surrogates and values past U+10FFFF included).
std::optional<std::vector<char32_t>> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t point = 0;
        char32_t smallest = 0;
        // Lead-byte patterns: 0xxxxxxx takes 1 byte, 110xxxxx 2, 1110xxxx 3 and 11110xxx 4. A
        // continuation byte or any other lead rejects the text.
        if (lead < 0x80) {
            length = 1;
            point = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
            smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
            smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
            smallest = 0x10000;
        } else {
            return std::nullopt;
        }
        // A sequence cut off by the end of the text rejects it.
        if (i + length > text.size()) {
            return std::nullopt;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return std::nullopt;
            }
            point = (point << 6) | (next & 0x3F);
        }
        // `smallest` catches overlong forms: C0 80 decodes to 0, below 0x80. F4 90 80 80 decodes
        // to 0x110000, past the maximum. ED A0 80 decodes to 0xD800, a surrogate.
        if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return std::nullopt;
        }
        points.push_back(point);
        i += length;
    }
    return points;
}

void AppendUtf8(std::string& out, char32_t point)
{
    // Inverse of DecodeUtf8. It only receives decoded points or a space, so the four-byte branch
    // never sees a value past 0x10FFFF.
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool IsLineBreak(char32_t c)
{
    // The ASCII breaks plus three Unicode break characters; any of them ends the first line.
    return c == U'\n' || c == U'\r' || c == U'\v' || c == U'\f' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool IsBlank(char32_t c)
{
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000 || c == 0x200B || c == 0xFEFF ||
           (c >= 0x2000 && c <= 0x200A);
}

bool IsControl(char32_t c)
{
    // C0 controls, DEL and the C1 range; QueryFromText lets the tab through.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Quotes, brackets and punctuation that stand around a word in running text,
// Latin and Chinese. Characters that can be part of a word ("'" inside "it's",
// "-" inside "well-known") are removed only at the ends.
bool IsSurrounding(char32_t c)
{
    static constexpr std::u32string_view kMarks =
        U"\"'`.,;:!?()[]{}<>*_~-/\\|#"
        U"\u2018\u2019\u201A\u201B\u201C\u201D\u201E\u201F\u00AB\u00BB\u2039\u203A\u2026\u2013\u2014\u00BF\u00A1"
        U"\u3001\u3002\u300A\u300B\u300C\u300D\u300E\u300F\u3010\u3011\u3008\u3009\u3014\u3015"
        U"\uFF01\uFF08\uFF09\uFF0C\uFF0E\uFF1A\uFF1B\uFF1F\uFF3B\uFF3D\uFF5B\uFF5D\uFF02\uFF07";
    return kMarks.find(c) != std::u32string_view::npos;
}

bool IsWebAddress(std::u32string_view line)
{
    std::string ascii;
    for (const char32_t c : line.substr(0, 16)) {
        ascii += c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '?';
    }
    return line.find(U"://") != std::u32string_view::npos || ascii.starts_with("www.") ||
           ascii.starts_with("mailto:");
}

std::u32string_view TrimSurroundings(std::u32string_view line)
{
    // Strips from both ends only, so an apostrophe or hyphen inside a word stays.
    while (!line.empty() && (IsBlank(line.front()) || IsSurrounding(line.front()))) {
        line.remove_prefix(1);
    }
    while (!line.empty() && (IsBlank(line.back()) || IsSurrounding(line.back()))) {
        line.remove_suffix(1);
    }
    return line;
}

}  // namespace

std::optional<std::string> QueryFromText(std::string_view text)
{
    const std::optional<std::vector<char32_t>> points = DecodeUtf8(text);
    if (!points) {
        return std::nullopt;
    }
    std::u32string_view all(points->data(), points->size());
    // The first line that holds anything: a selection often starts with a break.
    while (!all.empty() && (IsBlank(all.front()) || IsLineBreak(all.front()))) {
        all.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < all.size() && !IsLineBreak(all[end])) {
        ++end;
    }
    std::u32string_view line = all.substr(0, end);
    for (const char32_t c : line) {
        // U+FFFD stands where a decoder met bytes that were no text.
        if ((c != U'\t' && IsControl(c)) || c == 0xFFFD) {
            return std::nullopt;
        }
    }
    line = TrimSurroundings(line);
    if (IsWebAddress(line)) {
        return std::nullopt;
    }
    // Trimmed again because the cut can leave a blank or a mark at the new end, for example a
    // comma as the 64th character.
    line = TrimSurroundings(line.substr(0, kMaxQueryCharacters));
    if (line.empty()) {
        return std::nullopt;
    }
    std::string query;
    for (const char32_t c : line) {
        // Every tab left inside the line becomes a single space.
        AppendUtf8(query, c == U'\t' ? U' ' : c);
    }
    return query;
}

}  // namespace lexora
