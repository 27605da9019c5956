/*
 * Limits reports with GCRA over three buckets: per address key, per identity and overall. Each
 * bucket is a due time in nanoseconds. Admit holds one mutex while it checks the overall bucket,
 * then the address, then the machine. Only when all three allow does it advance each due time by
 * one interval, so a refused report takes no token from any bucket. Slot finds or creates a key's
 * due time in a bounded table, sweeping expired keys when the table is full.
 */
#include "reports/ReportLimiter.h"

#include <arpa/inet.h>

#include <algorithm>

namespace lexora {
namespace {

constexpr int64_t kHour = 3600LL * 1000 * 1000 * 1000;
constexpr int64_t kSecond = 1000LL * 1000 * 1000;
// A due time this far in the past reads as a full bucket, and subtracting a tolerance from it
// cannot overflow.
constexpr int64_t kLongAgo = INT64_MIN / 4;  // a full bucket, with room to subtract from

// A count of zero is treated as one, to avoid dividing by zero. For example, 12 per hour gives
// 3600 s / 12 = 300 s per token.
int64_t Interval(int64_t period, uint32_t count) { return period / std::max<uint32_t>(count, 1); }

}  // namespace

// Tolerance is interval × (count − 1), which lets a burst of count reports through at once. Trace
// at 12 per hour: after k admissions at the same instant the due time is now + k·300 s, and Allows
// needs k·300 s − 3300 s ≤ 0, so k ≤ 11 passes and the 12th report is the last one taken.
ReportLimiter::ReportLimiter(ReportLimits limits)
    : trackedKeys_(limits.trackedKeys),
      machines_{Interval(kHour, limits.perMachinePerHour),
                Interval(kHour, limits.perMachinePerHour) * (std::max<uint32_t>(limits.perMachinePerHour, 1) - 1),
                {}},
      addresses_{Interval(kHour, limits.perAddressPerHour),
                 Interval(kHour, limits.perAddressPerHour) * (std::max<uint32_t>(limits.perAddressPerHour, 1) - 1),
                 {}},
      overallInterval_(Interval(kSecond, limits.perSecond)),
      overallTolerance_(overallInterval_ * (std::max<uint32_t>(limits.perSecond, 1) - 1)),
      overallDue_(kLongAgo)
{
    // Starting both sweep times long ago lets the first full table sweep at once.
    machines_.lastSwept = addresses_.lastSwept = kLongAgo;
}

// An IPv6 address that is not IPv4-mapped has its low 64 bits zeroed, so "2001:db8::5" becomes
// "2001:db8::/64". IPv4 addresses, mapped addresses and unparsable text come back unchanged.
std::string ReportLimiter::AddressKey(std::string_view address)
{
    in6_addr ip6{};
    const std::string text(address);
    if (inet_pton(AF_INET6, text.c_str(), &ip6) == 1 && !IN6_IS_ADDR_V4MAPPED(&ip6)) {
        ip6.s6_addr32[2] = ip6.s6_addr32[3] = 0;
        char prefix[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, &ip6, prefix, sizeof prefix);
        return std::string(prefix) + "/64";
    }
    return text;
}

bool ReportLimiter::Allows(const Table& table, Nanoseconds due, Nanoseconds now)
{
    // Allowed while the due time, less the burst tolerance, is not after now.
    return due - table.tolerance <= now;
}

ReportLimiter::Nanoseconds* ReportLimiter::Slot(Table& table, const std::string& key, Nanoseconds now)
{
    // A known key is returned even when the table is full.
    if (auto found = table.due.find(key); found != table.due.end()) {
        return &found->second;
    }
    // The sweep runs only on a full table. An entry whose due time has passed holds a full bucket,
    // which is exactly what a new kLongAgo entry starts with, so forgetting it changes no verdict.
    if (table.due.size() >= trackedKeys_ && now - table.lastSwept >= kSecond) {
        table.lastSwept = now;  // at most once a second: a sweep walks the whole table
        std::erase_if(table.due, [now](const auto& entry) { return entry.second <= now; });
    }
    // A null slot makes Admit refuse under that table's verdict.
    if (table.due.size() >= trackedKeys_) {
        return nullptr;  // remembering no more: new keys wait until old ones are forgotten
    }
    return &table.due.emplace(key, kLongAgo).first->second;
}

ReportLimiter::Verdict ReportLimiter::Admit(std::string_view address, std::string_view identity,
                                            Clock::time_point time)
{
    // The caller's time point becomes nanoseconds since the steady clock's epoch, which is the
    // unit of every due time.
    const Nanoseconds now = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    const std::lock_guard lock(mutex_);
    // This is the same rule as Allows, applied to the overall bucket.
    if (overallDue_ - overallTolerance_ > now) {
        return Verdict::Overall;
    }
    Nanoseconds* addressDue = Slot(addresses_, AddressKey(address), now);
    if (addressDue == nullptr || !Allows(addresses_, *addressDue, now)) {
        return Verdict::Address;
    }
    Nanoseconds* machineDue = nullptr;
    // An empty identity skips the machine limit entirely.
    if (!identity.empty()) {
        machineDue = Slot(machines_, std::string(identity), now);
        if (machineDue == nullptr || !Allows(machines_, *machineDue, now)) {
            return Verdict::Machine;
        }
    }
    // Every limit allows it: take a token from each.
    *addressDue = std::max(*addressDue, now) + addresses_.interval;
    if (machineDue != nullptr) {
        *machineDue = std::max(*machineDue, now) + machines_.interval;
    }
    // max(due, now) restarts an idle bucket from now, so time spent idle never adds tokens beyond
    // the burst.
    overallDue_ = std::max(overallDue_, now) + overallInterval_;
    return Verdict::Allowed;
}

}  // namespace lexora
