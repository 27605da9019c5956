// Chinese → English over real HTTP: a Chinese word's page gives its pinyin and the
// everyday English words first, as links to their own result pages; a phrase without
// an entry is answered word by word; text with no Chinese word is not found.

#include <gtest/gtest.h>

#include <algorithm>

#include "AnswerPages.h"
#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

// Sends Chinese queries to a live server over HTTP and checks the answer pages by searching their
// HTML for fixed markers. A table of words, each with the English words a learner accepts, drives
// the first test, which gathers every miss into one string so a single failure lists all wrong
// words. The other tests check the pinyin spans, the segments a phrase without an entry is split
// into, and that each link in the content opens a found page. The last test checks how UTF-8, GBK
// and blank-padded queries are read. Each test starts its own LiveServer.
struct ChineseWordCase {
    std::string chinese;
    std::vector<std::string> expected;  // any of these among the first three English equivalents
};

// Written down from everyday use, not from the ranking's output.
const std::vector<ChineseWordCase>& ChineseWords()
{
    // Built once, on the first call. Entries must be written in lower case: the test lowers each
    // link text before comparing, never the expected words, so "China" here would never match.
    static const std::vector<ChineseWordCase> words = {
        {"苹果", {"apple"}},                  {"学习", {"learn", "study"}},
        {"电脑", {"computer"}},               {"老师", {"teacher"}},
        {"学生", {"student"}},                {"学校", {"school"}},
        {"朋友", {"friend"}},                 {"水", {"water"}},
        {"书", {"book"}},                     {"狗", {"dog"}},
        {"猫", {"cat"}},                      {"吃", {"eat"}},
        {"喝", {"drink"}},                    {"看", {"look", "see", "watch", "read"}},
        {"说", {"say", "speak", "talk"}},     {"走", {"walk", "go"}},
        {"大", {"big", "large"}},             {"小", {"small", "little"}},
        {"好", {"good", "well"}},             {"爱", {"love"}},
        {"喜欢", {"like"}},                   {"知道", {"know"}},
        {"时间", {"time"}},                   {"钱", {"money"}},
        {"音乐", {"music"}},                  {"医生", {"doctor"}},
        {"医院", {"hospital"}},               {"飞机", {"airplane", "plane", "aeroplane", "aircraft"}},
        {"火车", {"train"}},                  {"汽车", {"car", "automobile"}},
        {"自行车", {"bicycle", "bike"}},      {"天气", {"weather"}},
        {"问题", {"question", "problem"}},    {"工作", {"work", "job"}},
        {"重要", {"important"}},              {"便宜", {"cheap", "inexpensive"}},
        {"容易", {"easy"}},                   {"漂亮", {"pretty", "beautiful"}},
        {"快乐", {"happy", "joyful"}},        {"帮助", {"help"}},
        {"开始", {"begin", "start"}},         {"颜色", {"color", "colour"}},
        {"红色", {"red"}},                    {"水果", {"fruit"}},
        {"面包", {"bread"}},                  {"谢谢", {"thank", "thanks", "thank you"}},
        {"再见", {"goodbye", "bye"}},         {"中国", {"china"}},
        // traditional characters
        {"電腦", {"computer"}},               {"學習", {"learn", "study"}},
        {"蘋果", {"apple"}},                  {"愛", {"love"}},
        {"飛機", {"airplane", "plane", "aeroplane", "aircraft"}},
        // mixed with Latin letters, in either case
        {"卡拉OK", {"karaoke"}},              {"卡拉ok", {"karaoke"}},
        {"T恤", {"t-shirt"}},
    };
    return words;
}

