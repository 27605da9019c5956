#pragma once
// Read-only view of the dictionary index file: headwords with their Chinese
// equivalents and WordNet senses, and WordNet's list of irregular forms.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "index/IndexFormat.h"

namespace lexora {

struct Sense {
    char partOfSpeech;       // 'n', 'v', 'a' or 'r'
    std::string_view words;  // synonyms, ", "-joined
    std::string_view gloss;  // definition, then examples in quotes
};

struct DictionaryEntry {
    std::string_view headword;
    std::vector<std::string_view> equivalents;  // best first
    std::vector<Sense> senses;                  // WordNet order: nouns, verbs, adjectives, adverbs
};

struct ChineseReading {
    std::string_view pinyin;                    // with tone marks
    std::vector<std::string_view> equivalents;  // English, best first
};

struct ChineseEntry {
    std::string_view form;  // as the dictionary writes it
    std::vector<ChineseReading> readings;  // best first
};

class DictionaryIndex {
public:
    // Loads and checks the whole file; empty with a reason in `error` if it is unusable.
    static std::optional<DictionaryIndex> Load(const std::string& path, std::string& error);
    // The same checks on the bytes of an index; `name` starts the text in `error`.
    static std::optional<DictionaryIndex> Parse(std::string bytes, const std::string& name, std::string& error);

    // `headword` must already be lower-case.
    std::optional<DictionaryEntry> Find(std::string_view headword) const;
    bool Contains(std::string_view headword) const { return FindRecord(headword) != nullptr; }
    // Number of senses with the given part of speech; 0 for an unknown word.
    size_t SenseCount(std::string_view headword, char partOfSpeech) const;
    // How common an English headword is (0 for an unknown word); comparable between words only.
    double Commonness(std::string_view headword) const;

    // `key` in the form of ChineseKey (ASCII letters in lower case).
    std::optional<ChineseEntry> FindChinese(std::string_view key) const;
    struct ChineseProbe {
        bool found = false;      // `key` is a Chinese word
        bool extends = false;    // some Chinese word starts with `key`
        uint32_t count = 0;      // its corpus count, when found
    };
    ChineseProbe ProbeChinese(std::string_view key) const;
    size_t ChineseCount() const { return tables_.chinese.size(); }

    // Base forms WordNet lists for an irregular form, in part-of-speech order n, v, a, r.
    std::vector<std::pair<char, std::string_view>> BaseFormsOf(std::string_view inflected) const;

    std::string_view Notice() const { return Text(tables_.notice); }
    size_t EntryCount() const { return tables_.entries.size(); }

private:
    std::string_view Text(index::TextRef ref) const { return tables_.Text(ref); }
    const index::EntryRecord* FindRecord(std::string_view headword) const;
    bool Check(std::string& error) const;

    index::Tables tables_;
};

}  // namespace lexora
