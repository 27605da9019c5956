// Work runs on the runner's worker; results come back through the event loop of
// the thread that made the runner, in order, and only when there is one.

#include "base/QtTaskRunner.h"

#include "EventLoopTest.h"

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace lexora {
namespace {

using QtTaskRunnerTest = testing::EventLoopTest;

TEST_F(QtTaskRunnerTest, ResultsArriveInOrderOnTheCallingThreadAndEmptyWorkReportsNothing)
{
    QtTaskRunner runner;
    const std::thread::id uiThread = std::this_thread::get_id();
    std::vector<std::string> results;
    std::vector<bool> workedAway;
    bool allOnUiThread = true;
    // The worker returns the given result; the reply callback runs only for results that hold a
    // value.
    const auto task = [&](std::optional<std::string> result) {
        runner.Run(
            [&workedAway, uiThread, result] {
                workedAway.push_back(std::this_thread::get_id() != uiThread);
                return result;
            },
            [&](std::string text) {
                allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread;
                results.push_back(std::move(text));
            });
    };
    task("first");
    task(std::nullopt);
    task("");  // an empty result is still a result
    task(std::nullopt);
    task("last");

    // Results arrive in order, so once "last" is in, every earlier one has arrived too.
    RunUntil([&] { return !results.empty() && results.back() == "last"; });
    EXPECT_EQ(results, (std::vector<std::string>{"first", "", "last"}));
    EXPECT_TRUE(allOnUiThread);
    // The work ran for all five tasks, including those that returned nothing, and each time off
    // the UI thread.
    EXPECT_EQ(workedAway, (std::vector<bool>{true, true, true, true, true}));
}

TEST_F(QtTaskRunnerTest, ResultsPostedBeforeTheRunnerIsDestroyedNeverArrive)
{
    auto runner = std::make_unique<QtTaskRunner>();
    std::atomic<bool> worked = false;
    bool arrived = false;
    runner->Run(
        [&]() -> std::optional<std::string> {
            worked = true;
            return "late";
        },
        [&](const std::string&) { arrived = true; });
    // Spins until the work has begun returning, so the runner is destroyed with its result posted
    // or about to be posted.
    while (!worked) {
        std::this_thread::yield();
    }
    runner.reset();
    // Delivers anything still pending; the reply callback must not run.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(arrived);
}

TEST_F(QtTaskRunnerTest, PeriodicWorkNeverOverlapsAndReportsOnlyWhatItReturns)
{
    using Clock = std::chrono::steady_clock;
    auto runner = std::make_unique<QtTaskRunner>();
    std::vector<std::pair<Clock::time_point, Clock::time_point>> runs;  // the worker's record
    std::vector<std::string> results;
    runner->RunEvery(
        std::chrono::milliseconds(5),
        [&]() -> std::optional<std::string> {
            const Clock::time_point start = Clock::now();
            // runs.size() counts completed runs, so the runs are numbered 0, 1, 2 and so on.
            const int number = static_cast<int>(runs.size());
            if (number == 1) {
                // Run 1 takes 40 ms against 5 ms ticks; the next run must still start only after
                // it ends.
                std::this_thread::sleep_for(std::chrono::milliseconds(40));  // overruns several ticks
            }
            runs.emplace_back(start, Clock::now());
            // Even-numbered runs report nothing, so the first three results come from runs 1, 3
            // and 5.
            if (number % 2 == 0) {
                return std::nullopt;
            }
            return std::to_string(number);
        },
        [&](std::string text) { results.push_back(std::move(text)); });
    // A one-off task still gets its turn between the periodic runs.
    bool oneOff = false;
    // A one-off task queued on the same runner.
    runner->Run([]() -> std::optional<std::string> { return "once"; }, [&](const std::string&) { oneOff = true; });

    RunUntil([&] { return results.size() >= 3 && oneOff; });
    runner.reset();  // the worker has stopped: its record can be read
    EXPECT_EQ((std::vector<std::string>(results.begin(), results.begin() + 3)),
              (std::vector<std::string>{"1", "3", "5"}));
    // Each run starts no earlier than the previous one ended.
    for (std::size_t i = 1; i < runs.size(); ++i) {
        EXPECT_LE(runs[i - 1].second, runs[i].first) << "run " << i << " began before run " << i - 1 << " ended";
    }
}

}  // namespace
}  // namespace lexora
