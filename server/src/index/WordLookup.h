#pragma once
// From a searched word as the user typed it to the dictionary entry to show.

#include <optional>
#include <string>
#include <string_view>

#include "index/DictionaryIndex.h"
#include "index/Lemmatiser.h"

namespace lexora {

struct LookupResult {
    std::string searched;   // the word as normalised for the search
    DictionaryEntry entry;  // its own entry, or that of its base form
    bool IsBaseForm() const { return entry.headword != searched; }
};

class WordLookup {
public:
    explicit WordLookup(const DictionaryIndex& dictionary);

    std::optional<LookupResult> Look(std::string_view word) const;

    // Lower-case ASCII letters, single blanks, no blanks around; typographic
    // apostrophes become "'" and underscores blanks (WordNet's spelling of phrases).
    static std::string Normalise(std::string_view word);

private:
    const DictionaryIndex& dictionary_;
    Lexicon lexicon_;
};

}  // namespace lexora
