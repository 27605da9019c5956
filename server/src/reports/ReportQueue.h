#pragma once
// A bounded buffer in front of a report store. Taking a report never waits for the
// store: one writer thread stores what is queued in batches (one statement and one
// transaction each). It starts on the first report that finds it idle; while it stores
// one batch the next gathers, so batches grow with the load and a report waits at most
// for the batch before its own. It keeps a batch the store refused until
// the store takes it (the same batch, by the same name, so a batch whose commit went
// unconfirmed is not stored twice). A full buffer drops new reports and counts them.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "reports/ReportStore.h"

namespace lexora {

struct ReportQueueSettings {
    size_t capacity = 100000;                           // reports waiting, the batch being stored included
    size_t batchSize = 1000;                            // reports per batch at most
    std::chrono::milliseconds interval{100};            // the writer's housekeeping round, and the first retry pause
    std::chrono::milliseconds longestRetryPause{2000};  // pauses after failures double up to this
};

struct ReportCounts {
    uint64_t queued = 0;   // taken since the start
    uint64_t stored = 0;
    uint64_t dropped = 0;  // the buffer was full
    uint64_t waiting = 0;
    bool storeReachable = true;  // the last attempt succeeded (true before the first)
};

class ReportQueue {
public:
    using Log = std::function<void(const std::string&)>;

    ReportQueue(ReportStore& store, ReportQueueSettings settings, Log log);
    // Closes with a short wait (see Close).
    ~ReportQueue();
    ReportQueue(const ReportQueue&) = delete;
    ReportQueue& operator=(const ReportQueue&) = delete;

    // Queues the report; false (and counted as dropped) when the buffer is full or closed.
    bool Submit(UsageReport report);
    // Waits until every report queued before the call is stored; false after `timeout`.
    bool Flush(std::chrono::milliseconds timeout);
    // Takes no more reports, stores what waits, and stops the writer. Gives up after
    // `timeout`; returns the number of reports not stored (0 when all were). A writer
    // still inside the store then is left running: the process must exit.
    uint64_t Close(std::chrono::milliseconds timeout);

    ReportCounts Counts() const;
    const ReportStore& Store() const { return store_; }

private:
    void Write();

    ReportStore& store_;
    const ReportQueueSettings settings_;
    const Log log_;
    const uint64_t origin_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;      // the writer: a full batch, a flush, closing
    std::condition_variable progress_;  // waiters of Flush and Close
    std::deque<UsageReport> queue_;
    size_t inBatch_ = 0;  // taken out of queue_, not yet stored
    ReportCounts counts_;
    bool flushWanted_ = false;
    bool closing_ = false;
    bool stop_ = false;  // Close ran out of time
    bool writerDone_ = false;
    std::thread writer_;
};

}  // namespace lexora
