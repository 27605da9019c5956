/*
 * Builds the Chinese → English records. Each CC-CEDICT entry is filed under the ChineseKey of both
 * its simplified and its traditional form. Each entry under a key becomes one reading, with its
 * own English equivalents scored from the ranker's sense weights and boosted by the English
 * headword data. The readings are then ordered, and each key yields one ChineseWord. The english
 * map must already hold each headword's ranked equivalents and commonness, so this runs after the
 * English side is built. The output comes in key order, as IndexWriter::Write requires, because it
 * iterates a std::map.
 */
#include "builder/ChineseWords.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "index/ChineseText.h"

namespace lexora::builder {
namespace {

// Caps the equivalents kept for one reading. The ranking itself considers every usable part.
constexpr size_t kEquivalentsPerReading = 8;
constexpr double kCrossReference = 0.05;  // senses weighted this low say "surname", "variant of", "used in"

// The text as displayed, and the best score seen for its normal form.
struct Equivalent {
    std::string shown;
    double score;
};

// "(completed action marker)" → "completed action marker".
std::string Unbracketed(std::string_view part)
{
    // Once the brackets themselves are removed, their contents stay. WithoutNotes then only
    // collapses blanks and trims final punctuation.
    std::string text;
    for (const char c : part) {
        if (c != '(' && c != ')') {
            text += c;
        }
    }
    return EquivalentRanker::WithoutNotes(text);
}

// The ranked English equivalents of one CC-CEDICT entry; `weight` gets the summed score of
// the first three, which orders the readings of a word.
std::vector<std::string> RankedEquivalents(const CedictData& cedict, size_t e, const EquivalentRanker& ranker,
                                           const std::map<std::string, EnglishWord>& english, double& weight)
{
    // Only the sense's register weight counts here, not the entry weight. Readings of the same
    // word are therefore compared by register, sense position and part position.
    const CedictEntry& entry = cedict.entries[e];
    std::map<std::string, Equivalent> byNormal;
    for (size_t s = 0; s < entry.senses.size(); ++s) {
        const double senseWeight = ranker.SenseWeight(e, s);
        // Senses carrying a marker that sets the register weight to 0.05 or lower are skipped
        // whole. These include "surname", "variant of", "used in" and "old variant".
        if (senseWeight <= kCrossReference) {
            continue;
        }
        std::istringstream parts(entry.senses[s]);
        size_t p = 0;
        // Parts are counted as split on ';', with empty parts included. This matches SplitParts in
        // EquivalentRanker, so p names the same part in both places.
        for (std::string part; std::getline(parts, part, ';'); ++p) {
            bool verbForm = false;
            std::string normal = EquivalentRanker::NormaliseGloss(part, verbForm);
            std::string shown = ShownGloss(part);
            if (normal.empty()) {
                // A part that is all note says what a particle does: 了 le "(completed action marker)".
                shown = Unbracketed(part);
                // The brackets keep this key apart from any ordinary gloss, and from every English
                // headword lookup.
                normal = "(" + shown + ")";
            }
            // A '|' or '[' marks a cross-reference to another Chinese word. The normal form is
            // lower-cased, so "CL:" classifier lists show up as "cl:".
            if (shown.empty() || normal.find_first_of("|[") != std::string::npos || normal.starts_with("cl:")) {
                continue;
            }
            // For example, sense weight 1, s = 1 and p = 2 give 1 / 1.6 / 1.8 ≈ 0.35.
            double score = senseWeight / (1.0 + 0.6 * static_cast<double>(s)) / (1.0 + 0.4 * static_cast<double>(p));
            if (const auto word = english.find(normal); word != english.end()) {
                // A headword of the index, the more so when this word is among its own first equivalents.
                score *= 1.5 * (1.0 + 0.15 * word->second.commonness);
                const auto& back = word->second.equivalents;
                const auto at = std::find(back.begin(), back.end(), entry.simplified);
                if (at != back.end()) {
                    // At position 0 the score is tripled; at position 2 it is multiplied by 1 +
                    // 2/3 ≈ 1.67.
                    score *= 1.0 + 2.0 / (1.0 + static_cast<double>(at - back.begin()));
                }
            }
            // Three blanks means four or more words.
            if (std::count(normal.begin(), normal.end(), ' ') >= 3) {
                score *= 0.5;  // a description rather than a word
            }
            // When the same normal form comes from several parts, the first shown text is kept
            // along with the highest score.
            auto [slot, added] = byNormal.try_emplace(normal, Equivalent{shown, score});
            if (!added && score > slot->second.score) {
                slot->second.score = score;
            }
        }
    }
    std::vector<Equivalent> ranked;
    for (auto& [normal, equivalent] : byNormal) {
        if (!equivalent.shown.empty()) {
            ranked.push_back(std::move(equivalent));
        }
    }
    // Because the sort is stable, ties keep the byte order of their normal forms from the map.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.score > b.score; });
    weight = 0;
    for (size_t i = 0; i < ranked.size() && i < 3; ++i) {
        weight += ranked[i].score;
    }
    std::vector<std::string> shown;
    for (size_t i = 0; i < ranked.size() && i < kEquivalentsPerReading; ++i) {
        shown.push_back(std::move(ranked[i].shown));
    }
    return shown;
}

}  // namespace

// Case and articles are kept for display; only a lower-case leading "to " is dropped.
std::string ShownGloss(std::string_view part)
{
    std::string shown = EquivalentRanker::WithoutNotes(part);
    if (shown.starts_with("to ")) {
        shown.erase(0, 3);
    }
    return shown;
}

std::vector<ChineseWord> BuildChineseWords(const CedictData& cedict, const EquivalentRanker& ranker,
                                           const std::unordered_map<std::string, double>& wordCounts,
                                           const std::map<std::string, EnglishWord>& english)
{
    std::map<std::string, std::vector<size_t>> entriesByKey;
    std::map<std::string, std::string> formOf;
    for (size_t e = 0; e < cedict.entries.size(); ++e) {
        for (const std::string* form : {&cedict.entries[e].simplified, &cedict.entries[e].traditional}) {
            const std::string key = ChineseKey(*form);
            auto& entries = entriesByKey[key];
            // Entries are visited in index order, so checking the last index is enough to stop an
            // entry whose two forms share a key from being listed twice.
            if (entries.empty() || entries.back() != e) {
                entries.push_back(e);
            }
            // The form shown for a key is the first form seen for it, which is the simplified form
            // of the earliest entry that has that key.
            formOf.try_emplace(key, *form);
        }
    }
    const auto countOf = [&](const std::string& word) {
        const auto count = wordCounts.find(word);
        return count == wordCounts.end() ? 0.0 : count->second;
    };
    std::vector<ChineseWord> words;
    for (auto& [key, entries] : entriesByKey) {
        // Readings in order of their first three equivalents' scores, proper nouns last: 喝 hē
        // "drink" before hè "shout", 便宜 piányi "cheap" before biànyí "convenient".
        struct Reading {
            double weight;
            std::string line;
        };
        std::vector<Reading> readings;
        // The count is the larger of the shown form's jieba count and the counts of the simplified
        // forms of every entry under the key. A missing word counts 0.
        double count = countOf(formOf[key]);
        for (const size_t e : entries) {
            count = std::max(count, countOf(cedict.entries[e].simplified));
            double weight = 0;
            const std::vector<std::string> equivalents = RankedEquivalents(cedict, e, ranker, english, weight);
            // An entry with no usable equivalents gives no reading. If none of a key's entries
            // give one, the key is dropped.
            if (equivalents.empty()) {
                continue;
            }
            std::string line = PinyinWithToneMarks(cedict.entries[e].pinyin);
            for (const std::string& equivalent : equivalents) {
                line += "\t" + equivalent;
            }
            const bool properNoun = std::isupper(static_cast<unsigned char>(cedict.entries[e].pinyin[0]));
            // A capitalised pinyin marks a proper noun. A tenth of its weight usually sorts it
            // last.
            readings.push_back({weight * (properNoun ? 0.1 : 1.0), std::move(line)});
        }
        if (readings.empty()) {
            continue;
        }
        std::stable_sort(readings.begin(), readings.end(),
            [](const Reading& a, const Reading& b) { return a.weight > b.weight; });
        // Clamping the count keeps the conversion within uint32_t.
        ChineseWord word{key, formOf[key], {}, static_cast<uint32_t>(std::min(count, 4.0e9))};
        for (const Reading& reading : readings) {
            // Readings are separated by newlines. Each reading is its tone-marked pinyin followed
            // by tab-separated equivalents.
            word.readings += (word.readings.empty() ? "" : "\n") + reading.line;
        }
        words.push_back(std::move(word));
    }
    return words;
}

}  // namespace lexora::builder
