// The updater's small rules, as tables: the download percentage, which running
// program counts as the main program, the form of "UpDateTime" and "AppPath".

#include "updater/DownloadProgressText.h"
#include "updater/UpdateFlow.h"
#include "updater/UpdateTimeFormat.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora::testing {
namespace {

// The ratio is rounded to two decimals with ties going to the even digit, then multiplied by 100.
// With 3/8 = 0.375, the tie goes up to 0.38, giving 38%.
TEST(DownloadProgressTextTest, RatioRoundedToTwoDecimalsTiesToEvenTimesHundred)
{
    struct Case {
        std::int64_t received;
        std::int64_t total;
        const char* text;
    };
    const Case cases[] = {
        {0, 100, "正在下载(0%)"},
        {37, 100, "正在下载(37%)"},
        {1, 8, "正在下载(12%)"},     // 0.125: the tie goes to the even 0.12
        {3, 8, "正在下载(38%)"},     // 0.375 -> 0.38
        {5, 8, "正在下载(62%)"},     // 0.625 -> 0.62
        {7, 8, "正在下载(88%)"},     // 0.875 -> 0.88
        {1, 200, "正在下载(0%)"},    // 0.005 -> 0.00
        {3, 200, "正在下载(2%)"},    // 0.015 -> 0.02
        {1, 3, "正在下载(33%)"},
        {2, 3, "正在下载(67%)"},
        {999, 1000, "正在下载(100%)"},
        {100, 100, "正在下载(100%)"},  // the final report
        {150, 100, "正在下载(150%)"},  // more than announced shows as it is
        {3'000'000'000, 6'000'000'000, "正在下载(50%)"},
    };
    for (const Case& c : cases) {
        const std::optional<std::string> text = DownloadProgressText({c.received, c.total});
        ASSERT_TRUE(text.has_value()) << c.received << "/" << c.total;
        EXPECT_EQ(*text, c.text) << c.received << "/" << c.total;
    }
}

// A total of zero or less yields no text, so the caller keeps whatever caption it had.
TEST(DownloadProgressTextTest, NoTotalKnownLeavesTheTextAlone)
{
    EXPECT_FALSE(DownloadProgressText({0, 0}).has_value());
    EXPECT_FALSE(DownloadProgressText({5000, 0}).has_value());
    EXPECT_FALSE(DownloadProgressText({5000, -1}).has_value());
}

// The same date is used for every case, so only the time and the locale vary.
LocalDateTime At(int hour, int minute, int second)
{
    return {2026, 12, 3, hour, minute, second, 0};
}

TEST(UpdateTimeFormatTest, ShortDateAndLongTimeOfTheLocaleDateAloneAtMidnight)
{
    struct Case {
        const char* locale;
        LocalDateTime moment;
        const char* text;
    };
    // Only exactly midnight drops the time part; one second later the time is shown. The en_US
    // form uses a 12-hour clock, so 0:30 becomes 12:30 AM and noon becomes 12:00 PM. An unknown
    // territory of a known language takes that language's form, while unknown languages and C fall
    // back to the zh_CN form.
    const Case cases[] = {
        {"zh_CN", At(9, 5, 7), "2026/12/3 9:05:07"},
        {"zh_CN", At(0, 0, 0), "2026/12/3"},
        {"zh_CN", At(0, 0, 1), "2026/12/3 0:00:01"},
        {"zh_CN", At(23, 59, 59), "2026/12/3 23:59:59"},
        {"zh_TW", At(15, 4, 5), "2026/12/3 下午 03:04:05"},
        {"en_US", At(13, 5, 7), "12/3/2026 1:05:07 PM"},
        {"en_US", At(0, 30, 0), "12/3/2026 12:30:00 AM"},
        {"en_US", At(12, 0, 0), "12/3/2026 12:00:00 PM"},
        {"en_US", At(0, 0, 0), "12/3/2026"},
        {"en_GB", At(9, 5, 7), "03/12/2026 09:05:07"},
        {"de_DE", At(9, 5, 7), "03.12.2026 09:05:07"},
        {"ja_JP", At(9, 5, 7), "2026/12/03 9:05:07"},
        {"en_AU", At(9, 5, 7), "12/3/2026 9:05:07 AM"},  // a known language, unknown territory
        {"sv_SE", At(9, 5, 7), "2026/12/3 9:05:07"},     // unknown: Chinese (PRC)
        {"C", At(9, 5, 7), "2026/12/3 9:05:07"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.moment, DateTimeFormForLocale(c.locale)), c.text) << c.locale;
    }
}

TEST(UpdateTimeFormatTest, TheTimeLocaleComesFromLcAllThenLcTimeThenLang)
{
    struct Case {
        std::map<std::string, std::string> environment;
        const char* locale;
    };
    // LC_ALL comes before LC_TIME, which comes before LANG, and an empty variable is skipped. The
    // codeset after '.' and the modifier after '@' are dropped, and with nothing set the result is
    // "C".
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, "zh_CN"},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}}, "en_US"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}, {"LANG", "zh_CN"}}, "de_DE"},
        {{{"LC_ALL", ""}, {"LC_TIME", "zh_CN.GB2312"}}, "zh_CN"},  // an empty one does not count
        {{{"LANG", "sr_RS@latin"}}, "sr_RS"},
        {{}, "C"},
    };
    for (const Case& c : cases) {
        // An absent name gives nullopt, which is distinct from a name that is set but empty.
        const EnvironmentLookup lookup = [&c](const std::string& name) -> std::optional<std::string> {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? std::nullopt : std::optional(found->second);
        };
        EXPECT_EQ(TimeLocaleName(lookup), c.locale);
    }
}

// Every NUL is removed wherever it sits, then blanks are trimmed at both ends; inner spaces stay.
TEST(ProgramFolderTest, NulsRemovedAndBlanksTrimmed)
{
    using namespace std::string_literals;
    EXPECT_EQ(CleanProgramFolder("/opt/lexora"), "/opt/lexora");
    EXPECT_EQ(CleanProgramFolder("/opt/lexora\0"s), "/opt/lexora");
    EXPECT_EQ(CleanProgramFolder("  /opt/my lexora  \0"s), "/opt/my lexora");
    // Removing NULs inside the path joins its pieces back together.
    EXPECT_EQ(CleanProgramFolder("/opt/\0lex\0ora"s), "/opt/lexora");
    // A value that is only blanks and NULs cleans to empty, which the flow treats as having no
    // installation.
    EXPECT_EQ(CleanProgramFolder(" \0 "s), "");
    EXPECT_EQ(CleanProgramFolder(""), "");
}

}  // namespace
}  // namespace lexora::testing
