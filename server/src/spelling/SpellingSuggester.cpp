/*
 * Suggests index headwords for a misspelt word. Compute gathers the index's words among single
 * edits and doubling slips, and adds a vote from each loaded Hunspell list. It keeps candidates
 * within kMaxDistance by the learner-weighted Distance that the lookup answers, ranked by
 * distance, commonness and vote. Suggest caches only results made with Hunspell; SuggestQuickly
 * never computes. An atomic counter limits how many requests reach Hunspell, and each speller
 * loads lazily under its own mutex.
 */
#include "spelling/SpellingSuggester.h"

#include <hunspell.hxx>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>

namespace lexora {
namespace {

constexpr int kMaxWaiting = 2;             // requests in or waiting for Hunspell at once
constexpr size_t kCachedWords = 50000;
constexpr double kMaxDistance = 3.0;
constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz";

bool IsSpellable(std::string_view word)
{
    // Only lowercase ASCII letters, apostrophe and hyphen pass; any other character, a single
    // letter or more than kMaxLetters letters get no suggestions.
    return word.size() >= 2 && word.size() <= SpellingSuggester::kMaxLetters &&
           std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '\'' || c == '-'; });
}

bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

// `next` is the letter after `b` in the candidate: s for a soft c ("lisence") is a slip.
double SubstitutionCost(char a, char b, char next)
{
    if (a == b) return 0.0;
    const auto pair = [&](char x, char y) { return (a == x && b == y) || (a == y && b == x); };
    // s against c is cheap only where the candidate's c is followed by e, i or y: for "lisence"
    // against "licence", s meets c followed by e, so it costs 0.5.
    const bool softC = pair('s', 'c') && (next == 'e' || next == 'i' || next == 'y');
    if (pair('l', 'r') || pair('v', 'w') || softC) return 0.5;  // learners' confusions
    if (IsVowel(a) && IsVowel(b)) return 0.7;
    return 1.0;
}

// Adding or dropping a letter next to the same letter ("begining", "untill"), or the h
// of wh, ch, sh, th ("wich"), costs half.
double IndelCost(std::string_view word, size_t at)
{
    // The letter at `at` is the one added or dropped; it counts as doubled if either neighbour in
    // the same word equals it, so dropping one l of "untill" costs 0.5.
    const bool doubled = (at > 0 && word[at - 1] == word[at]) || (at + 1 < word.size() && word[at + 1] == word[at]);
    const bool digraph = word[at] == 'h' && at > 0 && std::string_view("wcst").find(word[at - 1]) != std::string_view::npos;
    return doubled || digraph ? 0.5 : 1.0;
}

// Every word one edit from `word`: deletions, transpositions, substitutions, insertions.
std::vector<std::string> Edits(const std::string& word)
{
    std::vector<std::string> edits;
    // Runs to word.size() inclusive so insertions can also go at the end: n letters yield n
    // deletions, n−1 swaps, 25n substitutions and 26(n+1) insertions, so 30 letters give 1,615
    // edits, some of them repeats.
    for (size_t i = 0; i <= word.size(); ++i) {
        if (i < word.size()) {
            edits.push_back(word.substr(0, i) + word.substr(i + 1));
            if (i + 1 < word.size()) {
                std::string swapped = word;
                std::swap(swapped[i], swapped[i + 1]);
                edits.push_back(std::move(swapped));
            }
            for (const char c : kLetters) {
                if (c != word[i]) {
                    std::string replaced = word;
                    replaced[i] = c;
                    edits.push_back(std::move(replaced));
                }
            }
        }
        for (const char c : kLetters) {
            edits.push_back(word.substr(0, i) + c + word.substr(i));
        }
    }
    return edits;
}

