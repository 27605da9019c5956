/*
 * Builds and reads the fixed 60-byte word field of a history entry. MakeWordField fills it from
 * code page 936 bytes, UnpaddedWord gives the bytes repeats are matched on, DisplayFormOf the
 * decoded text shown, and IsValidWord decides whether a word may be recorded.
 */
#include "words/WordRecord.h"

#include "base/AsciiText.h"
#include "base/TextCodec.h"

#include <algorithm>

namespace lexora {

std::array<char, kWordFieldSize> MakeWordField(std::string_view ansiWord)
{
    std::array<char, kWordFieldSize> field;
    field.fill(' ');
    std::size_t length = 0;
    // Steps over whole characters. A two-byte character that would end past byte 60, or a lead
    // byte with no trail byte, is left out: 59 ASCII bytes followed by a two-byte character give
    // 59 bytes and one space.
    while (length < ansiWord.size()) {
        const std::size_t step = IsAnsiLeadByte(static_cast<std::uint8_t>(ansiWord[length])) ? 2 : 1;
        if (length + step > kWordFieldSize || length + step > ansiWord.size()) {
            break;
        }
        length += step;
    }
    std::copy_n(ansiWord.begin(), length, field.begin());
    return field;
}

std::string_view UnpaddedWord(const WordRecord& record)
{
    std::string_view word(record.Word.data(), record.Word.size());
    const std::size_t last = word.find_last_not_of(' ');
    return last == std::string_view::npos ? std::string_view() : word.substr(0, last + 1);
}

std::string DisplayFormOf(const WordRecord& record, const AnsiCodec& codec)
{
    std::string_view word(record.Word.data(), record.Word.size());
    const std::size_t first = word.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    word = word.substr(first, word.find_last_not_of(' ') - first + 1);
    std::string withoutNul;
    std::copy_if(word.begin(), word.end(), std::back_inserter(withoutNul), [](char c) { return c != '\0'; });
    return codec.Decode(withoutNul);
}

bool IsValidWord(std::string_view word)
{
    constexpr std::string_view kAllowed = "abcdefghijklmnopqrstuvwxyz-'";
    return std::all_of(word.begin(), word.end(), [&](char c) {
        return kAllowed.find(AsciiLower(c)) != std::string_view::npos;
    });
}

}  // namespace lexora
