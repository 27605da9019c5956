#pragma once
// Local wall-clock time as the program sees it: what the user's clock shows, to the
// millisecond, with no time zone attached (the history file and the idle measurement
// both work in local time).

#include <compare>
#include <cstdint>

namespace lexora {

struct LocalTimestamp {
    std::int64_t millis = 0;  // local wall-clock milliseconds since 1970-01-01 00:00
    friend auto operator<=>(const LocalTimestamp&, const LocalTimestamp&) = default;
};

struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    friend bool operator==(const LocalDateTime&, const LocalDateTime&) = default;
};

LocalDateTime ToCivil(LocalTimestamp timestamp);
LocalTimestamp FromCivil(const LocalDateTime& civil);

// OLE Automation date: days since 1899-12-30 00:00, the time of day as the fraction.
// Before that day the integer part counts backwards while the fraction still adds time.
double ToOleDate(LocalTimestamp timestamp);
LocalTimestamp FromOleDate(double oleDate);

std::int64_t MillisSinceMidnight(LocalTimestamp timestamp);
double SecondsSinceMidnight(LocalTimestamp timestamp);

// Seconds between two moments counted on a clock that only shows whole seconds.
std::int64_t WholeSecondsBetween(LocalTimestamp from, LocalTimestamp to);

}  // namespace lexora
