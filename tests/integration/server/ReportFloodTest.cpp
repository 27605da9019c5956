// A flood of reports from one address or under one identity is refused and counted;
// the table grows by what the limits allow, and pages are answered meanwhile.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

TEST(ReportFloodTest, FloodFromOneAddressStoresBoundedRowsAndPagesAreAnswered)
{
    LiveServerSettings settings;
    // Resets the limits to a default-constructed ReportLimits and keeps a copy for the bounds
    // checked below.
    settings.limits = ReportLimits{};  // the defaults a server starts with
    const ReportLimits limits = settings.limits;
    LiveServer server(settings);
    const auto started = std::chrono::steady_clock::now();
    constexpr int kFlooders = 4, kEach = 2000;
    std::atomic<int> answeredOk{0}, refused{0};
    std::atomic<bool> flooding{true};
    std::vector<std::thread> flooders;
    for (int f = 0; f < kFlooders; ++f) {
        // Flooder 0 sends everything under the identity "FLOOD", so both the per-machine limit and
        // the address limit apply to it. The other three use a new identity on every report, so
        // only the shared address limit stops them.
        flooders.emplace_back([&, f] {
            auto client = server.Client();
            for (int r = 0; r < kEach; ++r) {
                // One flooder under one identity, the others under a new identity each time.
                const std::string identity = f == 0 ? "FLOOD" : "f" + std::to_string(f) + "-" + std::to_string(r);
                // The request number appended to each target makes every URL distinct.
                const auto result = client->Get("/cs/sendinfo.asp?a=start&hs=" + identity + "&v=1?&" + std::to_string(r));
                if (result && result->status == 200) ++answeredOk;
                if (result && result->status == 429) ++refused;
            }
        });
    }
    int pagesAnswered = 0, pagesFailed = 0;
    // Plain ints suffice, because only this thread changes them and they are read after its join.
    std::thread reader([&] {
        auto client = server.Client();
        while (flooding) {
            for (const char* target : {"/?&1", "/cs/search.asp?w=apple&hs=X&v=1?&2"}) {
                const auto page = client->Get(target);
                (page && page->status == 200 ? pagesAnswered : pagesFailed)++;
            }
        }
    });
    for (auto& flooder : flooders) flooder.join();
    flooding = false;
    reader.join();
    // The limits are hourly allowances that refill continuously: a slow run earns a few more.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The hourly allowance plus the refill earned during the run, rounded up. With 100 per hour
    // and a 36 s run, that is 100 + ceil(1.0) = 101.
    const auto allowance = [seconds](uint32_t perHour) {
        return static_cast<size_t>(perHour + std::ceil(seconds * perHour / 3600.0));
    };

    // A missing response, or any status other than 200 or 429, makes this sum fall short.
    EXPECT_EQ(answeredOk + refused, kFlooders * kEach) << "every report gets OK or 429";
    EXPECT_GT(refused, 0);
    EXPECT_GT(pagesAnswered, 0);
    EXPECT_EQ(pagesFailed, 0);
    const std::vector<UsageReport> rows = server.Reports().All();
    // Every OK answer must have stored exactly one row.
    EXPECT_EQ(rows.size(), static_cast<size_t>(answeredOk.load()));
    EXPECT_LE(rows.size(), allowance(limits.perAddressPerHour)) << "one address's hour, in " << seconds << " s";
    const auto underFlood = std::count_if(rows.begin(), rows.end(), [](const UsageReport& row) {
        return row.identity == "FLOOD";
    });
    EXPECT_GT(underFlood, 0);
    EXPECT_LE(static_cast<size_t>(underFlood), allowance(limits.perMachinePerHour)) << "one machine's hour";
    const std::string status = server.Get("/cs/status")->body;
    // The status page's counters must match the counts seen by the clients exactly.
    EXPECT_EQ(StatusValue(status, "reports refused"), refused.load()) << status;
    EXPECT_EQ(StatusValue(status, "reports stored"), answeredOk.load()) << status;
}

TEST(ReportFloodTest, ClientAddressComesFromTrustedProxiesOnlyAndIsLimitedAsSuch)
{
    struct Case {
        std::string name;
        std::vector<std::string> trusted;
        std::vector<std::string> realIps;  // X-Real-IP of three reports each
        std::vector<int> expectedStatus;
        std::string storedAddress;  // of the first report
    };
    // With an untrusted peer, all six reports count against 127.0.0.1. A header that is not an
    // address falls back to the peer address, so its three reports and the next three, with a
    // valid header, each stay within their own allowance. Two IPv6 addresses that share their
    // first 64 bits share one allowance.
    const Case cases[] = {
        {"trusted proxy: each client its own limit", {"127.0.0.1"}, {"203.0.113.5", "203.0.113.6"},
         {200, 200, 200, 200, 200, 200}, "203.0.113.5"},
        {"untrusted peer: the header is ignored, one limit", {"192.0.2.1"}, {"203.0.113.5", "203.0.113.6"},
         {200, 200, 200, 429, 429, 429}, "127.0.0.1"},
        {"trusted proxy, header not an address", {"127.0.0.1"}, {"evil, 1.2.3.4", "203.0.113.6"},
         {200, 200, 200, 200, 200, 200}, "127.0.0.1"},
        {"IPv6 clients limited per /64", {"127.0.0.1"}, {"2001:db8:1:2::1", "2001:db8:1:2::ffff"},
         {200, 200, 200, 429, 429, 429}, "2001:db8:1:2::1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LiveServerSettings settings;
        // The expected statuses rely on an allowance of three reports per client address. Every
        // report uses a fresh identity, so per-identity limits never apply.
        settings.limits = {100, 3, 1000, 1000};
        settings.trustedProxies = c.trusted;
        LiveServer server(settings);
        auto client = server.Client();
        std::vector<int> statuses;
        int n = 0;
        for (const std::string& realIp : c.realIps) {
            for (int i = 0; i < 3; ++i) {
                // n keeps counting across both header values, which gives the identities m0 to m5.
                const auto result = client->Get("/cs/sendinfo.asp?a=start&hs=m" + std::to_string(n++) + "&v=1",
                                                {{"X-Real-IP", realIp}});
                // -1 marks a request that got no response.
                statuses.push_back(result ? result->status : -1);
            }
        }
        EXPECT_EQ(statuses, c.expectedStatus);
        const std::vector<UsageReport> rows = server.Reports().All();
        ASSERT_FALSE(rows.empty());
        // Only the first report's stored address is checked.
        EXPECT_EQ(rows[0].clientAddress, c.storedAddress);
    }
}

}  // namespace
}  // namespace lexora::test
