/*
 * Walks code-page text and UTF-8 text one character at a time. Only the splitting into characters
 * is done here; a backend's `character` converts each piece. OrQuestionMark turns every piece it
 * cannot convert into a single "?".
 */
#include "base/TextCodec.h"

#include "base/Utf8.h"

#include <algorithm>

namespace lexora {
namespace {

std::string OrQuestionMark(std::string converted)
{
    return converted.empty() ? std::string("?") : converted;
}

}  // namespace

std::string DecodeAnsiText(std::string_view ansi, const CharacterConversion& character)
{
    std::string text;
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto byte = static_cast<std::uint8_t>(ansi[i]);
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
            ++i;
        } else if (!IsAnsiLeadByte(byte)) {
            text += OrQuestionMark(character(ansi.substr(i, 1)));
            ++i;
        } else if (i + 1 < ansi.size()) {
            text += OrQuestionMark(character(ansi.substr(i, 2)));
            i += 2;
        } else {
            // A lead byte with nothing after it cannot form a character.
            text += "?";
            ++i;
        }
    }
    return text;
}

std::string EncodeAnsiText(std::string_view utf8, const CharacterConversion& character)
{
    std::string ansi;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            ansi.push_back(static_cast<char>(byte));
            ++i;
            continue;
        }
        // The length is clipped to the bytes left, so a sequence cut off at the end is still
        // passed on once. For example, "\xE4\xB8" gives one two-byte piece. A stray continuation
        // byte goes on its own, since its lead length is 1.
        const std::size_t length = std::min(Utf8LeadLength(byte), utf8.size() - i);
        ansi += OrQuestionMark(character(utf8.substr(i, length)));
        i += length;
    }
    return ansi;
}

}  // namespace lexora
