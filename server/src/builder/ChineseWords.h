#pragma once
// The Chinese → English side of the index: every CC-CEDICT word under its simplified
// and its traditional form, each reading with its pinyin in tone marks and its
// English equivalents ranked for a learner (see server/README.md, Ranking).

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "builder/CedictSource.h"
#include "builder/EquivalentRanker.h"

namespace lexora::builder {

struct ChineseWord {
    std::string key;       // ChineseKey of the form
    std::string form;
    std::string readings;  // as ChineseRecord::readings
    uint32_t count = 0;
};

// What the index knows of an English headword: its ranked Chinese equivalents and how common it is.
struct EnglishWord {
    std::vector<std::string> equivalents;
    double commonness = 0;
};

// Sorted by key.
std::vector<ChineseWord> BuildChineseWords(const CedictData& cedict, const EquivalentRanker& ranker,
                                           const std::unordered_map<std::string, double>& wordCounts,
                                           const std::map<std::string, EnglishWord>& english);

// An English equivalent as shown: bracketed notes and a leading "to " left out.
std::string ShownGloss(std::string_view part);

}  // namespace lexora::builder
