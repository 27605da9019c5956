#pragma once
// How many reports one process takes: per machine identity, per client address and in
// all. A program sends a handful per run (first run, start, quit, update); a flood from
// one address or under one identity is refused and counted, and the database grows by
// at most the overall rate.
//
// Each limit is a token bucket kept as its "theoretical arrival time" (GCRA): a key
// whose time has passed holds a full bucket and is forgotten, so memory stays bounded.
// Time comes from the caller: tests pass their own.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lexora {

struct ReportLimits {
    uint32_t perMachinePerHour = 12;    // also the burst; an empty identity is not limited by it
    uint32_t perAddressPerHour = 3600;  // many machines may share an address (NAT); also the burst
    uint32_t perSecond = 500;           // the whole process; burst of one second's worth
    size_t trackedKeys = 200000;        // machines and addresses remembered, each
};

class ReportLimiter {
public:
    using Clock = std::chrono::steady_clock;
    enum class Verdict { Allowed, Machine, Address, Overall };

    explicit ReportLimiter(ReportLimits limits);

    // Takes one report from `address` under `identity` when every limit allows it.
    Verdict Admit(std::string_view address, std::string_view identity, Clock::time_point now);

    // The key an address is limited under: IPv6 addresses by their /64 network (one
    // subscriber's), everything else as it is.
    static std::string AddressKey(std::string_view address);

private:
    using Nanoseconds = int64_t;
    struct Table {
        Nanoseconds interval;   // one token's worth of time
        Nanoseconds tolerance;  // the burst, as time
        std::unordered_map<std::string, Nanoseconds> due;
        Nanoseconds lastSwept = 0;
    };
    // The key's theoretical arrival time, or nothing when the bucket is empty or the table
    // is full; the caller stores `*slot = max(*slot, now) + interval` when allowed.
    Nanoseconds* Slot(Table& table, const std::string& key, Nanoseconds now);
    static bool Allows(const Table& table, Nanoseconds due, Nanoseconds now);

    std::mutex mutex_;
    const size_t trackedKeys_;
    Table machines_;
    Table addresses_;
    Nanoseconds overallInterval_;
    Nanoseconds overallTolerance_;
    Nanoseconds overallDue_;
};

}  // namespace lexora
