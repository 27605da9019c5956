/*
 * Converts local millisecond timestamps to calendar fields, OLE Automation dates and times of day.
 * Every function first splits the count into whole days since 1970-01-01 and the milliseconds into
 * that day, using FloorDiv so that a moment before 1970 falls on the earlier day with a
 * non-negative time of day.
 */
#include "base/LocalTime.h"

#include <chrono>
#include <cmath>

namespace lexora {
namespace {

using namespace std::chrono;

constexpr std::int64_t kMillisPerDay = 86'400'000;
// 1899-12-30, the OLE epoch, as days before 1970-01-01.
constexpr std::int64_t kOleEpochDays = 25'569;

// C++ division rounds toward zero; this one rounds down. FloorDiv(-1, 86'400'000) is -1, not 0, so
// a timestamp of -1 ms reads as 1969-12-31 23:59:59.999.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

LocalDateTime ToCivil(LocalTimestamp timestamp)
{
    const std::int64_t days = FloorDiv(timestamp.millis, kMillisPerDay);
    std::int64_t rest = timestamp.millis - days * kMillisPerDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    LocalDateTime civil;
    civil.year = static_cast<int>(date.year());
    civil.month = static_cast<int>(static_cast<unsigned>(date.month()));
    civil.day = static_cast<int>(static_cast<unsigned>(date.day()));
    civil.hour = static_cast<int>(rest / 3'600'000);
    rest %= 3'600'000;
    civil.minute = static_cast<int>(rest / 60'000);
    rest %= 60'000;
    civil.second = static_cast<int>(rest / 1000);
    civil.millisecond = static_cast<int>(rest % 1000);
    return civil;
}

LocalTimestamp FromCivil(const LocalDateTime& civil)
{
    const sys_days date{year{civil.year} / month{static_cast<unsigned>(civil.month)} /
                        day{static_cast<unsigned>(civil.day)}};
    const std::int64_t days = date.time_since_epoch().count();
    return {days * kMillisPerDay + civil.hour * 3'600'000LL + civil.minute * 60'000LL + civil.second * 1000LL +
            civil.millisecond};
}

double ToOleDate(LocalTimestamp timestamp)
{
    const std::int64_t days = FloorDiv(timestamp.millis, kMillisPerDay);
    const double fraction = static_cast<double>(timestamp.millis - days * kMillisPerDay) / kMillisPerDay;
    const std::int64_t oleDays = days + kOleEpochDays;
    // Example: 1899-12-29 06:00 has days -25'570 and fraction 0.25, so oleDays is -1 and the
    // result is -1.25, with the fraction counted away from zero.
    if (oleDays >= 0) {
        return static_cast<double>(oleDays) + fraction;
    }
    return static_cast<double>(oleDays) - fraction;
}

LocalTimestamp FromOleDate(double oleDate)
{
    // The fraction's magnitude always adds time of day, so -1.25 gives day -1 at 6:00. llround
    // takes the nearest millisecond where truncating could drop one from a product stored slightly
    // low.
    const double wholeDays = std::trunc(oleDate);
    const double fraction = std::fabs(oleDate - wholeDays);
    const auto millisOfDay = static_cast<std::int64_t>(std::llround(fraction * kMillisPerDay));
    const auto days = static_cast<std::int64_t>(wholeDays) - kOleEpochDays;
    return {days * kMillisPerDay + millisOfDay};
}

std::int64_t MillisSinceMidnight(LocalTimestamp timestamp)
{
    return timestamp.millis - FloorDiv(timestamp.millis, kMillisPerDay) * kMillisPerDay;
}

double SecondsSinceMidnight(LocalTimestamp timestamp)
{
    return static_cast<double>(MillisSinceMidnight(timestamp)) / 1000.0;
}

std::int64_t WholeSecondsBetween(LocalTimestamp from, LocalTimestamp to)
{
    // Each moment is floored to its whole second first: 0.999 s to 1.001 s gives 1, and 1.001 s to
    // 1.999 s gives 0.
    return FloorDiv(to.millis, 1000) - FloorDiv(from.millis, 1000);
}

}  // namespace lexora
