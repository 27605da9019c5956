#pragma once

#include "updater/UpdaterPorts.h"

#include <QObject>
#include <QPointer>

#include <mutex>
#include <thread>
#include <vector>

namespace lexora {

// A worker thread per job (the updater runs a handful, one after the other);
// completions and posts are queued to the thread that made this object, in order.
// The destructor waits for running jobs; what they post afterwards is dropped.
class QtBackgroundWork final : public BackgroundWork {
public:
    QtBackgroundWork();
    ~QtBackgroundWork() override;

    void Run(std::function<void()> work, std::function<void()> done) override;
    void PostToUi(std::function<void()> task) override;

private:
    QObject* receiver_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace lexora
