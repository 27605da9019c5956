#pragma once
// Spelling suggestions for a word the index does not know: English headwords of the
// index near it, best first. Candidates come from Hunspell (American and British
// dictionaries) and from the index's own words one edit away; they are ranked by a
// distance that makes learners' slips cheap (a doubled or dropped double letter, l/r,
// v/w, one vowel for another), by how common the word is, and by Hunspell's order.
//
// Hunspell's suggest is costly: answers are cached, each dictionary serves one
// request at a time, at most two requests wait for it (others get the index's near
// words only, not cached), and it is never given more than kMaxLetters letters.

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/WordLookup.h"
#include "speech/LruCache.h"

namespace lexora {

class SpellingSuggester {
public:
    static constexpr size_t kMaxLetters = 30;
    static constexpr size_t kShown = 5;

    // `hunspellFolder` holds en_US.aff/.dic and en_GB.aff/.dic (Debian's hunspell-en-us and
    // hunspell-en-gb); dictionaries missing there are left out. They are loaded on first use.
    SpellingSuggester(const DictionaryIndex& dictionary, std::string hunspellFolder);
    ~SpellingSuggester();

    // Up to kShown words, best first; none for text that is not one word of 2 to
    // kMaxLetters letters ("'" and "-" allowed).
    std::vector<std::string> Suggest(std::string_view word) const;
    // As Suggest when the answer is at hand (cached, or none for text that is not one
    // word); nothing when it would have to be computed.
    std::optional<std::vector<std::string>> SuggestQuickly(std::string_view word) const;

    // The distance ranking uses: edits cost 1, learners' slips less.
    static double Distance(std::string_view typed, std::string_view candidate);

private:
    struct Speller;
    std::vector<std::string> Compute(const std::string& word, bool& complete) const;

    const DictionaryIndex& dictionary_;
    WordLookup lookup_;
    std::vector<std::unique_ptr<Speller>> spellers_;
    mutable LruCache<std::vector<std::string>> cache_;
    mutable std::atomic<int> waiting_{0};
};

}  // namespace lexora
