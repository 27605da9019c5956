// Report limits in simulated time: bursts, refills, the keys they count under, and the
// bounded memory of machines and addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reports/ReportLimiter.h"

namespace lexora {
namespace {

using namespace std::chrono_literals;
using Verdict = ReportLimiter::Verdict;
const ReportLimiter::Clock::time_point kStart{1000h};

struct Step {
    std::chrono::milliseconds at;  // since the start
    std::string address, identity;
    Verdict expected;
};

void RunSteps(const ReportLimits& limits, const std::vector<Step>& steps)
{
    ReportLimiter limiter(limits);
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        EXPECT_EQ(limiter.Admit(step.address, step.identity, kStart + step.at), step.expected)
            << "step " << i << ": " << step.address << " " << step.identity << " at " << step.at.count() << " ms";
    }
}

TEST(ReportLimiterTest, MachineGetsItsBurstThenOneReportPerIntervalAndEmptyIdentityIsNotAMachine)
{
    const ReportLimits limits{3, 1000, 1000, 100};  // a machine: 3 an hour, one each 20 minutes
    std::vector<Step> steps;
    for (int i = 0; i < 3; ++i) steps.push_back({0ms, "10.0.0.1", "M", Verdict::Allowed});
    steps.push_back({1ms, "10.0.0.1", "M", Verdict::Machine});
    steps.push_back({2ms, "10.0.0.2", "M", Verdict::Machine});     // another address, same machine
    steps.push_back({3ms, "10.0.0.1", "N", Verdict::Allowed});     // another machine at the same address
    steps.push_back({19min, "10.0.0.1", "M", Verdict::Machine});   // not yet a token back
    steps.push_back({20min, "10.0.0.1", "M", Verdict::Allowed});
    steps.push_back({21min, "10.0.0.1", "M", Verdict::Machine});
    steps.push_back({3h, "10.0.0.1", "M", Verdict::Allowed});      // a full bucket again, not more
    steps.push_back({3h, "10.0.0.1", "M", Verdict::Allowed});
    steps.push_back({3h, "10.0.0.1", "M", Verdict::Allowed});
    steps.push_back({3h, "10.0.0.1", "M", Verdict::Machine});
    for (int i = 0; i < 5; ++i) steps.push_back({4h, "10.0.0.1", "", Verdict::Allowed});  // no disk identity
    RunSteps(limits, steps);
}

TEST(ReportLimiterTest, AddressLimitCountsEveryIdentityAndIpv6CountsPerSlash64)
{
    const ReportLimits limits{100, 2, 1000, 100};
    RunSteps(limits, {
        {0ms, "192.0.2.1", "a", Verdict::Allowed},
        {0ms, "192.0.2.1", "b", Verdict::Allowed},
        {0ms, "192.0.2.1", "c", Verdict::Address},  // new identities do not help
        {0ms, "192.0.2.2", "c", Verdict::Allowed},
        {0ms, "2001:db8:0:1::1", "d", Verdict::Allowed},
        {0ms, "2001:db8:0:1:ffff::2", "e", Verdict::Allowed},
        {0ms, "2001:db8:0:1::3", "f", Verdict::Address},  // same /64
        {0ms, "2001:db8:0:2::1", "f", Verdict::Allowed},
        {0ms, "::ffff:192.0.2.1", "g", Verdict::Allowed},  // a mapped IPv4 address is its own key
    });
}

TEST(ReportLimiterTest, RefusalByOneLimitTakesNoTokenFromAnother)
{
    const ReportLimits limits{1, 2, 1000, 100};
    RunSteps(limits, {
        {0ms, "192.0.2.1", "a", Verdict::Allowed},
        {0ms, "192.0.2.1", "a", Verdict::Machine},  // refused: the address keeps its second token
        {0ms, "192.0.2.1", "a", Verdict::Machine},
        {0ms, "192.0.2.1", "b", Verdict::Allowed},
        {0ms, "192.0.2.1", "c", Verdict::Address},
    });
}

TEST(ReportLimiterTest, OverallRatePerSecond)
{
    const ReportLimits limits{100, 1000, 4, 100};  // 4 a second: one each 250 ms, a burst of 4
    std::vector<Step> steps;
    for (int i = 0; i < 4; ++i) steps.push_back({0ms, "192.0.2." + std::to_string(i), "", Verdict::Allowed});
    steps.push_back({0ms, "192.0.2.9", "x", Verdict::Overall});
    steps.push_back({249ms, "192.0.2.9", "x", Verdict::Overall});
    steps.push_back({250ms, "192.0.2.9", "x", Verdict::Allowed});
    steps.push_back({251ms, "192.0.2.9", "y", Verdict::Overall});
    RunSteps(limits, steps);
}

TEST(ReportLimiterTest, MemoryIsBoundedAndFullBucketsAreForgotten)
{
    const ReportLimits limits{1, 1000, 1000000, 3};  // three machines remembered at most
    RunSteps(limits, {
        {0ms, "192.0.2.1", "a", Verdict::Allowed},
        {0ms, "192.0.2.1", "b", Verdict::Allowed},
        {0ms, "192.0.2.1", "c", Verdict::Allowed},
        {1ms, "192.0.2.1", "d", Verdict::Machine},  // no room while a, b, c wait for their token
        {2s, "192.0.2.1", "d", Verdict::Machine},   // the sweep finds none to forget yet
        {1h, "192.0.2.1", "d", Verdict::Allowed},   // a, b, c full again: forgotten, d fits
        {1h, "192.0.2.1", "a", Verdict::Allowed},   // remembered afresh with a full bucket
        {1h, "192.0.2.1", "a", Verdict::Machine},   // and still limited
    });
}

}  // namespace
}  // namespace lexora
