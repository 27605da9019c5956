#include "windows/LocaleDateTimeForm.h"
#include "windows/WideText.h"
#include "windows/WindowsLocalClock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace lexora {
namespace {

// The local time by another road: UTC from the system, turned local with the zone.
LocalTimestamp LocalFromUtc()
{
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    ::GetSystemTime(&utc);
    ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    return FromCivil({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                      local.wMilliseconds});
}

TEST(WindowsLocalClockTest, ShowsTheSystemClockInTheLocalZone)
{
    const WindowsLocalClock clock;
    const LocalTimestamp before = LocalFromUtc();
    const LocalTimestamp now = clock.Now();
    const LocalTimestamp after = LocalFromUtc();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// What the system makes of a date value for a locale: short date, then the long
// time unless it is exactly midnight.
std::string SystemText(const std::wstring& locale, const LocalDateTime& moment)
{
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(moment.year);
    time.wMonth = static_cast<WORD>(moment.month);
    time.wDay = static_cast<WORD>(moment.day);
    time.wHour = static_cast<WORD>(moment.hour);
    time.wMinute = static_cast<WORD>(moment.minute);
    time.wSecond = static_cast<WORD>(moment.second);
    wchar_t date[128];
    wchar_t clock[128];
    const wchar_t* name = locale.empty() ? LOCALE_NAME_USER_DEFAULT : locale.c_str();
    if (::GetDateFormatEx(name, DATE_SHORTDATE, &time, nullptr, date, 128, nullptr) <= 0 ||
        ::GetTimeFormatEx(name, 0, &time, nullptr, clock, 128) <= 0) {
        return "(no form)";
    }
    std::string text = Utf8FromWide(date);
    if (moment.hour != 0 || moment.minute != 0 || moment.second != 0) {
        text += " " + Utf8FromWide(clock);
    }
    return text;
}

TEST(LocaleDateTimeFormTest, FormatsAsTheSystemFormatsADateValue)
{
    const std::vector<LocalDateTime> moments = {
        {2026, 12, 14, 21, 5, 9},  // afternoon, two-digit month
        {2027, 1, 2, 9, 30, 0},    // morning, one-digit month and day
        {2027, 3, 4, 0, 0, 0},     // midnight: the date alone
        {2027, 3, 4, 0, 0, 1},     // just after midnight
        {2027, 7, 8, 12, 0, 0},    // noon
    };
    for (const char* locale : {"", "zh-CN", "zh-TW", "zh-HK", "en-US", "en-GB", "de-DE", "fr-FR", "ja-JP"}) {
        const DateTimeForm form = LocaleDateTimeForm(locale);
        for (const LocalDateTime& moment : moments) {
            SCOPED_TRACE(std::string(locale) + " " + FormatDateTime(moment, form));
            EXPECT_EQ(FormatDateTime(moment, form), SystemText(WideFromUtf8(locale), moment));
        }
    }
}

TEST(LocaleDateTimeFormTest, AnUnknownLocaleTakesTheFormOfChinesePrc)
{
    const DateTimeForm form = LocaleDateTimeForm("xx-Nowhere");
    const DateTimeForm chinese = DateTimeFormForLocale("zh_CN");
    EXPECT_EQ(form.shortDate, chinese.shortDate);
    EXPECT_EQ(form.longTime, chinese.longTime);
}

}  // namespace
}  // namespace lexora
