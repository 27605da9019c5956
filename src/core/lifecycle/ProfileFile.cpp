/*
 * Reads one value from INI bytes, as UTF-8 when the file starts with the UTF-8 mark and as code
 * page 936 otherwise. FindValue walks the lines, tracking whether the current section has the
 * wanted name, and returns the trimmed text after the '=' of the first matching key. That value
 * then loses one pair of quotes and is cut at a NUL and to the buffer limit on a character
 * boundary. Last it becomes UTF-8, by replacing malformed bytes or by decoding through the codec.
 */
#include "lifecycle/ProfileFile.h"

#include "base/AsciiText.h"
#include "base/FileSystem.h"
#include "base/TextCodec.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lexora {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

enum class Encoding { CodePage936, Utf8 };

// Bytes of the character starting at `position`, never past the end.
std::size_t CharacterLength(std::string_view bytes, std::size_t position, Encoding encoding)
{
    // In code page 936 a lead byte 0x81 to 0xFE starts a two-byte character; in UTF-8 the length
    // comes from the lead alone, without checking trail bytes.
    const auto lead = static_cast<unsigned char>(bytes[position]);
    std::size_t length = 1;
    if (encoding == Encoding::CodePage936) {
        length = (lead >= 0x81 && lead <= 0xFE) ? 2 : 1;
    } else if (lead >= 0xF0) {
        length = 4;
    } else if (lead >= 0xE0) {
        length = 3;
    } else if (lead >= 0xC0) {
        length = 2;
    }
    // A cut-off last character shrinks to what is left, so callers stepping by this length never
    // pass the end: lead 0xE4 with one byte left gives 1.
    return std::min(length, bytes.size() - position);
}

// ASCII letters folded, the bytes of multi-byte characters left alone: a trail
// byte of code page 936 may look like an ASCII letter or a bracket.
std::string FoldName(std::string_view name, Encoding encoding)
{
    std::string folded;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = CharacterLength(name, i, encoding);
        if (length == 1) {
            folded += AsciiLower(name[i]);
        } else {
            folded.append(name.substr(i, length));
        }
        i += length;
    }
    return folded;
}

std::size_t FindCharacter(std::string_view text, char wanted, Encoding encoding)
{
    // Steps by whole characters, so a ']' that is the trail byte of a code page 936 character does
    // not close the section name.
    for (std::size_t i = 0; i < text.size(); i += CharacterLength(text, i, encoding)) {
        if (text[i] == wanted) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string_view TrimBlanks(std::string_view text)
{
    constexpr std::string_view kBlanks = " \t";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Using <= lets empty text, or text ending in a line break, yield a final empty line; the
    // break on reaching the end stops the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        lines.push_back(text.substr(start, end - start));
        if (end == text.size()) {
            break;
        }
        // "\r\n" is one break, a lone '\r' or '\n' one each, so "a\r\rb" gives "a", "", "b".
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

std::string_view WithoutQuotes(std::string_view value)
{
    // Only a matching pair is removed: 'x' gives x, but 'x" stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The value as the 255-byte buffer holds it: up to a NUL, at most 254 bytes, and
// no half character at the end.
std::string_view CutToBuffer(std::string_view value, Encoding encoding)
{
    // Without a NUL, find gives npos and substr keeps the whole value.
    value = value.substr(0, value.find('\0'));
    std::size_t end = 0;
    while (end < value.size()) {
        const std::size_t length = CharacterLength(value, end, encoding);
        // E.g. 253 bytes followed by a two-byte character: 255 exceeds 254, so the value stops at
        // 253 bytes rather than split it.
        if (end + length > kProfileValueLimit) {
            break;
        }
        end += length;
    }
    return value.substr(0, end);
}

std::optional<std::string_view> FindValue(std::string_view text, std::string_view section, std::string_view key,
                                          Encoding encoding)
{
    const std::string wantedSection = FoldName(section, encoding);
    const std::string wantedKey = FoldName(key, encoding);
    bool inSection = false;
    for (std::string_view line : SplitLines(text)) {
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        // A '[' line without ']' falls through and can still be read as a key line.
        if (line.front() == '[') {
            const std::size_t close = FindCharacter(line, ']', encoding);
            if (close != std::string_view::npos) {
                // A later header with the wanted name turns inSection on again, so keys are
                // searched in every such section, in file order.
                inSection = FoldName(TrimBlanks(line.substr(1, close - 1)), encoding) == wantedSection;
                continue;
            }
        }
        if (!inSection) {
            continue;
        }
        const std::size_t equals = line.find('=');  // '=' is never a trail byte
        // Key names are trimmed and folded before comparing; a line without '=' is passed over.
        if (equals != std::string_view::npos && FoldName(TrimBlanks(line.substr(0, equals)), encoding) == wantedKey) {
            return TrimBlanks(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}

// A file marked as UTF-8 may still hold bytes that are no UTF-8: each becomes "?",
// as the bytes code page 936 does not map do, so that only UTF-8 leaves this reader.
std::string ReplaceMalformedUtf8(std::string_view text)
{
    std::string clean;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        // Leads 0x80 to 0xC1 and 0xF5 to 0xFF leave length 0 and always become '?'.
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
        }
        bool whole = length > 0 && i + length <= text.size();
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // The second byte's range also excludes overlong forms and surrogates.
            const unsigned char low = k > 1 ? 0x80 : lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
            const unsigned char high = k > 1 ? 0xBF : lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
            whole = next >= low && next <= high;
        }
        if (whole) {
            clean.append(text.substr(i, length));
            i += length;
        } else {
            // Only the lead byte is replaced and scanning resumes at the next byte, so E4 41 gives
            // "?A".
            clean += '?';
            ++i;
        }
    }
    return clean;
}

}  // namespace

std::string ReadIniStringFromBytes(const AnsiCodec& codec, std::string_view bytes, std::string_view section,
                                   std::string_view key)
{
    Encoding encoding = Encoding::CodePage936;
    if (bytes.starts_with(kUtf8Mark)) {
        bytes.remove_prefix(kUtf8Mark.size());
        encoding = Encoding::Utf8;
    }
    const std::optional<std::string_view> found = FindValue(bytes, section, key, encoding);
    if (!found) {
        return std::string(kProfileDefault);
    }
    // Quotes come off before the cut, so the 254-byte limit counts only the text inside them.
    const std::string_view value = CutToBuffer(WithoutQuotes(*found), encoding);
    return encoding == Encoding::Utf8 ? ReplaceMalformedUtf8(value) : codec.Decode(value);
}

std::string ReadIniString(const FileSystem& files, const AnsiCodec& codec, std::string_view section,
                          std::string_view key, const std::string& file)
{
    // A file larger than kProfileReadLimit is searched in its first part only; a failed read gives
    // the default, as a missing key does.
    const std::optional<std::string> bytes = files.ReadFileStart(file, kProfileReadLimit);
    if (!bytes) {
        return std::string(kProfileDefault);
    }
    return ReadIniStringFromBytes(codec, *bytes, section, key);
}

}  // namespace lexora