TEST(ChineseAnswersTest, ChineseWordsShowPinyinAndTheEverydayEnglishWordAmongTheFirstThree)
{
    LiveServer server;
    std::string wrong;
    for (const ChineseWordCase& word : ChineseWords()) {
        SCOPED_TRACE(word.chinese);
        const auto page = server.Get("/cs/search.asp?w=" + Escaped(word.chinese) + "&hs=X&v=1");
        ASSERT_TRUE(page);
        ASSERT_EQ(page->status, 200);
        // An ASSERT here ends the whole test at the first word whose page lacks content, unlike
        // English misses, which are gathered.
        ASSERT_NE(page->body.find(kContent), std::string::npos);
        EXPECT_EQ(page->body.find(kNotFound), std::string::npos);
        EXPECT_EQ(page->body.find("<h4 id=audioplayer"), std::string::npos) << "no English headword, no player";
        EXPECT_NE(page->body.find("<span class=py>"), std::string::npos);
        // The English links as SearchLinks reads them between the paragraph's opening marker and
        // "</p>"; only their text is compared below.
        const std::vector<PageLink> first = SearchLinks(page->body, "<p class=en>", "</p>");
        std::string shown;
        bool found = false;
        // Looks at no more than three links, and at all of them when fewer are shown. For example,
        // for 看, links "Look", "See", "Watch" match on "look" once lowered.
        for (size_t i = 0; i < first.size() && i < 3; ++i) {
            shown += " " + first[i].text;
            found = found || std::find(word.expected.begin(), word.expected.end(), Lower(first[i].text)) !=
                                 word.expected.end();
        }
        // Each miss adds the word and what was shown, for example " 水→ liquid fluid", so the final
        // message names every failing word at once.
        if (!found) {
            wrong += " " + word.chinese + "→" + shown;
        }
    }
    EXPECT_EQ(wrong, "") << "words without the expected English among their first three";
}

TEST(ChineseAnswersTest, PinyinCarriesToneMarksAndEveryReadingIsShown)
{
    LiveServer server;
    // Readings are matched as exact span text: tone marks must be the same characters, and the
    // apostrophe appears as the HTML escape &#39;.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"学习", {"xuéxí"}},
        {"女儿", {"nǚ&#39;ér"}},  // the apostrophe, escaped
        {"行", {"háng", "xíng"}},  // one character, two readings
        {"了", {"le", "liǎo"}},    // a particle, whose senses are all notes, keeps its reading
        {"卡拉OK", {"kǎlā OK"}},
    };
    for (const auto& [chinese, pinyin] : cases) {
        const auto page = server.Get("/cs/search.asp?w=" + Escaped(chinese));
        ASSERT_TRUE(page);
        for (const std::string& reading : pinyin) {
            // Each reading needs a whole span of its own. For 行 both háng and xíng must appear, in
            // any order.
            EXPECT_NE(page->body.find("<span class=py>" + reading + "</span>"), std::string::npos) << chinese;
        }
    }
}

TEST(ChineseAnswersTest, PhraseWithoutAnEntryIsAnsweredWordByWord)
{
    LiveServer server;
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"我爱学习", {"我", "爱", "学习"}},
        {"我喜欢吃苹果", {"我", "喜欢", "吃", "苹果"}},
        {"今天天气很好", {"今天", "天气", "很", "好"}},
        {"我们的老师，很漂亮！", {"我们", "的", "老师", "很", "漂亮"}},  // punctuation left out
        {"我 爱 apple", {"我", "爱", "apple"}},                         // Latin letters as one word
    };
    for (const auto& [phrase, words] : cases) {
        SCOPED_TRACE(phrase);
        const auto page = server.Get("/cs/search.asp?w=" + Escaped(phrase) + "&hs=X&v=1");
        ASSERT_TRUE(page);
        ASSERT_NE(page->body.find(kContent), std::string::npos);
        EXPECT_EQ(page->body.find(kNotFound), std::string::npos);
        std::vector<std::string> segments;
        // Finds each "<h3 class=seg>" in page order; searching from at + 1 skips the current match
        // so that the next heading is found.
        for (size_t at = page->body.find("<h3 class=seg>"); at != std::string::npos;
             at = page->body.find("<h3 class=seg>", at + 1)) {
            // The segment is the first link's text in the slice that starts at the heading, as
            // SearchLinks reads it up to "</h3>". at(0) throws when a heading has no link, and the
            // test then fails.
            segments.push_back(SearchLinks(page->body.substr(at), "", "</h3>").at(0).text);
        }
        // Count and order must match exactly, so a segment made for "，" or "！" would fail the
        // phrase.
        EXPECT_EQ(segments, words);
    }
}

