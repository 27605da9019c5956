#pragma once
// Timers of the user-interface thread. They behave like the timer controls the
// program's windows carry: enabling a disabled timer starts a fresh interval,
// enabling an enabled one changes nothing, and a handler never runs while another
// handler of the same thread runs.

#include <chrono>
#include <functional>
#include <memory>

namespace lexora {

class Timer {
public:
    virtual ~Timer() = default;

    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    // Changing the interval of an enabled timer starts a fresh interval.
    virtual void SetInterval(std::chrono::milliseconds interval) = 0;
    virtual std::chrono::milliseconds Interval() const = 0;
};

enum class TimerMode {
    Periodic,   // fires every interval while enabled
    SingleShot  // disables itself just before its handler runs
};

class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    // The timer starts disabled. The handler may enable, disable or destroy timers.
    virtual std::unique_ptr<Timer> CreateTimer(std::chrono::milliseconds interval, TimerMode mode,
                                               std::function<void()> handler) = 0;
};

}  // namespace lexora
