#include "base/QtBackgroundWork.h"

#include <QMetaObject>

namespace lexora {

QtBackgroundWork::QtBackgroundWork() : receiver_(new QObject) {}

QtBackgroundWork::~QtBackgroundWork()
{
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    // Queued calls to a deleted receiver are discarded by Qt.
    delete receiver_;
}

void QtBackgroundWork::PostToUi(std::function<void()> task)
{
    QMetaObject::invokeMethod(receiver_, std::move(task), Qt::QueuedConnection);
}

void QtBackgroundWork::Run(std::function<void()> work, std::function<void()> done)
{
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, work = std::move(work), done = std::move(done)]() mutable {
        work();
        PostToUi(std::move(done));
    });
}

}  // namespace lexora
