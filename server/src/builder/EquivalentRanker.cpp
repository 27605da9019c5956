/*
 * Inverts CC-CEDICT's glosses into lookup tables for English → Chinese ranking. The constructor
 * normalises every ';'-separated part of every sense. It files each part under its whole normal
 * form in exact_, and files parts of two or three words again under each of their words in
 * containing_. Alongside these it stores a weight per entry and per sense, indexed like
 * cedict.entries. Rank scores the uses found for a headword, trying containing_ only when exact_
 * has none, and keeps the best score per simplified form. The ranker holds a reference to the
 * CedictData, so that data must outlive it.
 */
#include "builder/EquivalentRanker.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

namespace lexora::builder {
namespace {

constexpr size_t kMaxContainingWords = 3;  // longer parts are descriptions, not equivalents

struct Marker {
    std::string_view text;
    double weight;
};

// Notes in a sense that make its headword a poor first choice for a learner.
constexpr Marker kSenseMarkers[] = {
    {"(literary", 0.15}, {"(archaic", 0.15}, {"(old", 0.2}, {"(classical", 0.15}, {"old variant", 0.05},
    {"(dialect", 0.2}, {"(Cantonese", 0.2}, {"(Tw", 0.2}, {"Taiwan", 0.3}, {"(Hong Kong", 0.3},
    {"(slang", 0.25}, {"(Internet slang", 0.2}, {"(vulgar", 0.1}, {"(derog.", 0.2}, {"(euphemism", 0.4},
    {"surname", 0.05}, {"variant of", 0.05}, {"see ", 0.1}, {"used in", 0.05}, {"abbr. for", 0.2},
    {"(bound form)", 0.5}, {"(onom.)", 0.3}, {"(coll.)", 0.8}, {"(Buddhism)", 0.4}, {"(TCM)", 0.4},
};

bool IsProperNoun(const std::string& pinyin)
{
    // Capitalised pinyin marks a name.
    return !pinyin.empty() && std::isupper(static_cast<unsigned char>(pinyin[0]));
}

// The lowest weight among all markers found wins; weights are not multiplied. For example,
// "(coll.) surname" gives min(0.8, 0.05) = 0.05. Matching is a case-sensitive substring search
// anywhere in the sense.
double RegisterWeight(const std::string& sense)
{
    double weight = 1.0;
    for (const Marker& marker : kSenseMarkers) {
        if (sense.find(marker.text) != std::string::npos) {
            weight = std::min(weight, marker.weight);
        }
    }
    return weight;
}

// Empty parts are kept, so part indexes stay aligned with the ';' positions in the sense.
std::vector<std::string> SplitParts(const std::string& sense)
{
    std::vector<std::string> parts;
    std::istringstream stream(sense);
    for (std::string part; std::getline(stream, part, ';');) {
        parts.push_back(part);
    }
    return parts;
}

// This counts blanks plus one, which relies on the single blanks that WithoutNotes leaves.
size_t CountWords(std::string_view text)
{
    return text.empty() ? 0 : 1 + static_cast<size_t>(std::count(text.begin(), text.end(), ' '));
}

}  // namespace

// The depth is raised before the test and lowered after it, so both brackets drop out along with
// everything nested between them. A ')' with no open bracket is kept. For example, "to drink
// (tea)" becomes "to drink".
std::string EquivalentRanker::WithoutNotes(std::string_view part)
{
    std::string text;
    int depth = 0;
    for (char c : part) {
        depth += c == '(';
        if (depth == 0) {
            text += c;
        }
        depth -= c == ')' && depth > 0;
    }
    std::string single;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        single += (single.empty() ? "" : " ") + word;
    }
    // Several final punctuation marks in a row are all removed.
    while (!single.empty() && std::string_view(".,;:!?").find(single.back()) != std::string_view::npos) {
        single.pop_back();
    }
    return single;
}

std::string EquivalentRanker::NormaliseGloss(std::string_view part, bool& verbForm)
{
    std::string normal = WithoutNotes(part);
    for (char& c : normal) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // The "to " is noted before it is stripped. Only one lead is removed, so "to a" loses only its
    // "to ".
    verbForm = normal.starts_with("to ");
    for (std::string_view lead : {"to ", "a ", "an ", "the "}) {
        if (normal.starts_with(lead)) {
            normal.erase(0, lead.size());
            break;
        }
    }
    return normal;
}

