/*
 * Connects the dictionary index to the lemmatiser: the constructor wraps the index's look-ups as
 * Lexicon callbacks. Look normalises the typed word, finds its base form through them, and fetches
 * that headword's entry. A WordLookup holds a reference to the index, so the index must outlive it
 * and all its copies.
 */
#include "index/WordLookup.h"

namespace lexora {

WordLookup::WordLookup(const DictionaryIndex& dictionary)
    : dictionary_(dictionary),
      // The functions hold the index itself, not `this`, so that a copy of the lookup stays valid.
      lexicon_{[&dictionary](std::string_view word) { return dictionary.Contains(word); },
               [&dictionary](std::string_view word) {
                   // Sums the senses over the four codes; a sense stored with any other code is
                   // not counted.
                   size_t senses = 0;
                   for (char partOfSpeech : {'n', 'v', 'a', 'r'}) {
                       senses += dictionary.SenseCount(word, partOfSpeech);
                   }
                   return senses;
               },
               [&dictionary](std::string_view word) {
                   std::vector<std::string_view> bases;
                   // Drops the part of speech but keeps BaseFormsOf's n, v, a, r order, which
                   // FindBaseForm follows when it takes the first known base.
                   for (const auto& [partOfSpeech, base] : dictionary.BaseFormsOf(word)) {
                       bases.push_back(base);
                   }
                   return bases;
               }}
{
}

std::string WordLookup::Normalise(std::string_view word)
{
    std::string normal;
    bool pendingBlank = false;
    for (size_t i = 0; i < word.size(); ++i) {
        char c = word[i];
        // Matches the three UTF-8 bytes of U+2019 and steps over the two extra bytes after
        // replacing them with one ASCII apostrophe.
        if (word.substr(i, 3) == "\xE2\x80\x99") {  // U+2019 RIGHT SINGLE QUOTATION MARK
            c = '\'';
            i += 2;
        }
        if (c == ' ' || c == '\t' || c == '_' || c == '\r' || c == '\n') {
            // A blank is only noted after some kept character and only written before the next
            // one, so leading blanks vanish, runs collapse to one and trailing blanks are never
            // written: "  Ice_Cream \n" gives "ice cream".
            pendingBlank = !normal.empty();
            continue;
        }
        if (pendingBlank) {
            normal += ' ';
            pendingBlank = false;
        }
        // Only ASCII A–Z is lowered; other bytes, including those of UTF-8 sequences, pass
        // unchanged.
        normal += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return normal;
}

std::optional<LookupResult> WordLookup::Look(std::string_view word) const
{
    std::string searched = Normalise(word);
    const std::optional<std::string> headword = FindBaseForm(searched, lexicon_);
    if (!headword) {
        return std::nullopt;
    }
    std::optional<DictionaryEntry> entry = dictionary_.Find(*headword);
    // FindBaseForm only returns words the Contains callback found in this same index, so this
    // branch is taken only if the two disagree.
    if (!entry) {
        return std::nullopt;
    }
    // `searched` keeps the normalised input so that IsBaseForm can compare it with the headword.
    return LookupResult{std::move(searched), std::move(*entry)};
}

}  // namespace lexora
