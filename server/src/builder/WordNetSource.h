#pragma once
// Reads WordNet 3.0's database files (index.*, data.*, *.exc) as Debian installs them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lexora::builder {

struct Synset {
    char partOfSpeech;  // 'n', 'v', 'a', 'r'
    std::string words;  // ", "-joined, underscores turned into blanks
    std::string gloss;
};

struct WordNetData {
    std::vector<Synset> synsets;
    // lower-case lemma (blanks, not underscores) → synset indices in WordNet's sense order
    std::map<std::string, std::vector<uint32_t>> lemmas;
    // irregular form → (part of speech, base form)
    std::multimap<std::string, std::pair<char, std::string>> irregular;
    // lower-case lemma → how often its senses were tagged in WordNet's corpus, all parts of speech
    std::map<std::string, uint32_t> taggedCounts;
    std::string licence;  // the notice at the head of the data files
};

// Throws std::runtime_error when a file is missing or malformed.
WordNetData ReadWordNet(const std::string& folder);

}  // namespace lexora::builder
