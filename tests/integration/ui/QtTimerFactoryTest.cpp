// The port's timer rules hold for real Qt timers on a running event loop.

#include "time/QtTimerFactory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace lexora {
namespace {

using namespace std::chrono_literals;

class QtTimerFactoryTest : public ::testing::Test {
protected:
    // Runs the event loop until `done` holds; the deadline only keeps a broken
    // timer from hanging the test.
    template <typename Done>
    void RunUntil(Done done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (done()) {
                loop.quit();
            }
        });
        poll.start(1);
        QTimer::singleShot(30'000, &loop, [&] { loop.quit(); });
        loop.exec();
        ASSERT_TRUE(done()) << "the timers did not fire";
    }

    int argc_ = 1;
    char name_[16] = "qt_timer_tests";
    char* argv_[1] = {name_};
    QCoreApplication application_{argc_, argv_};
    QtTimerFactory factory_;
};

TEST_F(QtTimerFactoryTest, PeriodicTimerFiresUntilDisabledAndStartsDisabled)
{
    int fired = 0;
    std::unique_ptr<Timer> timer = factory_.CreateTimer(5ms, TimerMode::Periodic, [&] { ++fired; });
    EXPECT_FALSE(timer->IsEnabled());
    EXPECT_EQ(timer->Interval(), 5ms);
    timer->SetEnabled(true);
    RunUntil([&] { return fired >= 3; });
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
        enabledInHandler = enabledInHandler && timer->IsEnabled();
        if (++fired < 3) {
            timer->SetEnabled(true);
        }
    });
    timer->SetEnabled(true);
    RunUntil([&] { return fired >= 3 && !timer->IsEnabled(); });
    EXPECT_FALSE(enabledInHandler);
    EXPECT_EQ(fired, 3);
}

TEST_F(QtTimerFactoryTest, HandlerMayDestroyItsOwnTimer)
{
    std::unique_ptr<Timer> timer;
    int fired = 0;
    timer = factory_.CreateTimer(1ms, TimerMode::Periodic, [&] {
        ++fired;
        timer.reset();
    });
    timer->SetEnabled(true);
    RunUntil([&] { return timer == nullptr; });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(fired, 1);
}

}  // namespace
}  // namespace lexora
