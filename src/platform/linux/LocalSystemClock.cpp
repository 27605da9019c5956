/*
 * Gives local wall time in milliseconds: UTC milliseconds plus the zone offset. The offset is
 * cached under the mutex for the current UTC minute and looked up again only when the time leaves
 * that minute.
 */
#include "linux/LocalSystemClock.h"

#include <chrono>
#include <ctime>

namespace lexora {

LocalTimestamp LocalSystemClock::Now() const
{
    using namespace std::chrono;
    const std::int64_t utcMillis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const std::lock_guard lock(mutex_);
    if (utcMillis < offsetValidFrom_ || utcMillis >= offsetValidUntil_) {
        // Zone changes (daylight saving) fall on whole minutes.
        const std::int64_t minuteStart = utcMillis - ((utcMillis % 60'000) + 60'000) % 60'000;
        const std::time_t seconds = static_cast<std::time_t>(minuteStart / 1000);
        std::tm local{};
        ::localtime_r(&seconds, &local);
        offsetMillis_ = static_cast<std::int64_t>(local.tm_gmtoff) * 1000;
        offsetValidFrom_ = minuteStart;
        offsetValidUntil_ = minuteStart + 60'000;
    }
    return {utcMillis + offsetMillis_};
}

}  // namespace lexora
