// The port's timer rules hold for real Qt timers on a running event loop.

#include "time/QtTimerFactory.h"

#include "EventLoopTest.h"

#include <QCoreApplication>

#include <memory>

namespace lexora {
namespace {

using namespace std::chrono_literals;

// Each test gets its own factory, and every timer it makes is destroyed inside the test body,
// before the factory goes.
class QtTimerFactoryTest : public testing::EventLoopTest {
protected:
    QtTimerFactory factory_;
};

TEST_F(QtTimerFactoryTest, PeriodicTimerFiresUntilDisabledAndStartsDisabled)
{
    int fired = 0;
    std::unique_ptr<Timer> timer = factory_.CreateTimer(5ms, TimerMode::Periodic, [&] { ++fired; });
    // A new timer starts disabled, so nothing fires until SetEnabled(true).
    EXPECT_FALSE(timer->IsEnabled());
    EXPECT_EQ(timer->Interval(), 5ms);
    timer->SetEnabled(true);
    RunUntil([&] { return fired >= 3; });
    // A periodic timer stays enabled after each firing; only SetEnabled(false) stops it.
    EXPECT_TRUE(timer->IsEnabled());
    timer->SetEnabled(false);
    EXPECT_FALSE(timer->IsEnabled());
}

TEST_F(QtTimerFactoryTest, SingleShotIsDisabledInItsHandlerAndCanRearmItself)
{
    std::unique_ptr<Timer> timer;
    int fired = 0;
    bool enabledInHandler = true;
    timer = factory_.CreateTimer(2ms, TimerMode::SingleShot, [&] {
        // The handler reads `timer` itself, which is safe only because it first runs after
        // SetEnabled(true), when the assignment has finished.
        enabledInHandler = enabledInHandler && timer->IsEnabled();
        if (++fired < 3) {
            timer->SetEnabled(true);
        }
    });
    timer->SetEnabled(true);
    RunUntil([&] { return fired >= 3 && !timer->IsEnabled(); });
    // The flag is folded with &&, so a single call that sees the timer disabled makes it false.
    EXPECT_FALSE(enabledInHandler);
    EXPECT_EQ(fired, 3);
}

TEST_F(QtTimerFactoryTest, HandlerMayDestroyItsOwnTimer)
{
    std::unique_ptr<Timer> timer;
    int fired = 0;
    timer = factory_.CreateTimer(1ms, TimerMode::Periodic, [&] {
        ++fired;
        // Resetting destroys the timer from inside its own callback, and no further call may
        // follow.
        timer.reset();
    });
    timer->SetEnabled(true);
    RunUntil([&] { return timer == nullptr; });
    // Flushes deferred deletions before counting, so any object queued for deletion is really gone
    // and could not fire again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace lexora
