/*
 * Loads the noun, verb, adjective and adverb files of a WordNet folder into one WordNetData. For
 * each part of speech it reads the whole data file into memory, then walks the index file line by
 * line. At each offset the index names, it parses a synset from the data text the first time that
 * offset appears; later lemmas naming that offset reuse its synset index. Each exception file then
 * adds irregular forms. The licence is taken from the first data file only.
 */
#include "builder/WordNetSource.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace lexora::builder {
namespace {

// This order fixes synset numbering: every noun synset gets a lower index than any verb synset,
// and so on.
constexpr std::pair<char, const char*> kParts[] = {{'n', "noun"}, {'v', "verb"}, {'a', "adj"}, {'r', "adv"}};

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// For example, "ice_cream(a)" becomes "ice cream".
std::string Readable(std::string word)
{
    std::replace(word.begin(), word.end(), '_', ' ');
    // Adjective markers such as "(a)", "(p)", "(ip)" say where the word may stand.
    if (const size_t marker = word.find('('); marker != std::string::npos) {
        word.erase(marker);
    }
    return word;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// A data line: offset lex_filenum ss_type w_cnt (word lex_id)... p_cnt ... | gloss
Synset ParseDataLine(const std::string& data, size_t offset, char partOfSpeech)
{
    // When the line has no newline, end is npos and substr keeps the rest of the file.
    const size_t end = data.find('\n', offset);
    const std::string line = data.substr(offset, end - offset);
    std::istringstream fields(line);
    std::string skip, wordCountHex;
    fields >> skip >> skip >> skip >> wordCountHex;
    // The word count is hexadecimal, so "0a" means 10 words.
    const int wordCount = std::stoi(wordCountHex, nullptr, 16);
    Synset synset{partOfSpeech, {}, {}};
    for (int i = 0; i < wordCount; ++i) {
        std::string word, lexId;
        fields >> word >> lexId;
        synset.words += (i ? ", " : "") + Readable(word);
    }
    const size_t bar = line.find(" | ");
    // If the line ran out before wordCount word and lex_id pairs, the stream has failed and the
    // line is rejected even when it has a bar.
    if (bar == std::string::npos || !fields) {
        throw std::runtime_error("malformed WordNet data line at offset " + std::to_string(offset));
    }
    synset.gloss = line.substr(bar + 3);
    while (!synset.gloss.empty() && synset.gloss.back() == ' ') {
        synset.gloss.pop_back();
    }
    return synset;
}

std::string LicenceOf(const std::string& data)
{
    std::string licence;
    std::istringstream lines(data);
    // Header lines begin with two blanks; the first line that does not ends the licence.
    for (std::string line; std::getline(lines, line) && line.starts_with("  ");) {
        // "  12 text" → "text"
        const size_t number = line.find_first_not_of(' ');
        size_t text = line.find_first_not_of("0123456789", number);
        // One blank after the number is dropped; a line holding only a number adds an empty line.
        text = text == std::string::npos ? line.size() : text + (line[text] == ' ');
        std::string kept = line.substr(text);
        while (!kept.empty() && kept.back() == ' ') {
            kept.pop_back();
        }
        licence += kept + "\n";
    }
    return licence;
}

}  // namespace

WordNetData ReadWordNet(const std::string& folder)
{
    WordNetData wordNet;
    for (const auto& [partOfSpeech, name] : kParts) {
        const std::string data = ReadFile(folder + "/data." + name);
        if (wordNet.licence.empty()) {
            wordNet.licence = LicenceOf(data);
        }
        std::unordered_map<size_t, uint32_t> synsetAt;
        std::istringstream index(ReadFile(folder + "/index." + name));
        for (std::string line; std::getline(index, line);) {
            if (line.empty() || line[0] == ' ') {
                continue;  // licence header
            }
            // lemma pos synset_cnt p_cnt [ptr_symbol...] sense_cnt tagsense_cnt synset_offset...
            std::istringstream fields(line);
            std::string lemma, pos;
            size_t synsetCount = 0, pointerCount = 0;
            fields >> lemma >> pos >> synsetCount >> pointerCount;
            std::string skip;
            // This skips the pointerCount symbols plus sense_cnt, so the next field read is
            // tagsense_cnt.
            for (size_t i = 0; i < pointerCount + 1; ++i) {
                fields >> skip;
            }
            uint32_t tagged = 0;
            fields >> tagged;
            const std::string key = Lower(Readable(lemma));
            // A lemma found under several parts of speech sums its tagged counts.
            wordNet.taggedCounts[key] += tagged;
            auto& senses = wordNet.lemmas[key];
            for (size_t i = 0; i < synsetCount; ++i) {
                size_t offset = 0;
                fields >> offset;
                // synsetAt is rebuilt for each part of speech because offsets are positions within
                // one data file only.
                auto [slot, added] = synsetAt.try_emplace(offset, static_cast<uint32_t>(wordNet.synsets.size()));
                if (added) {
                    wordNet.synsets.push_back(ParseDataLine(data, offset, partOfSpeech));
                }
                senses.push_back(slot->second);
            }
        }
        std::istringstream exceptions(ReadFile(folder + "/" + name + ".exc"));
        for (std::string line; std::getline(exceptions, line);) {
            std::istringstream fields(line);
            std::string inflected, base;
            fields >> inflected;
            while (fields >> base) {
                // A line such as "geese goose" adds ("geese", ('n', "goose")); a line with several
                // bases adds one entry per base.
                wordNet.irregular.emplace(Lower(Readable(inflected)), std::pair{partOfSpeech, Lower(Readable(base))});
            }
        }
    }
    // This throws only when none of the four index files gave a lemma.
    if (wordNet.lemmas.empty()) {
        throw std::runtime_error("no WordNet lemmas found in " + folder);
    }
    return wordNet;
}

}  // namespace lexora::builder
