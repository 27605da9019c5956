#include "speech/PhoneticNotation.h"

#include <algorithm>
#include <array>
#include <set>
#include <span>
#include <vector>

namespace lexora {
namespace {

using Word = std::vector<std::string>;  // one phoneme, stress mark or length-marked vowel per item

constexpr std::string_view kPrimary = "ˈ";
constexpr std::string_view kSecondary = "ˌ";
constexpr std::string_view kSyllabic = "\xCC\xA9";  // U+0329 COMBINING VERTICAL LINE BELOW

// espeak's multi-letter units, matched before single letters.
constexpr std::array<std::string_view, 22> kUnits = {
    "tʃ", "dʒ", "eɪ", "aɪ", "ɔɪ", "əʊ", "aʊ", "oʊ", "iə", "ɪə", "eə",
    "ɛə", "ʊə", "iː", "uː", "ɑː", "ɔː", "ɜː", "oː", "ɛː", "aː", "ɪː"};

struct Symbol {
    std::string_view espeak;
    std::string_view textbook;
};

constexpr Symbol kBritish[] = {
    {"ɛ", "e"},   {"a", "æ"},   {"ɐ", "ə"},   {"ɚ", "ə"},   {"ᵻ", "ɪ"},   {"ɜ", "ɜː"},  {"oʊ", "əʊ"},
    {"iə", "ɪə"}, {"ɛə", "eə"}, {"ɛː", "eə"}, {"oː", "ɔː"}, {"ɔ", "ɔː"},  {"ɑ", "ɑː"},  {"aː", "ɑː"},
    {"ɪː", "ɪə"}, {"ɝ", "ɜː"},  {"ɹ", "r"},   {"ɾ", "t"},   {"ʔ", "t"},   {"ɡ", "g"},   {"n̩", "n"},
    {"l̩", "l"},   {"m̩", "m"},
};

constexpr Symbol kAmerican[] = {
    {"iː", "i"},  {"i", "ɪ"},   {"a", "æ"},   {"ɑː", "ɑ"},  {"aː", "ɑ"},  {"ɒ", "ɑ"},   {"ɔː", "ɔ"},
    {"oː", "o"},  {"oʊ", "o"},  {"əʊ", "o"},  {"uː", "u"},  {"ɜː", "ɝ"},  {"ɜ", "ɝ"},   {"ɐ", "ə"},
    {"ᵻ", "ɪ"},   {"eɪ", "e"},  {"e", "ɛ"},   {"ɪə", "ɪr"}, {"ɪː", "ɪr"}, {"eə", "ɛr"}, {"ɛə", "ɛr"},
    {"ɛː", "ɛr"}, {"ʊə", "ʊr"}, {"ɹ", "r"},   {"ɾ", "t"},   {"ʔ", "t"},   {"ɡ", "g"},
};

size_t CodePointLength(unsigned char lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

bool IsCombining(std::string_view codePoint)
{
    // U+0300..U+036F (combining diacritics) and the length marks ː ˑ.
    const auto b0 = static_cast<unsigned char>(codePoint[0]);
    const auto b1 = codePoint.size() > 1 ? static_cast<unsigned char>(codePoint[1]) : 0;
    return (b0 == 0xCC && b1 >= 0x80) || (b0 == 0xCD && b1 <= 0xAF) || codePoint == "ː" || codePoint == "ˑ";
}

bool IsStress(std::string_view token) { return token == kPrimary || token == kSecondary; }

bool IsVowel(std::string_view token)
{
    static const std::set<std::string_view> vowels = {"a", "e", "i", "o", "u", "y", "æ", "ɑ", "ɒ", "ɔ", "ə", "ɛ",
                                                      "ɜ", "ɪ", "ʊ", "ʌ", "ɐ", "ɚ", "ɝ", "ᵻ", "ɵ", "ʉ", "ɨ", "ø",
                                                      "œ", "ɘ", "ɤ", "ɯ"};
    if (token.empty()) return false;
    return vowels.contains(token.substr(0, CodePointLength(static_cast<unsigned char>(token[0]))));
}

bool IsSyllableNucleus(std::string_view token)
{
    return IsVowel(token) || token.find(kSyllabic) != std::string_view::npos;
}

bool IsConsonant(std::string_view token) { return !token.empty() && !IsStress(token) && !IsSyllableNucleus(token); }

// Splits espeak's output into words of tokens; drops separators that are no sound.
std::vector<Word> Tokenise(std::string_view ipa)
{
    std::vector<Word> words(1);
    size_t i = 0;
    while (i < ipa.size()) {
        const char c = ipa[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '|' || c == ',') {
            if (!words.back().empty()) words.emplace_back();
            ++i;
            continue;
        }
        if (c == '.' || c == '_' || c == '-' || c == '\'') {
            ++i;
            continue;
        }
        const auto unit = std::find_if(kUnits.begin(), kUnits.end(),
                                       [&](std::string_view u) { return ipa.substr(i).starts_with(u); });
        const size_t length =
            unit != kUnits.end() ? unit->size() : CodePointLength(static_cast<unsigned char>(c));
        std::string token(ipa.substr(i, length));
        i += length;
        while (i < ipa.size()) {
            const std::string_view next = ipa.substr(i, CodePointLength(static_cast<unsigned char>(ipa[i])));
            if (!IsCombining(next)) break;
            token += next;
            i += next.size();
        }
        if (IsCombining(token) && !words.back().empty()) {
            words.back().back() += token;  // a stray mark belongs to the sound before it
        } else {
            words.back().push_back(std::move(token));
        }
    }
    if (words.back().empty()) words.pop_back();
    return words;
}

std::string OnsetKey(const Word& word, size_t begin, size_t end)
{
    std::string key;
    for (size_t i = begin; i < end; ++i) {
        std::string_view t = word[i];
        if (t == "ɹ") t = "r";
        if (t == "ɡ") t = "g";
        if (t == "ɾ" || t == "ʔ") t = "t";
        key += (i > begin ? "+" : "");
        key += t;
    }
    return key;
}

// Consonant clusters that can begin an English syllable (several consonants).
bool IsOnset(const Word& word, size_t begin, size_t end)
{
    if (end - begin == 1) return word[begin] != "ŋ";
    static const std::set<std::string, std::less<>> clusters = {
        "p+r", "b+r", "t+r", "d+r", "k+r", "g+r", "f+r", "θ+r", "ʃ+r", "p+l", "b+l", "k+l", "g+l",
        "f+l", "s+l", "t+w", "d+w", "k+w", "g+w", "s+w", "θ+w", "s+p", "s+t", "s+k", "s+m", "s+n",
        "s+f", "p+j", "b+j", "t+j", "d+j", "k+j", "g+j", "m+j", "n+j", "f+j", "v+j", "h+j", "l+j",
        "s+j", "z+j", "θ+j", "s+p+r", "s+t+r", "s+k+r", "s+p+l", "s+k+w", "s+p+j", "s+t+j", "s+k+j"};
    return clusters.contains(OnsetKey(word, begin, end));
}

// espeak puts the mark just before the stressed vowel; dictionaries put it before the
// syllable, so it moves left over the longest cluster that can begin one.
void MoveStressToSyllableStart(Word& word)
{
    for (size_t i = 0; i < word.size(); ++i) {
        if (!IsStress(word[i])) continue;
        size_t start = i;
        while (start > 0 && IsConsonant(word[start - 1]) && IsOnset(word, start - 1, i)) {
            --start;
        }
        std::rotate(word.begin() + static_cast<std::ptrdiff_t>(start), word.begin() + static_cast<std::ptrdiff_t>(i),
                    word.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

// KK writes "hurry" ˈhɝɪ and "mother" ˈmʌðɚ: the r-colour is the r. An r that begins a
// stressed syllable stays, and the vowel before it is plain: "garage" gəˈrɑʒ.
void DropRAfterRColouredVowel(Word& word)
{
    for (size_t i = 1; i < word.size();) {
        std::string& before = word[i - 1];
        const bool rColoured = before == "ɜː" || before == "ɜ" || before == "ɚ" || before == "ɝ";
        if (word[i] != "ɹ" || !rColoured) {
            ++i;
        } else if (i + 1 < word.size() && IsStress(word[i + 1])) {
            if (before == "ɚ") before = "ə";
            ++i;
        } else {
            word.erase(word.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// A final "-le" or "-tion" after a consonant is a syllabic l or n: "apple" ˈæpl, "nation" ˈneɪʃn.
void MakeFinalSyllabic(Word& word, Accent accent)
{
    static const std::set<std::string, std::less<>> beforeSyllabicN = {"t", "d", "s", "z", "ʃ", "ʒ", "tʃ", "dʒ",
                                                                       "f", "v", "ɾ", "ʔ"};
    const size_t n = word.size();
    if (n < 3 || word[n - 2] != "ə" || !IsConsonant(word[n - 3])) return;
    const bool syllabicL = word[n - 1] == "l";
    const bool syllabicN = word[n - 1] == "n" && beforeSyllabicN.contains(word[n - 3]);
    if (!syllabicL && !syllabicN) return;
    word.erase(word.end() - 2);
    if (accent == Accent::American) word.back() += kSyllabic;
}

// DJ writes the short i of "happy" and "studies" only at the end of a word or before a
// vowel; inside a word espeak's i is DJ's ɪ: "beautiful" ˈbjuːtɪfl.
void ShortenInnerI(Word& word)
{
    for (size_t i = 0; i + 2 < word.size(); ++i) {
        if (word[i] == "i" && IsConsonant(word[i + 1]) && IsSyllableNucleus(word[i + 2])) word[i] = "ɪ";
    }
}

std::string_view Mapped(std::string_view token, Accent accent)
{
    const std::span<const Symbol> table =
        accent == Accent::British ? std::span<const Symbol>(kBritish) : std::span<const Symbol>(kAmerican);
    for (const Symbol& symbol : table) {
        if (symbol.espeak == token) return symbol.textbook;
    }
    return token;
}

}  // namespace

std::string TextbookNotation(std::string_view espeakIpa, Accent accent)
{
    std::vector<Word> words = Tokenise(espeakIpa);
    std::string text;
    for (Word& word : words) {
        if (accent == Accent::American) DropRAfterRColouredVowel(word);
        if (accent == Accent::British) ShortenInnerI(word);
        MoveStressToSyllableStart(word);
        const auto syllables = std::count_if(word.begin(), word.end(), IsSyllableNucleus);
        if (words.size() == 1 && syllables <= 1) {
            std::erase_if(word, IsStress);  // no stress mark on a word of one syllable
        }
        MakeFinalSyllabic(word, accent);
        if (!text.empty()) text += ' ';
        for (const std::string& token : word) {
            text += Mapped(token, accent);
        }
    }
    return text;
}

}  // namespace lexora
