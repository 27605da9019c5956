/*
 * Checks how a version record is written as text, which strings parse back into a record, and how
 * records compare. Parsing accepts only the exact form that formatting produces, so text that
 * merely contains a version is refused.
 */
#include "base/Version.h"

#include <optional>
#include <string_view>

#include <gtest/gtest.h>

namespace lexora {
namespace {

TEST(VersionTest, TextIsPlainDecimalJoinedByDots)
{
    EXPECT_EQ(VersionText(kMainProgramVersion), "0.9.916");
    EXPECT_EQ(VersionText(kUpdaterVersion), "1.1.916");
    EXPECT_EQ(VersionText({1, 0, 25}), "1.0.25");
}

TEST(VersionTest, OnlyTheWrittenFormNamesAVersion)
{
    struct Case {
        const char* text;
        std::optional<VersionRecord> version;
    };
    // Accepted texts have exactly three dot-separated ASCII decimal fields and no leading zero
    // such as 0917. 999999999 passes and 1000000000 fails, so each field stays below one billion.
    // Whitespace, signs, empty fields, markup and full-width digits all fail.
    const Case cases[] = {
        {"0.9.917", VersionRecord{0, 9, 917}},
        {"999999999.0.10", VersionRecord{999999999, 0, 10}},
        {"", std::nullopt},
        {"0.9", std::nullopt},
        {"0.9.917.1", std::nullopt},
        {"0.9.0917", std::nullopt},
        {"1000000000.0.0", std::nullopt},
        {"0.9.917\r\n", std::nullopt},
        {" 0.9.917", std::nullopt},
        {"0..917", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"<b>1.2.3</b>", std::nullopt},
        {"<img src=\"file:///dev/zero\">9.9.9", std::nullopt},
        {"１.２.３", std::nullopt},  // full-width digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseVersionText(c.text), c.version) << c.text;
    }
    // The view's length is 6, so the trailing NUL is part of the input and must be refused rather
    // than ending the text.
    EXPECT_EQ(ParseVersionText(std::string_view("0.9.9\0", 6)), std::nullopt);
    EXPECT_EQ(ParseVersionText(VersionText(kMainProgramVersion)), kMainProgramVersion);
}

TEST(VersionTest, VersionsOrderByMajorThenMinorThenRevision)
{
    EXPECT_LT((VersionRecord{0, 9, 916}), (VersionRecord{0, 9, 917}));
    // 0.9.999 sorting before 0.10.0 shows that fields compare as numbers, not as text.
    EXPECT_LT((VersionRecord{0, 9, 999}), (VersionRecord{0, 10, 0}));
    EXPECT_LT((VersionRecord{0, 99, 99}), (VersionRecord{1, 0, 0}));
    EXPECT_EQ((VersionRecord{1, 2, 3}), (VersionRecord{1, 2, 3}));
}

}  // namespace
}  // namespace lexora
