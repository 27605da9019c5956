#pragma once
// Collects headwords, synsets and irregular forms and writes them as one index file.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/IndexFormat.h"

namespace lexora::builder {

class IndexWriter {
public:
    uint32_t AddSynset(char partOfSpeech, std::string_view words, std::string_view gloss);
    // Headwords must be added in byte order.
    void AddEntry(std::string_view headword, const std::vector<std::string>& equivalents,
                  const std::vector<uint32_t>& synsets, double commonness);
    // Chinese words must be added in byte order of their keys.
    void AddChineseWord(std::string_view key, std::string_view form, std::string_view readings, uint32_t count);
    void AddIrregularForm(std::string_view inflected, char partOfSpeech, std::string_view base);
    void SetNotice(std::string_view notice) { tables_.notice = AddText(notice); }

    // Writes beside `path` first and renames, so that a running server never sees half a file.
    void Write(const std::string& path);

private:
    index::TextRef AddText(std::string_view text);

    index::Tables tables_;
    std::unordered_map<std::string, index::TextRef> readingsText_;  // a traditional form shares its simplified one's
};

}  // namespace lexora::builder
