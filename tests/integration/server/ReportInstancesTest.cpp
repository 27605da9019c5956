// Real lexora-server processes on one real PostgreSQL: reports spread over instances,
// an instance stopped in the middle, the database stopped and started again.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "PostgresCluster.h"
#include "ServerTestSupport.h"

namespace lexora::test {
namespace {

using namespace std::chrono_literals;

// Limits the senders below never reach: these tests are about delivery.
const std::vector<std::string> kNoLimits = {"--reports-per-machine", "1000000", "--reports-per-address", "100000000",
                                            "--reports-per-second", "1000000"};

std::string ReportTarget(const std::string& identity)
{
    return "/cs/sendinfo.asp?a=start&hs=" + identity + "&v=0.9.916?&4711";
}

std::string Status(const ServerProcess& server)
{
    const auto result = server.Client()->Get("/cs/status");
    return result && result->status == 200 ? result->body : "";
}

// Sends `perSender` reports from each of `senders` threads, each report to the next
// instance in turn; returns the identities answered "OK". `beforeEach(n)` runs before
// the n-th report overall.
template <typename BeforeEach>
std::set<std::string> SendReports(const std::vector<ServerProcess*>& instances, int senders, int perSender,
                                  BeforeEach beforeEach)
{
    std::mutex mutex;
    std::set<std::string> answeredOk;
    std::atomic<int> sent{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            std::vector<std::unique_ptr<httplib::Client>> clients;
            for (const ServerProcess* instance : instances) clients.push_back(instance->Client());
            for (int r = 0; r < perSender; ++r) {
                beforeEach(sent++);
                const std::string identity = "s" + std::to_string(s) + "-" + std::to_string(r);
                const auto result = clients[static_cast<size_t>(r + s) % clients.size()]->Get(ReportTarget(identity));
                if (result && result->status == 200 && result->body == "OK") {
                    const std::lock_guard lock(mutex);
                    answeredOk.insert(identity);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    return answeredOk;
}

// Every identity in the table, and how many identities appear more than once.
std::pair<std::set<std::string>, std::string> StoredIdentities(const std::string& uri)
{
    std::set<std::string> identities;
    std::string error;
    auto store = ReportStore::Open(uri, error);
    for (const UsageReport& report : store->All(error)) identities.insert(report.identity);
    return {identities, Sql(uri, "SELECT count(*) FROM (SELECT identity FROM usage_reports GROUP BY identity"
                                 " HAVING count(*) > 1) AS twice")};
}

TEST(ReportInstancesTest, TenThousandReportsOverTwoInstancesArriveExactlyOnce)
{
    const std::string uri = PostgresCluster::Shared().NewDatabase();
    ServerProcess first(ServerArguments(uri, kNoLimits));
    ServerProcess second(ServerArguments(uri, kNoLimits));
    const std::set<std::string> answeredOk = SendReports({&first, &second}, 8, 1250, [](int) {});
    EXPECT_EQ(answeredOk.size(), 10000u);
    EXPECT_EQ(first.Terminate(), 0) << first.Output();
    EXPECT_EQ(second.Terminate(), 0) << second.Output();
    const auto [stored, twice] = StoredIdentities(uri);
    EXPECT_EQ(stored, answeredOk);
    EXPECT_EQ(twice, "0");
    EXPECT_EQ(first.Output().find(PostgresCluster::Shared().Password()), std::string::npos) << "password logged";
    EXPECT_NE(first.Output().find("reports in postgresql://lexora@127.0.0.1:"), std::string::npos) << first.Output();
}

TEST(ReportInstancesTest, SigtermToOneInstanceInTheMiddleLosesNoneAnsweredOk)
{
    const std::string uri = PostgresCluster::Shared().NewDatabase();
    ServerProcess first(ServerArguments(uri, kNoLimits));
    ServerProcess second(ServerArguments(uri, kNoLimits));
    constexpr int kSenders = 4, kEach = 1000;
    std::thread stopper;
    const std::set<std::string> answeredOk = SendReports({&first, &second}, kSenders, kEach, [&](int n) {
        if (n == kSenders * kEach / 2) {
            stopper = std::thread([&] { EXPECT_EQ(first.Terminate(), 0) << first.Output(); });
        }
    });
    stopper.join();
    EXPECT_EQ(second.Terminate(), 0) << second.Output();
    EXPECT_GT(answeredOk.size(), static_cast<size_t>(kSenders * kEach / 2));
    EXPECT_LT(answeredOk.size(), static_cast<size_t>(kSenders * kEach)) << "the first stopped answering";
    const auto [stored, twice] = StoredIdentities(uri);
    for (const std::string& identity : answeredOk) {
        ASSERT_TRUE(stored.contains(identity)) << identity << " was answered OK and is lost";
    }
    EXPECT_EQ(twice, "0");
}

TEST(ReportInstancesTest, DatabaseAwayForTenSecondsPagesAnswerReportsWaitOverflowIsCounted)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    const std::string uri = cluster.NewDatabase();
    constexpr int kBuffer = 300, kDuringOutage = 400, kBefore = 50;
    std::vector<std::string> arguments = kNoLimits;
    arguments.insert(arguments.end(), {"--report-buffer", std::to_string(kBuffer)});
    ServerProcess server(ServerArguments(uri, arguments));
    auto client = server.Client();
    for (int i = 0; i < kBefore; ++i) {
        ASSERT_EQ(client->Get(ReportTarget("before" + std::to_string(i)))->status, 200);
    }
    const auto until = [&](auto condition) {
        for (auto end = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < end;) {
            if (condition()) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    ASSERT_TRUE(until([&] { return StatusValue(Status(server), "reports stored") == kBefore; })) << Status(server);

    cluster.Stop();
    const auto stopped = std::chrono::steady_clock::now();
    int ok = 0, unavailable = 0, pagesAnswered = 0, pagesFailed = 0;
    for (int i = 0; i < kDuringOutage; ++i) {
        const auto report = client->Get(ReportTarget("during" + std::to_string(i)));
        if (report && report->status == 200) ++ok;
        if (report && report->status == 503) ++unavailable;
    }
    // Pages and the probe answer throughout the ten seconds.
    auto pages = server.Client();
    while (std::chrono::steady_clock::now() - stopped < 10s) {
        for (const char* target : {"/?&4711", "/cs/search.asp?w=went&hs=X&v=1?&2", "//cs/ver.txt?&3"}) {
            const auto page = pages->Get(target);
            (page && page->status == 200 ? pagesAnswered : pagesFailed)++;
        }
        std::this_thread::sleep_for(100ms);
    }
    const std::string during = Status(server);
    cluster.Start();

    EXPECT_EQ(ok, kBuffer);
    EXPECT_EQ(unavailable, kDuringOutage - kBuffer);
    EXPECT_GT(pagesAnswered, 0);
    EXPECT_EQ(pagesFailed, 0);
    EXPECT_EQ(StatusValue(during, "reports waiting"), kBuffer) << during;
    EXPECT_EQ(StatusValue(during, "reports dropped"), kDuringOutage - kBuffer) << during;
    EXPECT_NE(during.find("report store: unreachable"), std::string::npos) << during;

    ASSERT_TRUE(until([&] { return StatusValue(Status(server), "reports waiting") == 0; })) << Status(server);
    EXPECT_EQ(server.Terminate(), 0) << server.Output();
    const auto [stored, twice] = StoredIdentities(uri);
    EXPECT_EQ(stored.size(), static_cast<size_t>(kBefore + kBuffer));
    EXPECT_TRUE(stored.contains("during0") && stored.contains("during" + std::to_string(kBuffer - 1)));
    EXPECT_FALSE(stored.contains("during" + std::to_string(kBuffer)));
    EXPECT_EQ(twice, "0");
    const std::string output = server.Output();
    EXPECT_NE(output.find("they wait in the buffer"), std::string::npos) << output;
    EXPECT_NE(output.find(std::to_string(kDuringOutage - kBuffer) + " dropped"), std::string::npos) << output;
    EXPECT_EQ(output.find(cluster.Password()), std::string::npos) << "password logged";
}

}  // namespace
}  // namespace lexora::test
