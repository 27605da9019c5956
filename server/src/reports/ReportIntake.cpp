/*
 * Admits a report through the limiter and, only if every limit allows it, hands it to the queue.
 * Refusals are counted here, while drops from a full or closing queue are counted by the queue.
 * ClientAddress picks the address that reports are limited and stored under, and uses the
 * forwarded header only when it comes from a listed proxy. StatusText renders one snapshot of the
 * queue's counts plus the refusal count.
 */
#include "reports/ReportIntake.h"

#include <arpa/inet.h>

#include <algorithm>

namespace lexora {
namespace {

// Empty text, or text too long to be an address, is rejected before the copy. The copy gives
// inet_pton a NUL-terminated string, and the buffer is sized for an in6_addr so it can hold either
// parse result.
bool IsIpAddress(std::string_view text)
{
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN) {
        return false;
    }
    const std::string address(text);
    unsigned char bytes[sizeof(in6_addr)];
    return inet_pton(AF_INET, address.c_str(), bytes) == 1 || inet_pton(AF_INET6, address.c_str(), bytes) == 1;
}

}  // namespace

ReportIntake::ReportIntake(ReportQueue& queue, ReportLimits limits, std::vector<std::string> trustedProxies)
    : queue_(queue), limiter_(limits), trustedProxies_(std::move(trustedProxies))
{
}

ReportIntake::Outcome ReportIntake::Take(UsageReport report)
{
    // Any verdict other than Allowed (Machine, Address or Overall) refuses the report and spends
    // no token, because the limiter only advances its buckets on Allowed.
    if (limiter_.Admit(report.clientAddress, report.identity, ReportLimiter::Clock::now()) !=
        ReportLimiter::Verdict::Allowed) {
        ++refused_;
        return Outcome::Refused;
    }
    // A false Submit means the queue is full or closing; the queue counts that as dropped.
    return queue_.Submit(std::move(report)) ? Outcome::Queued : Outcome::Dropped;
}

std::string ReportIntake::ClientAddress(std::string_view peer, std::string_view realIp) const
{
    // The peer must match a listed proxy exactly. A header that does not parse as an IP address,
    // such as "unknown", falls back to the peer.
    const bool trusted = std::find(trustedProxies_.begin(), trustedProxies_.end(), peer) != trustedProxies_.end();
    return trusted && IsIpAddress(realIp) ? std::string(realIp) : std::string(peer);
}

std::string ReportIntake::StatusText() const
{
    // One Counts call takes the queue's lock once, so queued, stored and waiting come from the
    // same moment; refused_ is read separately.
    const ReportCounts counts = queue_.Counts();
    return "reports queued: " + std::to_string(counts.queued) + "\n" +
           "reports stored: " + std::to_string(counts.stored) + "\n" +
           "reports waiting: " + std::to_string(counts.waiting) + "\n" +
           "reports dropped: " + std::to_string(counts.dropped) + "\n" +
           "reports refused: " + std::to_string(refused_) + "\n" +
           "report store: " + (counts.storeReachable ? "reachable" : "unreachable") + "\n";
}

}  // namespace lexora
