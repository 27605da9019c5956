// lexora-index-builder: builds the server's dictionary index from WordNet 3.0,
// CC-CEDICT and jieba's word counts. Run by the build; see server/README.md.
//
//   lexora-index-builder WORDNET_DIR CEDICT_FILE JIEBA_DICT OUTPUT_INDEX

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <map>
#include <string>

#include "builder/CedictSource.h"
#include "builder/ChineseWords.h"
#include "builder/EquivalentRanker.h"
#include "builder/IndexWriter.h"
#include "builder/WordNetSource.h"
#include "index/Lemmatiser.h"

using namespace lexora;
using namespace lexora::builder;

namespace {

constexpr size_t kEquivalentsShown = 6;

constexpr const char* kNotice =
    "English senses: WordNet 3.0, Copyright 2006 by Princeton University. All rights reserved. "
    "Used under the WordNet 3.0 licence.\n"
    "Chinese equivalents derived from CC-CEDICT (MDBG, https://cc-cedict.org/), "
    "licensed under CC BY-SA 4.0 (https://creativecommons.org/licenses/by-sa/4.0/); "
    "this derived index is shared under the same licence.\n"
    "Word frequencies: jieba's dictionary (MIT licence).\n";

struct Headword {
    std::vector<uint32_t> synsets;
    double verbShare = -1;
};

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s WORDNET_DIR CEDICT_FILE JIEBA_DICT OUTPUT_INDEX\n", argv[0]);
        return 2;
    }
    try {
        const WordNetData wordNet = ReadWordNet(argv[1]);
        const CedictData cedict = ReadCedict(argv[2]);
        const auto wordCounts = ReadWordCounts(argv[3]);
        const EquivalentRanker ranker(cedict, wordCounts);

        std::map<std::string, Headword> headwords;
        for (const auto& [lemma, synsets] : wordNet.lemmas) {
            size_t verbs = 0;
            for (uint32_t synset : synsets) {
                verbs += wordNet.synsets[synset].partOfSpeech == 'v';
            }
            headwords[lemma] = {synsets, static_cast<double>(verbs) / static_cast<double>(synsets.size())};
        }
        // Words WordNet leaves out (pronouns, articles, conjunctions) still get their
        // Chinese equivalents, unless they are only an inflection of a WordNet word.
        const Lexicon wordNetLexicon{
            [&](std::string_view word) { return wordNet.lemmas.contains(std::string(word)); },
            [&](std::string_view word) { return wordNet.lemmas.at(std::string(word)).size(); },
            [&](std::string_view word) {
                std::vector<std::string_view> bases;
                for (auto [it, end] = wordNet.irregular.equal_range(std::string(word)); it != end; ++it) {
                    bases.push_back(it->second.second);
                }
                return bases;
            }};
        for (const std::string& word : ranker.SingleWordGlosses()) {
            if (!FindBaseForm(word, wordNetLexicon)) {
                headwords.try_emplace(word);
            }
        }

        IndexWriter writer;
        for (const Synset& synset : wordNet.synsets) {
            writer.AddSynset(synset.partOfSpeech, synset.words, synset.gloss);
        }
        // How common an English word is: how often WordNet's corpus tagged its senses, and how
        // many CC-CEDICT glosses it is (common words gloss many Chinese words).
        std::map<std::string, EnglishWord> english;
        for (const auto& [headword, data] : headwords) {
            const auto tagged = wordNet.taggedCounts.find(headword);
            const double taggedCount = tagged == wordNet.taggedCounts.end() ? 0.0 : tagged->second;
            EnglishWord& word = english[headword];
            word.equivalents = ranker.Rank(headword, data.verbShare, kEquivalentsShown);
            // WordNet leaves out function words (which, with, she), the commonest of all: their
            // count of glosses weighs double.
            const double glossWeight = data.synsets.empty() ? 1.0 : 0.5;
            word.commonness =
                std::log1p(taggedCount) + glossWeight * std::log1p(static_cast<double>(ranker.GlossUses(headword)));
            writer.AddEntry(headword, word.equivalents, data.synsets, word.commonness);
        }
        const std::vector<ChineseWord> chinese = BuildChineseWords(cedict, ranker, wordCounts, english);
        for (const ChineseWord& word : chinese) {
            writer.AddChineseWord(word.key, word.form, word.readings, word.count);
        }
        for (const auto& [inflected, base] : wordNet.irregular) {
            writer.AddIrregularForm(inflected, base.first, base.second);
        }
        // WordNet's licence asks for its notice on all copies: the index carries it whole.
        writer.SetNotice(std::string(kNotice) + "\n" + wordNet.licence + "\n" + cedict.licence);
        const std::filesystem::path output(argv[4]);
        writer.Write(output.string());
        WriteText(output.parent_path() / "NOTICE-wordnet.txt", wordNet.licence);
        WriteText(output.parent_path() / "NOTICE-cc-cedict.txt", cedict.licence);
        std::printf("dictionary index: %zu headwords, %zu senses, %zu Chinese entries as %zu Chinese words → %s\n",
                    headwords.size(), wordNet.synsets.size(), cedict.entries.size(), chinese.size(), output.c_str());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "lexora-index-builder: %s\n", error.what());
        return 1;
    }
}
