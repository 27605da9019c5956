#pragma once

#include "base/Timer.h"

namespace lexora {

// Timers of the Qt event loop (QTimer) on the thread that creates them.
class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval, TimerMode mode,
                                       std::function<void()> handler) override;
};

}  // namespace lexora