TEST(ChineseAnswersTest, LinksOnChinesePagesLeadToResultPages)
{
    LiveServer server;
    // Covers a word, a phrase answered word by word, a character with two readings and traditional
    // characters.
    for (const std::string chinese : {"苹果", "学习", "我爱学习", "行", "電腦"}) {
        const auto page = server.Get("/cs/search.asp?w=" + Escaped(chinese));
        ASSERT_TRUE(page);
        const std::vector<PageLink> links = SearchLinks(page->body, std::string(kContent));
        ASSERT_FALSE(links.empty()) << chinese;
        for (const PageLink& link : links) {
            SCOPED_TRACE(chinese + " → " + link.text);
            EXPECT_EQ(link.target.find('&'), std::string::npos) << "only the word: a click is a plain look-up";
            // Link targets are taken as relative to "/cs/", where the search page lives.
            const auto target = server.Get("/cs/" + link.target);
            ASSERT_TRUE(target);
            EXPECT_EQ(target->status, 200);
            EXPECT_NE(target->body.find(kContent), std::string::npos);
            EXPECT_EQ(target->body.find(kNotFound), std::string::npos);
        }
    }
}

TEST(ChineseAnswersTest, QueriesAreReadAsUtf8OrGbkAndTextWithoutAChineseWordIsNotFound)
{
    LiveServer server;
    // EXPECT rather than ASSERT, because an ASSERT cannot return a value from this lambda; a
    // missing page yields "not found".
    const auto heading = [&](const std::string& target) {
        const auto page = server.Get(target);
        EXPECT_TRUE(page && page->status == 200) << target;
        const size_t h1 = page ? page->body.find("<h1>") : std::string::npos;
        // Takes the text between the first "<h1>" and the first "</h1>". The 4 is the length of
        // "<h1>", so "<h1>苹果</h1>" gives 苹果.
        return h1 == std::string::npos ? std::string("not found")
                                       : page->body.substr(h1 + 4, page->body.find("</h1>") - h1 - 4);
    };
    EXPECT_EQ(heading("/cs/search.asp?w=%E8%8B%B9%E6%9E%9C&hs=X&v=1"), "苹果");  // UTF-8, escaped
    EXPECT_EQ(heading("/cs/search.asp?w=苹果"), "苹果");                          // UTF-8, raw
    EXPECT_EQ(heading("/cs/search.asp?w=%C6%BB%B9%FB&hs=X&v=1"), "苹果");        // GBK, escaped
    // The raw bytes go into the request target unescaped, so the server receives them exactly as
    // written here.
    EXPECT_EQ(heading("/cs/search.asp?w=\xC6\xBB\xB9\xFB&hs=X&v=1"), "苹果");    // GBK, raw
    // The escaped blanks around the word must be trimmed for the heading to equal the word.
    EXPECT_EQ(heading("/cs/search.asp?w=%20%E8%8B%B9%E6%9E%9C%20"), "苹果");     // blanks around
    // Neither case is an error: the status stays 200, the not-found marker is shown and no content
    // block is sent.
    for (const std::string nothing : {"𪛕𪛔", "，。！"}) {  // rare characters without an entry; punctuation
        const auto page = server.Get("/cs/search.asp?w=" + Escaped(nothing));
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_NE(page->body.find(kNotFound), std::string::npos) << nothing;
        EXPECT_EQ(page->body.find(kContent), std::string::npos) << nothing;
    }
}

}  // namespace
}  // namespace lexora::test
