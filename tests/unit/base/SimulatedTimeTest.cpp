/*
 * Tests SimulatedTime: periodic timers fire at each due time inside one advance, re-enabling keeps
 * the due time, single-shot timers disarm before their handler, equal due times fire in arming
 * order, a handler may destroy its own timer, and the clock can move on with each read.
 */
#include "SimulatedTime.h"

#include <gtest/gtest.h>

#include <string>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

TEST(SimulatedTimeTest, PeriodicTimerFiresEachIntervalAtItsDueTime)
{
    SimulatedTime time;
    const LocalTimestamp start = time.Now();
    std::vector<std::int64_t> firedAt;
    auto timer = time.CreateTimer(3000ms, TimerMode::Periodic,
                                  [&] { firedAt.push_back(time.Now().millis - start.millis); });
    EXPECT_FALSE(timer->IsEnabled());
    timer->SetEnabled(true);
    time.Advance(10s);
    // 3000, 6000 and 9000 fall within 10 s; the next, 12000, does not, and the clock ends at
    // 10000.
    EXPECT_EQ(firedAt, (std::vector<std::int64_t>{3000, 6000, 9000}));
    EXPECT_EQ(time.Now().millis - start.millis, 10'000);
}

TEST(SimulatedTimeTest, EnablingAnEnabledTimerKeepsItsInterval)
{
    SimulatedTime time;
    int fired = 0;
    auto timer = time.CreateTimer(5000ms, TimerMode::Periodic, [&] { ++fired; });
    timer->SetEnabled(true);
    time.Advance(4000ms);
    // Already armed: it stays due at 5000, so one more second fires it.
    timer->SetEnabled(true);
    time.Advance(1000ms);
    EXPECT_EQ(fired, 1);
    timer->SetEnabled(false);
    time.Advance(1000ms);
    // Armed at 6000 for 5000 ms it is due at 11000, so 4999 ms fires nothing and one more
    // millisecond fires it.
    timer->SetEnabled(true);  // a fresh interval from here
    time.Advance(4999ms);
    EXPECT_EQ(fired, 1);
    time.Advance(1ms);
    EXPECT_EQ(fired, 2);
}

TEST(SimulatedTimeTest, SingleShotDisablesItselfAndCanBeRearmedFromItsHandler)
{
    SimulatedTime time;
    std::unique_ptr<Timer> timer;
    int fired = 0;
    timer = time.CreateTimer(6000ms, TimerMode::SingleShot, [&] {
        EXPECT_FALSE(timer->IsEnabled());
        if (++fired < 3) {
            timer->SetEnabled(true);
        }
    });
    timer->SetEnabled(true);
    // Fires at 6000, 12000 and 18000; the third handler does not rearm it.
    time.Advance(60s);
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(timer->IsEnabled());
}

TEST(SimulatedTimeTest, TimersDueTogetherFireInTheOrderTheyWereArmed)
{
    SimulatedTime time;
    std::string order;
    auto a = time.CreateTimer(2000ms, TimerMode::SingleShot, [&] { order += 'a'; });
    auto b = time.CreateTimer(1000ms, TimerMode::SingleShot, [&] { order += 'b'; });
    time.Advance(1000ms);
    a->SetEnabled(true);   // due at 3000
    time.Advance(1000ms);
    b->SetEnabled(true);   // due at 3000 too, armed later
    time.Advance(5s);
    EXPECT_EQ(order, "ab");
}

TEST(SimulatedTimeTest, HandlerMayDestroyItsOwnTimer)
{
    SimulatedTime time;
    std::unique_ptr<Timer> timer;
    timer = time.CreateTimer(1000ms, TimerMode::Periodic, [&] { timer.reset(); });
    timer->SetEnabled(true);
    time.Advance(5s);
    EXPECT_EQ(timer, nullptr);
}

TEST(SimulatedTimeTest, ClockCanMoveOnWithEveryRead)
{
    SimulatedTime time;
    const LocalTimestamp first = time.Now();
    time.SetAdvancePerRead(250ms);
    EXPECT_EQ(time.Now().millis - first.millis, 250);
    EXPECT_EQ(time.Now().millis - first.millis, 500);
}

}  // namespace
}  // namespace lexora::testing
