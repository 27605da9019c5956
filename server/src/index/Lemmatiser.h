#pragma once
// Finds the dictionary form of an inflected English word: WordNet's lists of
// irregular forms first (went → go, mice → mouse), then the regular suffix rules
// (studies → study). Irregular hits win, since the rules alone misread words like
// "was" as the plural of "wa".

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

struct Lexicon {
    std::function<bool(std::string_view)> contains;
    std::function<size_t(std::string_view)> senseCount;  // more senses: the more common reading
    std::function<std::vector<std::string_view>(std::string_view)> irregularBases;
};

// The headword to show for `word` (lower-case), `word` itself when it is one;
// empty when neither it nor any base form is known.
std::optional<std::string> FindBaseForm(std::string_view word, const Lexicon& lexicon);

// Candidate base forms from the regular suffix rules, in rule order.
std::vector<std::string> RegularBaseCandidates(std::string_view word);

}  // namespace lexora
