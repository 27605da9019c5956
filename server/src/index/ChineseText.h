#pragma once
// Chinese text as the dictionary keeps it: pinyin with tone marks, the look-up key
// of a Chinese word, and which characters are Chinese (Han) characters.

#include <string>
#include <string_view>

namespace lexora {

// CC-CEDICT's numbered pinyin ("xue2 xi2", "nu:3 er2", "wan2 r5", "ka3 la1 O K") as it
// is printed: tone marks on the right vowel, the syllables of a word joined, an
// apostrophe before a syllable that starts with a, e or o ("Xī'ān"), letters and
// signs without a tone kept as written ("kǎlā OK").
std::string PinyinWithToneMarks(std::string_view numbered);

// Blanks (and tabs) trimmed and single, the rest as it is.
std::string SingleBlanks(std::string_view text);

// SingleBlanks with ASCII letters in lower case: "卡拉OK" → "卡拉ok".
std::string ChineseKey(std::string_view text);

// CJK ideographs (unified, extensions, compatibility) and 〇.
bool IsHan(char32_t code);
bool ContainsHan(std::string_view utf8);

// The code point at `at` of valid UTF-8 text, and its length in bytes in `length`.
char32_t DecodeUtf8At(std::string_view utf8, size_t at, size_t& length);

}  // namespace lexora
