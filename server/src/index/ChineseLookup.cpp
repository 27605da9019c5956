#include "index/ChineseLookup.h"

#include <cmath>

#include "index/ChineseText.h"

namespace lexora {
namespace {

constexpr size_t kMaxWordUnits = 16;   // longer dictionary words are not looked for
constexpr double kLogTotal = 18.0;     // about the log of the corpus's summed counts

enum class UnitKind { Han, Letters, Other };

// A unit of a phrase: one Chinese character, a run of ASCII letters and digits, or one
// other character (blank, punctuation, other scripts).
struct Unit {
    std::string_view text;
    UnitKind kind;
};

std::vector<Unit> Units(std::string_view text)
{
    std::vector<Unit> units;
    for (size_t at = 0, length = 0; at < text.size(); at += length) {
        const char32_t code = DecodeUtf8At(text, at, length);
        const bool letter = (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9');
        const UnitKind kind = IsHan(code) ? UnitKind::Han : letter ? UnitKind::Letters : UnitKind::Other;
        if (kind == UnitKind::Letters && !units.empty() && units.back().kind == UnitKind::Letters) {
            units.back().text = text.substr(units.back().text.data() - text.data(), at + length -
                                            static_cast<size_t>(units.back().text.data() - text.data()));
        } else {
            units.push_back({text.substr(at, length), kind});
        }
    }
    return units;
}

std::string_view Span(const std::vector<Unit>& units, size_t first, size_t end)
{
    const char* begin = units[first].text.data();
    const char* stop = units[end - 1].text.data() + units[end - 1].text.size();
    return {begin, static_cast<size_t>(stop - begin)};
}

}  // namespace

std::optional<ChineseAnswer> ChineseLookup::Look(std::string_view text) const
{
    ChineseAnswer answer;
    const std::string typed = SingleBlanks(text);
    answer.query = typed;
    if (typed.empty()) {
        return std::nullopt;
    }
    if ((answer.whole = dictionary_.FindChinese(ChineseKey(typed)))) {
        return answer;
    }
    // Most probable cut: best[i] is the best log probability of units[i..]; a word of the
    // dictionary scores log(count + 1) - log(total), any single unit at least that of count 0.
    const std::vector<Unit> units = Units(typed);
    const size_t n = units.size();
    std::vector<double> best(n + 1, 0.0);
    std::vector<size_t> next(n + 1, n);
    std::vector<bool> known(n, false);
    for (size_t i = n; i-- > 0;) {
        best[i] = -kLogTotal + best[i + 1];
        next[i] = i + 1;
        for (size_t end = i + 1; end <= n && end - i <= kMaxWordUnits; ++end) {
            const DictionaryIndex::ChineseProbe probe = dictionary_.ProbeChinese(ChineseKey(Span(units, i, end)));
            const bool blankEdge = units[i].text == " " || units[end - 1].text == " ";  // the key trims them
            if (probe.found && !blankEdge) {
                const double score = std::log(probe.count + 1.0) - kLogTotal + best[end];
                if (score >= best[i]) {
                    best[i] = score;
                    next[i] = end;
                    known[i] = true;
                }
            }
            if (!probe.extends) {
                break;
            }
        }
    }
    bool anyWord = false;
    for (size_t i = 0; i < n; i = next[i]) {
        if (next[i] == i + 1 && units[i].kind == UnitKind::Other) {
            continue;  // blanks and punctuation
        }
        ChineseSegment segment{std::string(Span(units, i, next[i])), std::nullopt};
        if (known[i]) {
            segment.entry = dictionary_.FindChinese(ChineseKey(segment.text));
            anyWord = anyWord || segment.entry.has_value();
        }
        answer.segments.push_back(std::move(segment));
    }
    if (!anyWord) {
        return std::nullopt;
    }
    return answer;
}

}  // namespace lexora
