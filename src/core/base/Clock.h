#pragma once

#include "base/LocalTime.h"

namespace lexora {

// The user's local wall clock.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTimestamp Now() const = 0;
};

}  // namespace lexora
