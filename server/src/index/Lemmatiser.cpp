/*
 * Derives candidate base forms by suffix detachment and picks the dictionary form of a word
 * through a Lexicon of callbacks, so the logic never touches the index directly. FindBaseForm
 * tries the word itself, then the irregular bases in the order irregularBases returns them, then
 * the regular candidates, keeping the candidate with the most senses.
 */
#include "index/Lemmatiser.h"

#include <array>

namespace lexora {
namespace {

// A word ending in `suffix` yields a candidate with that ending replaced by `replacement`.
struct SuffixRule {
    std::string_view suffix;
    std::string_view replacement;
};

// WordNet's detachment rules for nouns, verbs and adjectives.
constexpr std::array kRules = {
    SuffixRule{"s", ""}, SuffixRule{"ses", "s"}, SuffixRule{"xes", "x"}, SuffixRule{"zes", "z"},
    SuffixRule{"ches", "ch"}, SuffixRule{"shes", "sh"}, SuffixRule{"men", "man"}, SuffixRule{"ies", "y"},
    SuffixRule{"es", "e"}, SuffixRule{"es", ""}, SuffixRule{"ed", "e"}, SuffixRule{"ed", ""},
    SuffixRule{"ing", "e"}, SuffixRule{"ing", ""}, SuffixRule{"er", ""}, SuffixRule{"est", ""},
    SuffixRule{"er", "e"}, SuffixRule{"est", "e"},
};

// Only lower-case a, e, i, o and u count; 'y' is treated as a consonant.
bool IsVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }

}  // namespace

std::vector<std::string> RegularBaseCandidates(std::string_view word)
{
    std::vector<std::string> candidates;
    for (const SuffixRule& rule : kRules) {
        // At least two letters must remain before the suffix, so "as" gives nothing under "s"
        // while "bes" gives "be".
        if (word.size() > rule.suffix.size() + 1 && word.ends_with(rule.suffix)) {
            std::string stem(word.substr(0, word.size() - rule.suffix.size()));
            // Candidates may repeat, because several rules can strip the same letters: "boxes"
            // gives boxe, box, boxe, box.
            candidates.push_back(stem + std::string(rule.replacement));
            // stopped → stop, bigger → big: a doubled final consonant belongs to the suffix.
            const bool doubling = rule.replacement.empty() && rule.suffix != "s" && stem.size() >= 3 &&
                                  stem.back() == stem[stem.size() - 2] && !IsVowel(stem.back());
            // The shortened stem follows the unshortened one: "stopped" gives "stopp", then
            // "stop". The plain "s" rule is left out so that "eggs" gives "egg" but not also "eg".
            if (doubling) {
                stem.pop_back();
                candidates.push_back(stem);
            }
        }
    }
    return candidates;
}

std::optional<std::string> FindBaseForm(std::string_view word, const Lexicon& lexicon)
{
    // An empty word returns before any lexicon callback is called.
    if (word.empty()) {
        return std::nullopt;
    }
    if (lexicon.contains(word)) {
        return std::string(word);
    }
    // Irregular bases that are not headwords themselves are skipped, and the regular rules are
    // tried next.
    for (std::string_view base : lexicon.irregularBases(word)) {
        if (lexicon.contains(base)) {
            return std::string(base);
        }
    }
    std::optional<std::string> best;
    size_t bestSenses = 0;
    for (std::string& candidate : RegularBaseCandidates(word)) {
        if (!lexicon.contains(candidate)) {
            continue;
        }
        const size_t senses = lexicon.senseCount(candidate);
        // The strict > keeps the earliest rule's candidate on a tie, and `!best` takes even a
        // candidate with zero senses when it is the first headword found.
        if (!best || senses > bestSenses) {
            best = std::move(candidate);
            bestSenses = senses;
        }
    }
    return best;
}

}  // namespace lexora
