#pragma once
// From a query in Chinese characters to what the dictionary knows of it: the word's
// own entry, or else the phrase cut into words (by the most probable path through
// the dictionary's words, weighted by corpus counts) with each word's entry.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/DictionaryIndex.h"

namespace lexora {

struct ChineseSegment {
    std::string text;                   // as typed
    std::optional<ChineseEntry> entry;  // none: no Chinese word (letters, a character unknown)
};

struct ChineseAnswer {
    std::string query;                  // blanks trimmed and single
    std::optional<ChineseEntry> whole;  // the query is a word itself
    std::vector<ChineseSegment> segments;  // otherwise: its words, blanks and punctuation left out
};

class ChineseLookup {
public:
    explicit ChineseLookup(const DictionaryIndex& dictionary) : dictionary_(dictionary) {}

    // Empty when no part of `text` (valid UTF-8) is a Chinese word.
    std::optional<ChineseAnswer> Look(std::string_view text) const;

private:
    const DictionaryIndex& dictionary_;
};

}  // namespace lexora