// The word with up to two letters doubled or undoubled ("dissapear" → "disappear"), which
// one edit does not reach and Hunspell often misses.
std::vector<std::string> DoublingSlips(const std::string& word)
{
    const auto toggles = [](const std::string& text) {
        std::vector<std::string> changed;
        for (size_t i = 0; i < text.size(); ++i) {
            if (i + 1 < text.size() && text[i] == text[i + 1]) {
                changed.push_back(text.substr(0, i) + text.substr(i + 1));
            } else if ((i == 0 || text[i - 1] != text[i]) && !IsVowel(text[i]) && text[i] >= 'a' && text[i] <= 'z') {
                changed.push_back(text.substr(0, i + 1) + text.substr(i));
            }
        }
        return changed;
    };
    std::vector<std::string> slips = toggles(word);
    const size_t once = slips.size();
    // once is fixed before the loop, so only first-round results are toggled again, giving at most
    // two changes; results may repeat or return the word itself.
    for (size_t i = 0; i < once; ++i) {
        for (std::string& twice : toggles(slips[i])) {
            slips.push_back(std::move(twice));
        }
    }
    return slips;
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

struct SpellingSuggester::Speller {
    std::string aff;
    std::string dic;
    std::once_flag loaded;
    std::unique_ptr<Hunspell> hunspell;
    std::mutex mutex;  // Hunspell is not thread-safe
};

SpellingSuggester::SpellingSuggester(const DictionaryIndex& dictionary, std::string hunspellFolder)
    : dictionary_(dictionary), lookup_(dictionary), cache_(kCachedWords, [](const auto&) { return size_t{1}; })
{
    // A speller is kept only if both its files exist; with none, only the index's near words are
    // offered.
    for (const char* name : {"en_US", "en_GB"}) {
        auto speller = std::make_unique<Speller>();
        speller->aff = hunspellFolder + "/" + name + ".aff";
        speller->dic = hunspellFolder + "/" + name + ".dic";
        std::error_code error;
        if (std::filesystem::is_regular_file(speller->aff, error) && std::filesystem::is_regular_file(speller->dic, error)) {
            spellers_.push_back(std::move(speller));
        }
    }
}

SpellingSuggester::~SpellingSuggester() = default;

double SpellingSuggester::Distance(std::string_view typed, std::string_view candidate)
{
    const size_t n = typed.size();
    const size_t m = candidate.size();
    std::vector<std::vector<double>> d(n + 1, std::vector<double>(m + 1, 0.0));
    for (size_t i = 1; i <= n; ++i) d[i][0] = d[i - 1][0] + IndelCost(typed, i - 1);
    for (size_t j = 1; j <= m; ++j) d[0][j] = d[0][j - 1] + IndelCost(candidate, j - 1);
    for (size_t i = 1; i <= n; ++i) {
        for (size_t j = 1; j <= m; ++j) {
            d[i][j] = std::min({d[i - 1][j] + IndelCost(typed, i - 1), d[i][j - 1] + IndelCost(candidate, j - 1),
                                d[i - 1][j - 1] + SubstitutionCost(typed[i - 1], candidate[j - 1],
                                                                   j < m ? candidate[j] : '\0')});
            // An adjacent swap costs 1, or 0.4 for ie or ei: "recieve" reaches "receive" for 0.4
            // rather than 1.4 for two vowel substitutions.
            if (i > 1 && j > 1 && typed[i - 1] == candidate[j - 2] && typed[i - 2] == candidate[j - 1]) {
                const bool ieSlip = (typed[i - 1] == 'i' && typed[i - 2] == 'e') || (typed[i - 1] == 'e' && typed[i - 2] == 'i');
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + (ieSlip ? 0.4 : 1.0));  // "recieve", "wierd"
            }
        }
    }
    return d[n][m];
}

std::vector<std::string> SpellingSuggester::Suggest(std::string_view word) const
{
    const std::string normal = WordLookup::Normalise(word);
    if (!IsSpellable(normal)) {
        return {};
    }
    if (auto cached = cache_.Find(normal)) {
        return std::move(*cached);
    }
    bool complete = true;
    std::vector<std::string> suggestions = Compute(normal, complete);
    // An answer made without Hunspell is not cached, so a later call with Hunspell free can
    // improve it.
    if (complete) {
        cache_.Put(normal, suggestions);
    }
    return suggestions;
}

std::optional<std::vector<std::string>> SpellingSuggester::SuggestQuickly(std::string_view word) const
{
    const std::string normal = WordLookup::Normalise(word);
    if (!IsSpellable(normal)) {
        return std::vector<std::string>();
    }
    return cache_.Find(normal);
}

std::vector<std::string> SpellingSuggester::Compute(const std::string& word, bool& complete) const
{
    std::map<std::string, double> candidates;  // word → Hunspell's vote, by its place in each list
    for (auto* near : {&Edits, &DoublingSlips}) {
        for (std::string& edit : near(word)) {
            if (dictionary_.Contains(edit)) {
                // try_emplace keeps the first entry, so a repeated edit is added once, with no
                // vote.
                candidates.try_emplace(std::move(edit), 0.0);
            }
        }
    }
    // fetch_add returns the count before this request, so only the first two concurrent requests
    // proceed; the fetch_sub below undoes the increment in both branches.
    if (waiting_.fetch_add(1) < kMaxWaiting) {
        for (const auto& speller : spellers_) {
            const std::lock_guard lock(speller->mutex);
            // Parses the .aff and .dic on the first suggestion this speller serves; later calls
            // skip it.
            std::call_once(speller->loaded, [&] {
                speller->hunspell = std::make_unique<Hunspell>(speller->aff.c_str(), speller->dic.c_str());
            });
            const std::vector<std::string> listed = speller->hunspell->suggest(word);
            for (size_t k = 0; k < listed.size(); ++k) {
                // Hunspell's first suggestion adds 0.5, the second 0.25, the third about 0.17; a
                // word both spellers list collects both votes.
                candidates[Lower(listed[k])] += 0.5 / (1.0 + static_cast<double>(k));
            }
        }
    } else {
        complete = false;
    }
    waiting_.fetch_sub(1);

    std::vector<std::pair<double, std::string>> ranked;
    for (const auto& [candidate, vote] : candidates) {
        if (candidate == word) {
            continue;
        }
        const double distance = Distance(word, candidate);
        if (distance > kMaxDistance) {
            continue;
        }
        const std::optional<LookupResult> found = lookup_.Look(candidate);
        if (!found) {
            continue;  // only words the index answers
        }
        // Distance 1, commonness 2 and Hunspell's first place give −1.6 + 0.5 + 0.5 = −0.6; one
        // more unit of distance outweighs six units of commonness.
        const double score = -1.6 * distance + 0.25 * dictionary_.Commonness(found->entry.headword) + vote;
        ranked.emplace_back(score, candidate);
    }
    // stable_sort keeps ties in the map's alphabetical order.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> suggestions;
    for (size_t i = 0; i < ranked.size() && suggestions.size() < kShown; ++i) {
        suggestions.push_back(std::move(ranked[i].second));
    }
    return suggestions;
}

}  // namespace lexora
