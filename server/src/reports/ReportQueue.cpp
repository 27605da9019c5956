/*
 * Sits between producers and a slow store, with all shared state guarded by mutex_. Submit appends
 * under the lock and wakes the single writer thread started by the constructor. The writer moves
 * up to batchSize reports into a numbered batch and stores it with the lock released. On failure
 * it keeps that same batch and retries after pauses that double. Flush and Close wait on
 * progress_, which the writer signals after each stored batch and whenever it finds the queue
 * empty. Close first sets closing_ and lets the writer drain; after the timeout it sets stop_.
 */
#include "reports/ReportQueue.h"

#include <algorithm>

namespace lexora {

ReportQueue::ReportQueue(ReportStore& store, ReportQueueSettings settings, Log log)
    : store_(store), settings_(settings), log_(std::move(log)), origin_(RandomBatchOrigin())
{
    // The thread starts in the body, after every member Write reads has been initialized.
    writer_ = std::thread([this] { Write(); });
}

ReportQueue::~ReportQueue()
{
    // Close joins or detaches the writer, so after an explicit Close it is no longer joinable and
    // this does not close twice.
    if (writer_.joinable()) {
        Close(std::chrono::seconds(2));
    }
}

bool ReportQueue::Submit(UsageReport report)
{
    const std::lock_guard lock(mutex_);
    // The batch being stored counts toward capacity. With capacity 100000, 1000 reports in a batch
    // and 99000 queued, a new report is dropped.
    if (closing_ || queue_.size() + inBatch_ >= settings_.capacity) {
        ++counts_.dropped;
        return false;
    }
    queue_.push_back(std::move(report));
    ++counts_.queued;
    wake_.notify_one();
    return true;
}

bool ReportQueue::Flush(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    // Only reports queued before this call are waited for. If the writer stops first, the result
    // is true only when the target was still reached.
    const uint64_t target = counts_.queued;
    flushWanted_ = true;
    wake_.notify_one();
    return progress_.wait_for(lock, timeout, [&] { return counts_.stored >= target || writerDone_; }) &&
           counts_.stored >= target;
}

uint64_t ReportQueue::Close(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    closing_ = true;
    wake_.notify_one();
    // On timeout, stop_ ends the writer's loop once its current store call or pause returns; the
    // second wait gives it 200 ms to do so.
    if (!progress_.wait_for(lock, timeout, [&] { return writerDone_; })) {
        stop_ = true;  // a failing store is not tried again
        wake_.notify_one();
        progress_.wait_for(lock, std::chrono::milliseconds(200), [&] { return writerDone_; });
    }
    // Counts both the waiting reports and the batch in flight.
    const uint64_t notStored = queue_.size() + inBatch_;
    const bool done = writerDone_;
    lock.unlock();
    if (done) {
        writer_.join();
    } else {
        // Joining here would block on a store call that does not return.
        writer_.detach();  // still inside the store, which does not answer
    }
    return notStored;
}

ReportCounts ReportQueue::Counts() const
{
    const std::lock_guard lock(mutex_);
    ReportCounts counts = counts_;
    counts.waiting = queue_.size() + inBatch_;
    return counts;
}

void ReportQueue::Write()
{
    using Clock = std::chrono::steady_clock;
    // The origin stays fixed and each new batch gets the next number, starting at 1. A failed
    // batch keeps its number across retries, so the store can recognise it if it was already
    // stored.
    ReportBatch batch{origin_, 0, {}};
    uint64_t nextNumber = 1;
    std::chrono::milliseconds pause = settings_.interval;
    uint64_t droppedLogged = 0;
    Clock::time_point lastDropLog{};
    std::unique_lock lock(mutex_);
    while (!stop_) {
        if (batch.reports.empty()) {
            // Idle, the writer starts at the first report; busy, what came in meanwhile is
            // the next batch.
            wake_.wait_for(lock, settings_.interval, [&] { return closing_ || flushWanted_ || !queue_.empty(); });
            // An empty queue means any flush is satisfied, and closing with nothing left ends the
            // writer. A non-empty queue keeps being stored while closing.
            if (queue_.empty()) {
                flushWanted_ = false;
                progress_.notify_all();
                if (closing_) break;
                continue;
            }
            const size_t count = std::min(settings_.batchSize, queue_.size());
            batch.number = nextNumber++;
            batch.reports.assign(std::make_move_iterator(queue_.begin()),
                                 std::make_move_iterator(queue_.begin() + static_cast<std::ptrdiff_t>(count)));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(count));
            inBatch_ = count;
        }
        // The lock is released during the store call, so Submit, Counts and Flush never wait on
        // the database.
        lock.unlock();
        std::string error;
        const bool stored = store_.Store(batch, error);
        lock.lock();
        if (stored) {
            counts_.stored += batch.reports.size();
            batch.reports.clear();
            inBatch_ = 0;
            if (!counts_.storeReachable) {
                log_("the report store answers again; " + std::to_string(queue_.size()) + " reports wait");
            }
            counts_.storeReachable = true;
            pause = settings_.interval;
            progress_.notify_all();
        } else {
            if (counts_.storeReachable) {
                log_("cannot store reports in " + store_.Description() + " (" + error +
                     "); they wait in the buffer");
            }
            counts_.storeReachable = false;
            // A stop_ cuts the pause short. Pauses go 100, 200, 400, 800, 1600 ms, then stay at
            // 2000 ms with the default settings.
            wake_.wait_for(lock, pause, [&] { return stop_; });
            pause = std::min(pause * 2, settings_.longestRetryPause);
        }
        // Drops are logged at most every ten seconds, as the number since the last log. The check
        // runs only after a store attempt.
        if (counts_.dropped > droppedLogged && Clock::now() - lastDropLog >= std::chrono::seconds(10)) {
            log_(std::to_string(counts_.dropped - droppedLogged) + " reports dropped (the buffer of " +
                 std::to_string(settings_.capacity) + " was full), " + std::to_string(counts_.dropped) +
                 " since the start");
            droppedLogged = counts_.dropped;
            lastDropLog = Clock::now();
        }
    }
    // The lock is still held on both exits from the loop, so waiters see writerDone_ consistently.
    writerDone_ = true;
    progress_.notify_all();
}

}  // namespace lexora
