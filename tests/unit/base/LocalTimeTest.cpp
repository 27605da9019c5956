/*
 * Checks conversion between civil times, timestamps and OLE dates on known dates, whole-second
 * tick counting between two moments, and seconds since midnight with milliseconds kept.
 */
#include "base/LocalTime.h"

#include <gtest/gtest.h>

namespace lexora {
namespace {

struct OleCase {
    LocalDateTime civil;
    double ole;
};

// Lets gtest print a failing case as a readable date and its OLE value.
void PrintTo(const OleCase& c, std::ostream* out)
{
    *out << c.civil.year << '-' << c.civil.month << '-' << c.civil.day << ' ' << c.civil.hour << ':' << c.civil.minute
         << " = " << c.ole;
}

class OleDateTest : public ::testing::TestWithParam<OleCase> {};

TEST_P(OleDateTest, ConvertsBothWays)
{
    const OleCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ToOleDate(FromCivil(c.civil)), c.ole);
    EXPECT_EQ(ToCivil(FromOleDate(c.ole)), c.civil);
}

INSTANTIATE_TEST_SUITE_P(
    KnownDates, OleDateTest,
    ::testing::Values(OleCase{{1899, 12, 30, 0, 0, 0, 0}, 0.0},            // the epoch
                      OleCase{{1900, 1, 1, 0, 0, 0, 0}, 2.0},
                      OleCase{{1970, 1, 1, 0, 0, 0, 0}, 25569.0},
                      OleCase{{2026, 12, 13, 18, 0, 0, 0}, 46369.75},      // time as the fraction
                      // before the epoch the fraction still adds time
                      OleCase{{1899, 12, 29, 6, 0, 0, 0}, -1.25}));

TEST(LocalTimeTest, WholeSecondsCountTicksOfASecondClock)
{
    const LocalTimestamp start = FromCivil({2026, 12, 13, 9, 0, 0, 900});
    // Counts second boundaries crossed, not elapsed seconds: 100 ms from .900 crosses 09:00:01,
    // giving 1; 59,099 ms ends at 09:00:59.999, giving 59.
    EXPECT_EQ(WholeSecondsBetween(start, {start.millis + 100}), 1);   // 09:00:00.9 -> 09:00:01.0
    EXPECT_EQ(WholeSecondsBetween(start, {start.millis + 59'099}), 59);
    EXPECT_EQ(WholeSecondsBetween(start, {start.millis + 59'100}), 60);
}

TEST(LocalTimeTest, SecondsSinceMidnightKeepsMilliseconds)
{
    // 01:02:03.5 is 3600 + 120 + 3 + 0.5 = 3723.5 seconds.
    EXPECT_DOUBLE_EQ(SecondsSinceMidnight(FromCivil({2026, 12, 13, 1, 2, 3, 500})), 3723.5);
}

}  // namespace
}  // namespace lexora
