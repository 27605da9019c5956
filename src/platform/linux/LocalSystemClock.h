#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <mutex>

namespace lexora {

// The system clock shown in the local time zone (TZ, /etc/localtime). Cheap enough to
// read once per decoded character: the zone's offset is looked up at most once a minute.
class LocalSystemClock final : public Clock {
public:
    LocalTimestamp Now() const override;

private:
    mutable std::mutex mutex_;
    mutable std::int64_t offsetMillis_ = 0;
    mutable std::int64_t offsetValidFrom_ = 1;  // an empty range: look up on first use
    mutable std::int64_t offsetValidUntil_ = 0;
};

}  // namespace lexora
