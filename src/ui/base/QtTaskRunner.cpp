#include "base/QtTaskRunner.h"

#include <QMetaObject>

namespace lexora {

QtTaskRunner::QtTaskRunner() : receiver_(new QObject), worker_([this] { WorkLoop(); }) {}

QtTaskRunner::~QtTaskRunner()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        tasks_.clear();
    }
    wake_.notify_all();
    worker_.join();
    // Results already posted die with their receiver and never run.
    delete receiver_;
}

void QtTaskRunner::Run(std::function<std::optional<std::string>()> work, std::function<void(std::string)> done)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
}

void QtTaskRunner::RunEvery(std::chrono::milliseconds period, std::function<std::optional<std::string>()> work,
                            std::function<void(std::string)> done)
{
    {
        std::lock_guard lock(mutex_);
        periodic_.push_back({period, {std::move(work), std::move(done)}, std::chrono::steady_clock::now() + period});
    }
    wake_.notify_one();
}

std::optional<QtTaskRunner::Task> QtTaskRunner::NextTask()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) {
            return std::nullopt;
        }
        if (!tasks_.empty()) {
            Task task = std::move(tasks_.front());
            tasks_.pop_front();
            return task;
        }
        Periodic* next = nullptr;
        for (Periodic& periodic : periodic_) {
            if (next == nullptr || periodic.due < next->due) {
                next = &periodic;
            }
        }
        if (next == nullptr) {
            wake_.wait(lock);
            continue;
        }
        const auto now = std::chrono::steady_clock::now();
        if (next->due > now) {
            wake_.wait_until(lock, next->due);
            continue;
        }
        // Ticks missed while the worker was busy come as one, like a timer's.
        while (next->due <= now) {
            next->due += next->period;
        }
        return next->task;
    }
}

void QtTaskRunner::WorkLoop()
{
    while (std::optional<Task> task = NextTask()) {
        std::optional<std::string> result = task->work();
        if (!result) {
            continue;
        }
        QMetaObject::invokeMethod(
            receiver_, [done = std::move(task->done), result = std::move(*result)] { done(result); },
            Qt::QueuedConnection);
    }
}

}  // namespace lexora
