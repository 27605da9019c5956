/*
 * Turns numbered pinyin into pinyin with tone marks, and gives the text helpers Chinese lookups
 * build on: blank folding, lookup keys and UTF-8 decoding. PinyinWithToneMarks splits on blanks,
 * tests each token with IsSyllable and rewrites syllables through MarkSyllable, which takes its
 * marked vowels from kMarked. ChineseKey builds on SingleBlanks, and ContainsHan walks text with
 * DecodeUtf8At, testing each code point with IsHan.
 */
#include "index/ChineseText.h"

#include <vector>

namespace lexora {
namespace {

// Marked forms of each vowel for tones 1 to 4.
struct MarkedVowel {
    std::string_view plain;
    std::string_view marked[4];
};

// Matched against whole letter strings, so ü and Ü are found as their two-byte UTF-8 forms.
constexpr MarkedVowel kMarked[] = {
    {"a", {"ā", "á", "ǎ", "à"}}, {"e", {"ē", "é", "ě", "è"}}, {"i", {"ī", "í", "ǐ", "ì"}},
    {"o", {"ō", "ó", "ǒ", "ò"}}, {"u", {"ū", "ú", "ǔ", "ù"}}, {"ü", {"ǖ", "ǘ", "ǚ", "ǜ"}},
    {"A", {"Ā", "Á", "Ǎ", "À"}}, {"E", {"Ē", "É", "Ě", "È"}}, {"O", {"Ō", "Ó", "Ǒ", "Ò"}},
    {"I", {"Ī", "Í", "Ǐ", "Ì"}}, {"U", {"Ū", "Ú", "Ǔ", "Ù"}}, {"Ü", {"Ǖ", "Ǘ", "Ǚ", "Ǜ"}},
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A syllable: letters ("u:" for ü) and a tone digit 1 to 5.
bool IsSyllable(std::string_view token)
{
    if (token.size() < 2 || token.back() < '1' || token.back() > '5') {
        return false;
    }
    for (size_t i = 0; i + 1 < token.size(); ++i) {
        // A colon is accepted only right after u or U, so "lu:e4" passes but ":e4" and "la:4" do
        // not.
        if (!IsAsciiLetter(token[i]) && !(token[i] == ':' && i > 0 && Lower(token[i - 1]) == 'u')) {
            return false;
        }
    }
    return true;
}

// "lu:e4" → "lüè": a and e take the mark, o in "ou", otherwise the last vowel.
std::string MarkSyllable(std::string_view token)
{
    const int tone = token.back() - '0';
    std::vector<std::string> letters;  // one vowel or consonant each, ü as one
    for (size_t i = 0; i + 1 < token.size(); ++i) {
        // The bound keeps the tone digit out of the check, so only a colon before the digit turns
        // u into ü.
        if (i + 1 < token.size() - 1 && token[i + 1] == ':') {
            letters.emplace_back(token[i] == 'U' ? "Ü" : "ü");
            ++i;
        } else {
            letters.emplace_back(1, token[i]);
        }
    }
    const auto isVowel = [](const std::string& letter) {
        return letter == "ü" || letter == "Ü" ||
               (letter.size() == 1 && std::string_view("aeiouAEIOU").find(letter[0]) != std::string_view::npos);
    };
    int target = -1;
    for (size_t i = 0; i < letters.size() && target < 0; ++i) {
        // ü takes two bytes, so c is 0 for it and it never counts as a or e.
        const char c = letters[i].size() == 1 ? Lower(letters[i][0]) : 0;
        if (c == 'a' || c == 'e') target = static_cast<int>(i);
    }
    for (size_t i = 0; i + 1 < letters.size() && target < 0; ++i) {
        if (Lower(letters[i][0]) == 'o' && Lower(letters[i + 1][0]) == 'u') target = static_cast<int>(i);
    }
    // The last vowel takes the mark here, e.g. "gui4" gives g, u, i and marks i: "guì".
    for (size_t i = letters.size(); i-- > 0 && target < 0;) {
        if (isVowel(letters[i])) target = static_cast<int>(i);
    }
    std::string marked;
    for (size_t i = 0; i < letters.size(); ++i) {
        std::string letter = letters[i];
        // Tone 5 matches no table column and leaves the syllable unmarked: "ma5" becomes "ma".
        if (static_cast<int>(i) == target && tone >= 1 && tone <= 4) {
            for (const MarkedVowel& vowel : kMarked) {
                if (vowel.plain == letter) {
                    letter = std::string(vowel.marked[tone - 1]);
                    break;
                }
            }
        }
        marked += letter;
    }
    return marked;
}

}  // namespace

std::string PinyinWithToneMarks(std::string_view numbered)
{
    std::string printed;
    bool inSyllables = false;  // the last group was a word of syllables
    bool started = false;
    size_t at = 0;
    while (at < numbered.size()) {
        // When find gives npos, end is the text's size, and at then passes the end, which stops
        // the loop.
        const size_t end = std::min(numbered.find(' ', at), numbered.size());
        const std::string_view token = numbered.substr(at, end - at);
        at = end + 1;
        if (token.empty()) {
            continue;
        }
        const bool syllable = IsSyllable(token);
        // "hua4 r5" prints as "huàr"; the tone digit of r is dropped.
        if (syllable && Lower(token[0]) == 'r' && token.size() == 2 && inSyllables) {
            printed += token[0];  // the -r of erhua joins the syllable before it
            continue;
        }
        // Consecutive syllables join into one word, "ni3 hao3" giving "nǐhǎo"; a blank separates
        // syllables from other tokens, and an apostrophe goes before a syllable starting with a, e
        // or o: "xi1 an1" gives "xī'ān".
        if (started && syllable != inSyllables) {
            printed += ' ';
        } else if (syllable && inSyllables && std::string_view("aeoAEO").find(token[0]) != std::string_view::npos) {
            printed += '\'';
        } else if (started && !syllable && !(IsAsciiLetter(token[0]) && IsAsciiLetter(printed.back()))) {
            printed += ' ';
        }
        printed += syllable ? MarkSyllable(token) : std::string(token);
        inSyllables = syllable;
        started = true;
    }
    return printed;
}

std::string SingleBlanks(std::string_view text)
{
    std::string single;
    bool pendingBlank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            // A blank is only pending after some text, so leading blanks drop and trailing ones
            // are never written: "  a \t b " gives "a b".
            pendingBlank = !single.empty();
            continue;
        }
        if (pendingBlank) {
            single += ' ';
            pendingBlank = false;
        }
        single += c;
    }
    return single;
}

