/*
 * Checks that LocalSystemClock reports UTC shifted by the zone's offset, for zones east of, at and
 * west of UTC: its reading must fall between two UTC readings taken around it, each shifted the
 * same way.
 */
#include "linux/LocalSystemClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace lexora {
namespace {

std::int64_t UtcMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Sets TZ and calls tzset so the C library rereads it; the destructor puts back the old value or
// unsets it.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            saved_ = old;
        }
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ZoneGuard()
    {
        if (saved_) {
            ::setenv("TZ", saved_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    std::optional<std::string> saved_;
};

struct ZoneCase {
    const char* zone;  // POSIX form: needs no zone database
    std::int64_t offsetMillis;
};

TEST(LocalSystemClockTest, ShowsTheSystemClockInTheLocalZone)
{
    for (const ZoneCase& c : {ZoneCase{"CST-8", 8 * 3'600'000LL}, ZoneCase{"UTC0", 0},
                              ZoneCase{"NST+3:30", -(3 * 3'600'000LL + 1'800'000)}}) {
        SCOPED_TRACE(c.zone);
        const ZoneGuard zone(c.zone);
        const LocalSystemClock clock;  // a fresh clock looks the zone up again
        const std::int64_t before = UtcMillis();
        const LocalTimestamp now = clock.Now();
        const std::int64_t after = UtcMillis();
        EXPECT_GE(now.millis, before + c.offsetMillis);
        EXPECT_LE(now.millis, after + c.offsetMillis);
    }
}

}  // namespace
}  // namespace lexora
