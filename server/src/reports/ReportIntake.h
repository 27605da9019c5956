#pragma once
// What the service does with a report it was sent: checks the limits, queues it, and
// keeps the counts that the status address shows.

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "reports/ReportLimiter.h"
#include "reports/ReportQueue.h"

namespace lexora {

class ReportIntake {
public:
    enum class Outcome { Queued, Refused, Dropped };

    // `trustedProxies`: peer addresses (a load balancer's) whose X-Real-IP names the client.
    ReportIntake(ReportQueue& queue, ReportLimits limits, std::vector<std::string> trustedProxies = {});

    Outcome Take(UsageReport report);

    // The client's address: the peer's, or the X-Real-IP header's when the peer is a
    // trusted proxy and the header holds an IP address.
    std::string ClientAddress(std::string_view peer, std::string_view realIp) const;

    // Numbers only, for anyone to read: no addresses, identities or database names.
    std::string StatusText() const;
    uint64_t Refused() const { return refused_; }
    const ReportQueue& Queue() const { return queue_; }

private:
    ReportQueue& queue_;
    ReportLimiter limiter_;
    const std::vector<std::string> trustedProxies_;
    std::atomic<uint64_t> refused_{0};
};

}  // namespace lexora
