/*
 * Runs the test clock and its timers over one Shared block held through shared_ptr by
 * SimulatedTime and by every timer it creates. Each timer adds itself to Shared::timers when built
 * and removes itself when destroyed. AdvanceTo repeatedly picks the earliest due timer, sets the
 * clock to its due time and fires it, scanning the whole list again after each handler, since a
 * handler may arm, disarm, create or destroy timers.
 */
#include "SimulatedTime.h"

#include <algorithm>
#include <optional>

namespace lexora::testing {

struct SimulatedTime::Shared {
    mutable std::int64_t now = 0;
    std::int64_t advancePerRead = 0;
    // Stamped on each arming; it breaks ties between timers due at the same millisecond, earlier
    // arming first.
    std::uint64_t nextSequence = 0;
    std::vector<class SimulatedTimer*> timers;
};

class SimulatedTimer final : public Timer {
public:
    SimulatedTimer(std::shared_ptr<SimulatedTime::Shared> shared, std::chrono::milliseconds interval, TimerMode mode,
                   std::function<void()> handler)
        : shared_(std::move(shared)), interval_(interval), mode_(mode), handler_(std::move(handler))
    {
        shared_->timers.push_back(this);
    }
    ~SimulatedTimer() override { std::erase(shared_->timers, this); }

    void SetEnabled(bool enabled) override
    {
        // Enabling a timer that is already armed keeps its due time instead of starting a fresh
        // interval.
        if (enabled && !due_) {
            Arm();
        } else if (!enabled) {
            due_.reset();
        }
    }
    bool IsEnabled() const override { return due_.has_value(); }
    void SetInterval(std::chrono::milliseconds interval) override
    {
        interval_ = interval;
        if (due_) {
            Arm();
        }
    }
    std::chrono::milliseconds Interval() const override { return interval_; }

    std::optional<std::int64_t> due() const { return due_; }
    std::uint64_t sequence() const { return sequence_; }

    void Fire()
    {
        // Disarmed or rearmed before the handler runs, so the handler may enable it again.
        if (mode_ == TimerMode::SingleShot) {
            due_.reset();
        } else {
            Arm();
        }
        handler_();  // may destroy this timer: touch nothing after it
    }

private:
    void Arm()
    {
        // A zero or negative interval counts as 1 ms, so a rearmed timer is always due later than
        // now and AdvanceTo moves past it.
        due_ = shared_->now + std::max<std::int64_t>(interval_.count(), 1);
        sequence_ = shared_->nextSequence++;
    }

    std::shared_ptr<SimulatedTime::Shared> shared_;
    std::chrono::milliseconds interval_;
    TimerMode mode_;
    std::function<void()> handler_;
    std::optional<std::int64_t> due_;
    std::uint64_t sequence_ = 0;
};

SimulatedTime::SimulatedTime() : SimulatedTime(FromCivil({2026, 12, 13, 9, 0, 0, 0})) {}

SimulatedTime::SimulatedTime(LocalTimestamp start) : shared_(std::make_shared<Shared>())
{
    shared_->now = start.millis;
}

SimulatedTime::~SimulatedTime() = default;

LocalTimestamp SimulatedTime::Now() const
{
    shared_->now += shared_->advancePerRead;
    return {shared_->now};
}

std::unique_ptr<Timer> SimulatedTime::CreateTimer(std::chrono::milliseconds interval, TimerMode mode,
                                                  std::function<void()> handler)
{
    return std::make_unique<SimulatedTimer>(shared_, interval, mode, std::move(handler));
}

void SimulatedTime::Advance(std::chrono::milliseconds duration)
{
    AdvanceTo({shared_->now + duration.count()});
}

void SimulatedTime::AdvanceTo(LocalTimestamp moment)
{
    for (;;) {
        SimulatedTimer* next = nullptr;
        for (SimulatedTimer* timer : shared_->timers) {
            const auto due = timer->due();
            if (!due || *due > moment.millis) {
                continue;
            }
            if (!next || *due < *next->due() || (*due == *next->due() && timer->sequence() < next->sequence())) {
                next = timer;
            }
        }
        if (!next) {
            break;
        }
        // max keeps the clock from going back when Now() has already moved past a due time.
        shared_->now = std::max(shared_->now, *next->due());
        next->Fire();
    }
    shared_->now = std::max(shared_->now, moment.millis);
}

void SimulatedTime::SetAdvancePerRead(std::chrono::milliseconds step)
{
    shared_->advancePerRead = step.count();
}

}  // namespace lexora::testing
