// Chinese text the way the dictionary prints and reads it: CC-CEDICT's numbered pinyin
// with tone marks, and query bytes that are not UTF-8 read as GBK.

#include <gtest/gtest.h>

#include "http/QueryText.h"
#include "index/ChineseText.h"

namespace lexora {
namespace {

TEST(ChineseTextTest, NumberedPinyinIsPrintedWithToneMarksOnTheRightVowel)
{
    const std::pair<const char*, const char*> cases[] = {
        {"xue2 xi2", "xuéxí"},
        {"ping2 guo3", "píngguǒ"},
        {"Ping2 guo3", "Píngguǒ"},            // a proper noun keeps its capital
        {"hui4", "huì"},                      // iu and ui: the second vowel
        {"liu2", "liú"},
        {"gou3", "gǒu"},                      // o of ou
        {"xiao3", "xiǎo"},                    // a before anything else
        {"nu:3 er2", "nǚ'ér"},                // ü written u:, apostrophe before e
        {"lu:e4", "lüè"},
        {"Xi1 an1", "Xī'ān"},
        {"wan2 r5", "wánr"},                  // erhua joins its syllable
        {"ma5", "ma"},                        // neutral tone: no mark
        {"ka3 la1 O K", "kǎlā OK"},           // letters without a tone stay as written
        {"T xu4", "T xù"},
        {"m2", "m"},                          // no vowel to mark
    };
    for (const auto& [numbered, marked] : cases) {
        EXPECT_EQ(PinyinWithToneMarks(numbered), marked) << numbered;
    }
}

TEST(ChineseTextTest, HanCharactersAreToldFromOtherScripts)
{
    EXPECT_TRUE(ContainsHan("苹果"));
    EXPECT_TRUE(ContainsHan("T恤"));
    EXPECT_TRUE(ContainsHan("\xF0\xA0\x80\x80"));  // U+20000, extension B
    EXPECT_FALSE(ContainsHan("apple"));
    EXPECT_FALSE(ContainsHan("，。！"));           // CJK punctuation
    EXPECT_FALSE(ContainsHan("\xEE\x80\x80"));     // private use U+E000
    EXPECT_FALSE(ContainsHan("яблоко"));
}

TEST(ChineseTextTest, BytesThatAreNotUtf8AreReadAsGbkOrRefused)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"\xC6\xBB\xB9\xFB", "苹果"},
        {"T\xD0\xF4", "T恤"},
        {"\xB0\xA1", "啊"},
        {"\xC6\xBB\xB9", std::nullopt},      // a lead byte without its trail
        {"\xC3\x28", std::nullopt},          // 0x28 is no trail byte
        {"\xFF\xFE", std::nullopt},
        {"\xED\xA0\x80", std::nullopt},      // a UTF-16 surrogate in UTF-8's form
        {"\x80", std::nullopt},              // alone, not a pair
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(GbkToUtf8(bytes), text) << testing::PrintToString(bytes);
    }
    const auto target = ParseTarget("/cs/search.asp?w=%C6%BB%B9%FB&hs=X");
    ASSERT_TRUE(target);
    EXPECT_EQ(target->Parameter("w"), "苹果");
    EXPECT_FALSE(ParseTarget("/cs/search.asp?w=%ED%A0%80"));
}

}  // namespace
}  // namespace lexora
