#pragma once

#include "base/TaskRunner.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace lexora {

// One worker thread; results come back through the Qt event loop of the thread
// that created the runner. Destroying the runner waits for the task under way
// (a fetch gives up after its time-out) and drops the ones not yet started.
class QtTaskRunner final : public TaskRunner {
public:
    QtTaskRunner();
    ~QtTaskRunner() override;
    QtTaskRunner(const QtTaskRunner&) = delete;
    QtTaskRunner& operator=(const QtTaskRunner&) = delete;

    void Run(std::function<std::optional<std::string>()> work, std::function<void(std::string)> done) override;
    void RunEvery(std::chrono::milliseconds period, std::function<std::optional<std::string>()> work,
                  std::function<void(std::string)> done) override;

private:
    struct Task {
        std::function<std::optional<std::string>()> work;
        std::function<void(std::string)> done;
    };
    struct Periodic {
        std::chrono::milliseconds period;
        Task task;
        std::chrono::steady_clock::time_point due;
    };
    void WorkLoop();
    // The next task to run; waits for one. Empty when the runner stops.
    std::optional<Task> NextTask();

    QObject* receiver_;  // lives on the creating thread; results are posted to it
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> tasks_;
    std::vector<Periodic> periodic_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace lexora