EquivalentRanker::EquivalentRanker(const CedictData& cedict, const std::unordered_map<std::string, double>& wordCounts)
    : cedict_(cedict)
{
    for (uint32_t e = 0; e < cedict.entries.size(); ++e) {
        const CedictEntry& entry = cedict.entries[e];
        const auto count = wordCounts.find(entry.simplified);
        // A missing count is treated as 0, which gives ln 2 ^ 1.5 ≈ 0.58. A count of 1000 gives ln
        // 1002 ^ 1.5 ≈ 18.2. Four senses then divide the weight by 1.2.
        double weight = std::pow(std::log((count == wordCounts.end() ? 0.0 : count->second) + 2.0), 1.5);
        weight /= 1.0 + 0.05 * static_cast<double>(entry.senses.size());
        if (IsProperNoun(entry.pinyin)) {
            weight *= 0.1;
        }
        // A character that is first of all a variant spelling of another is rarely the word to learn
        // (喝 "to drink", also a variant of 嗬, is not such a one).
        const bool variant = entry.senses.front().find("variant of") != std::string::npos;
        // Only the first sense decides whether the entry counts as a variant.
        if (variant) {
            weight *= 0.3;
        }
        // Both weight tables grow in step with the entry index e. Rank and ChineseWords read them
        // by that same index.
        entryWeight_.push_back(weight);
        senseWeight_.emplace_back();
        for (uint16_t s = 0; s < entry.senses.size(); ++s) {
            senseWeight_.back().push_back(RegisterWeight(entry.senses[s]));
            const auto parts = SplitParts(entry.senses[s]);
            for (uint16_t p = 0; p < parts.size(); ++p) {
                bool verbForm = false;
                const std::string normal = NormaliseGloss(parts[p], verbForm);
                const size_t words = CountWords(normal);
                if (words == 0 || normal.find_first_of("|[") != std::string::npos || normal.starts_with("cl:")) {
                    continue;  // cross-references and classifiers
                }
                // The word count is clamped to fit uint8_t.
                const GlossUse use{e, s, p, verbForm, static_cast<uint8_t>(std::min<size_t>(words, 255))};
                exact_[normal].push_back(use);
                // Single words are filed only in exact_. Parts longer than kMaxContainingWords are
                // never filed by their inner words.
                if (words > 1 && words <= kMaxContainingWords) {
                    std::istringstream stream(normal);
                    for (std::string word; stream >> word;) {
                        containing_[word].push_back(use);
                    }
                }
            }
        }
    }
}

double EquivalentRanker::Score(const GlossUse& use, bool exact, double verbShare) const
{
    // For example, entry weight 18.2, sense weight 1 and part 1 give 18.2 / 1.4 ≈ 13. A match
    // inside a two-word part then keeps a tenth of that. A verb form with verbShare 0.75 is
    // multiplied by 0.4 + 0.45 = 0.85.
    double score = entryWeight_[use.entry] * senseWeight_[use.entry][use.sense];
    score /= 1.0 + 0.6 * use.sense;
    score /= 1.0 + 0.4 * use.part;
    if (!exact) {
        score *= 0.2 / use.words;
    }
    // A negative verbShare leaves the score untouched.
    if (verbShare >= 0) {
        const double share = use.verbForm ? verbShare : 1.0 - verbShare;
        score *= 0.4 + 0.6 * share;
    }
    return score;
}

std::vector<std::string> EquivalentRanker::Rank(std::string_view headword, double verbShare, size_t limit) const
{
    std::map<std::string, double> best;
    const auto collect = [&](const auto& table, bool exact) {
        const auto uses = table.find(std::string(headword));
        if (uses == table.end()) {
            return;
        }
        for (const GlossUse& use : uses->second) {
            // Scores are merged by simplified form, so several readings of one written word count
            // once, at their best.
            double& score = best[cedict_.entries[use.entry].simplified];
            score = std::max(score, Score(use, exact, verbShare));
        }
    };
    collect(exact_, true);
    // Matches inside longer parts are used only when no part equals the headword.
    if (best.empty()) {
        collect(containing_, false);
    }
    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [word, score] : best) {
        ranked.emplace_back(score, word);
    }
    // A stable sort over the map keeps ties in byte order of the simplified form.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> equivalents;
    for (const auto& [score, word] : ranked) {
        // Anything under 5% of the top score is cut, even when fewer than limit words have been
        // taken.
        if (equivalents.size() == limit || score < 0.05 * ranked.front().first) {
            break;
        }
        equivalents.push_back(word);
    }
    return equivalents;
}

// The glosses are already lower-cased, so a capitalised gloss such as "China" appears here as
// "china". The sort gives a fixed order despite the unordered table.
std::vector<std::string> EquivalentRanker::SingleWordGlosses() const
{
    std::vector<std::string> words;
    for (const auto& [gloss, uses] : exact_) {
        const bool plainWord = !gloss.empty() && std::all_of(gloss.begin(), gloss.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || c == '\'' || c == '-';
        });
        if (plainWord) {
            words.push_back(gloss);
        }
    }
    std::sort(words.begin(), words.end());
    return words;
}

}  // namespace lexora::builder
