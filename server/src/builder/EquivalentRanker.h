#pragma once
// Turns CC-CEDICT's Chinese → English glosses around into English → Chinese
// equivalents, ranked by how useful they are to a learner: a gloss that is exactly
// the word beats one that merely contains it, earlier senses and earlier parts of a
// sense beat later ones, literary, dialect, Taiwan, slang, surname and proper-noun
// senses come last, and common words (jieba's corpus counts) rise.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "builder/CedictSource.h"

namespace lexora::builder {

class EquivalentRanker {
public:
    EquivalentRanker(const CedictData& cedict, const std::unordered_map<std::string, double>& wordCounts);

    // `verbShare` is the share of the word's WordNet senses that are verbs, or a
    // negative number when WordNet does not know the word.
    std::vector<std::string> Rank(std::string_view headword, double verbShare, size_t limit) const;

    // English glosses of a single word ("the", "and", "she") that CC-CEDICT gives
    // exactly; the builder adds those WordNet lacks as headwords of their own.
    std::vector<std::string> SingleWordGlosses() const;

    // How good a learner's word a CC-CEDICT entry is (corpus count, proper noun, variant,
    // number of senses), and how much one of its senses counts (register, kind).
    double EntryWeight(size_t entry) const { return entryWeight_[entry]; }
    double SenseWeight(size_t entry, size_t sense) const { return senseWeight_[entry][sense]; }
    // Number of CC-CEDICT gloss parts that are exactly `word`: common English words gloss many entries.
    size_t GlossUses(const std::string& word) const
    {
        const auto uses = exact_.find(word);
        return uses == exact_.end() ? 0 : uses->second.size();
    }

    // A gloss part without bracketed notes, with single blanks and no final punctuation; case kept.
    static std::string WithoutNotes(std::string_view part);

    // The normal form a gloss part is matched in: lower-case, without bracketed
    // notes, a leading "to " or article, and surplus blanks.
    static std::string NormaliseGloss(std::string_view part, bool& verbForm);

private:
    struct GlossUse {
        uint32_t entry;
        uint16_t sense;
        uint16_t part;
        bool verbForm;
        uint8_t words;  // words in the gloss part, for matches inside longer parts
    };

    double Score(const GlossUse& use, bool exact, double verbShare) const;

    const CedictData& cedict_;
    std::unordered_map<std::string, std::vector<GlossUse>> exact_;
    std::unordered_map<std::string, std::vector<GlossUse>> containing_;
    std::vector<double> entryWeight_;                // frequency, proper noun, variant, sense count
    std::vector<std::vector<double>> senseWeight_;  // register and kind of each sense
};

}  // namespace lexora::builder
