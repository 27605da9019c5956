// Spelling suggestions over real HTTP: a misspelt word's not-found page offers the
// intended word first, every suggestion leads to a result page, and the page stays
// a not-found page for the program (nothing is recorded).

#include <gtest/gtest.h>

#include <algorithm>

#include "AnswerPages.h"
#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

// A typed word and the spellings accepted as its first suggestion; a list of two lets either the
// American or the British form count, as for "lisence" and "colur".
struct Misspelling {
    std::string typed;
    std::vector<std::string> intended;  // any of these first
};

// Common misspellings and Chinese learners' slips (l/r, v/w, doubled letters, a dropped h),
// written down from experience, not from the suggester's output.
const std::vector<Misspelling>& Misspellings()
{
    // Built on the first call and kept for the whole test program; it holds 50 entries, which is
    // the "of 50" in the first test's name, and the capitalised "Recieve" still expects the
    // lower-case "receive".
    static const std::vector<Misspelling> words = {
        {"recieve", {"receive"}},           {"beleive", {"believe"}},
        {"seperate", {"separate"}},         {"definately", {"definitely"}},
        {"accomodate", {"accommodate"}},    {"tommorow", {"tomorrow"}},
        {"wich", {"which"}},                {"untill", {"until"}},
        {"acheive", {"achieve"}},          {"goverment", {"government"}},
        {"enviroment", {"environment"}},    {"neccessary", {"necessary"}},
        {"adress", {"address"}},            {"libary", {"library"}},
        {"freind", {"friend"}},             {"wierd", {"weird"}},
        {"becuase", {"because"}},           {"beautifull", {"beautiful"}},
        {"gramar", {"grammar"}},           {"knowlege", {"knowledge"}},
        {"comittee", {"committee"}},          {"lisence", {"license", "licence"}},
        {"colur", {"color", "colour"}},     {"vely", {"very"}},
        {"wisit", {"visit"}},               {"grobal", {"global"}},
        {"plactice", {"practice"}},         {"howewer", {"however"}},
        {"wery", {"very"}},               {"langauge", {"language"}},
        {"pronounciation", {"pronunciation"}}, {"excercise", {"exercise"}},
        {"intresting", {"interesting"}},    {"diffrent", {"different"}},
        {"famouse", {"famous"}},            {"shcool", {"school"}},
        {"hapy", {"happy"}},                {"bycicle", {"bicycle"}},
        {"restaurent", {"restaurant"}},     {"calandar", {"calendar"}},
        {"foriegn", {"foreign"}},           {"succesful", {"successful"}},
        {"embarass", {"embarrass"}},        {"dissapear", {"disappear"}},
        {"truely", {"truly"}},              {"arguement", {"argument"}},
        {"independant", {"independent"}},   {"exellent", {"excellent"}},
        {"wensday", {"wednesday"}},         {"Recieve", {"receive"}},
    };
    return words;
}

TEST(SpellingSuggestionTest, MisspeltWordsGetTheIntendedWordFirstForAtLeast48Of50)
{
    LiveServer server;
    std::string wrong;
    int misses = 0;
    for (const Misspelling& word : Misspellings()) {
        SCOPED_TRACE(word.typed);
        // The word goes into the target as it stands, with no escaping; every entry is plain ASCII
        // letters, so none needs percent-encoding.
        const auto page = server.Get("/cs/search.asp?w=" + word.typed + "&hs=X&v=1");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        // If the index knew the word, the page would be a result page rather than a suggestion
        // page, so this check proves each entry really is a misspelling.
        EXPECT_NE(page->body.find(kNotFound), std::string::npos) << "a word the index answers is no misspelling";
        EXPECT_EQ(page->body.find(kContent), std::string::npos) << "a content marker would be recorded";
        // The offered words are the links between the suggestion caption and the next closing
        // paragraph tag.
        const std::vector<PageLink> offered = SearchLinks(page->body, "您要找的是不是：", "</p>");
        EXPECT_LE(offered.size(), 5u);
        // An empty list becomes "(none)", which matches no accepted spelling, so it counts as a
        // miss and still reads clearly in the message.
        const std::string first = offered.empty() ? "(none)" : offered.front().text;
        // Only the first suggestion is judged; an intended word offered second or later is still a
        // miss, and the miss adds " typed→ word word ..." to the failure text.
        if (std::find(word.intended.begin(), word.intended.end(), first) == word.intended.end()) {
            std::string all;
            for (const PageLink& link : offered) all += " " + link.text;
            wrong += " " + word.typed + "→" + all;
            ++misses;
        }
    }
    // Printed on success too, so the log shows how close the suggester came: with one miss it
    // reads "49 of 50".
    std::printf("intended word first for %zu of %zu misspellings; misses:%s\n", Misspellings().size() - misses,
                Misspellings().size(), wrong.c_str());
    // Two misses of 50 are tolerated, which means at least 48 hits.
    EXPECT_LE(misses, 2) << "misspellings without the intended word first:" << wrong;
}

TEST(SpellingSuggestionTest, EverySuggestionLeadsToAResultPageAndRepeatedAnswersAgree)
{
    LiveServer server;
    for (const std::string typed : {"recieve", "colur", "vely", "lisence"}) {
        // The target carries only w, so this also checks that a request without hs and v still
        // gets suggestions.
        const auto page = server.Get("/cs/search.asp?w=" + typed);
        ASSERT_TRUE(page);
        const std::vector<PageLink> offered = SearchLinks(page->body, "您要找的是不是：", "</p>");
        ASSERT_FALSE(offered.empty()) << typed;
        for (const PageLink& link : offered) {
            SCOPED_TRACE(typed + " → " + link.text);
            // Link targets are relative to /cs/; each suggestion must open a page with the content
            // block, so the suggester offers only words the index answers.
            const auto target = server.Get("/cs/" + link.target);
            ASSERT_TRUE(target);
            EXPECT_NE(target->body.find(kContent), std::string::npos);
        }
        // Asking the same word again must give the very same bytes.
        EXPECT_EQ(server.Get("/cs/search.asp?w=" + typed)->body, page->body) << "a cached answer is the same";
    }
}

TEST(SpellingSuggestionTest, TextThatIsNoSpellableWordGetsAPlainNotFoundPage)
{
    LiveServer server;
    const std::string cases[] = {
        std::string(40, 'q'),  // longer than any word Hunspell is given
        "qzx1",                // digits
        "%D1%8F%D0%B1%D0%BB%D0%BE%D0%BA%D0%BE",  // another script
        "%21%3F%2E%2C",        // punctuation only
    };
    for (const std::string& word : cases) {
        const auto page = server.Get("/cs/search.asp?w=" + word);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200) << word;
        EXPECT_NE(page->body.find(kNotFound), std::string::npos) << word;
        // The caption is searched without its colon, so not even an empty suggestion block may
        // appear.
        EXPECT_EQ(page->body.find("您要找的是不是"), std::string::npos) << word;
    }
}

}  // namespace
}  // namespace lexora::test
