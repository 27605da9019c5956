#pragma once

#include "base/Clock.h"

namespace lexora {

// The system's local time (GetLocalTime): the clock the user sees, in the time zone
// and daylight saving rules set in Windows.
class WindowsLocalClock final : public Clock {
public:
    LocalTimestamp Now() const override;
};

}  // namespace lexora
