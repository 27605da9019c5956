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

void QtTaskRunner::Run(std::function<std::string()> work, std::function<void(std::string)> done)
{
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back({std::move(work), std::move(done)});
    }
    wake_.notify_one();
}

void QtTaskRunner::WorkLoop()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (stopping_) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        std::string result = task.work();
        QMetaObject::invokeMethod(
            receiver_, [done = std::move(task.done), result = std::move(result)] { done(result); },
            Qt::QueuedConnection);
    }
}

}  // namespace lexora