std::string ChineseKey(std::string_view text)
{
    std::string key = SingleBlanks(text);
    for (char& c : key) {
        // Only ASCII capitals change; UTF-8 bytes of Chinese are 0x80 or above and pass unchanged.
        c = Lower(c);
    }
    return key;
}

bool IsHan(char32_t code)
{
    return (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0x3400 && code <= 0x4DBF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0x20000 && code <= 0x323AF) || code == 0x3007;
}

char32_t DecodeUtf8At(std::string_view utf8, size_t at, size_t& length)
{
    const auto byte = static_cast<unsigned char>(utf8[at]);
    // Continuation bytes are not checked. For "中" (E4 B8 AD): length 3, lead gives E4 & 0x0F = 4,
    // then (4 << 6) | 0x38 = 0x138 and (0x138 << 6) | 0x2D = 0x4E2D.
    length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text is decoded from the bytes that remain.
    length = std::min(length, utf8.size() - at);
    char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) {
        code = (code << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
    }
    return code;
}

bool ContainsHan(std::string_view utf8)
{
    // DecodeUtf8At always sets length to at least 1, so the loop advances.
    for (size_t at = 0, length = 0; at < utf8.size(); at += length) {
        if (IsHan(DecodeUtf8At(utf8, at, length))) {
            return true;
        }
    }
    return false;
}

}  // namespace lexora
