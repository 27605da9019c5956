#pragma once
// A clock and timers that move only when a test says so. Advancing fires every
// timer that falls due on the way, in order of its due time, with the clock set to
// that moment; nothing sleeps.

#include "base/Clock.h"
#include "base/Timer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lexora::testing {

class SimulatedTime final : public Clock, public TimerFactory {
public:
    SimulatedTime();  // 13 December 2026, 9:00
    explicit SimulatedTime(LocalTimestamp start);
    ~SimulatedTime() override;

    LocalTimestamp Now() const override;
    std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval, TimerMode mode,
                                       std::function<void()> handler) override;

    void Advance(std::chrono::milliseconds duration);
    void AdvanceTo(LocalTimestamp moment);
    // Every later Now() call first moves the clock on by `step` (for code that
    // watches the clock while it works, such as a time limit).
    void SetAdvancePerRead(std::chrono::milliseconds step);

private:
    friend class SimulatedTimer;
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace lexora::testing
