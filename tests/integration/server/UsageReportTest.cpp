// Usage reports arrive as the program sends them and end up as rows in SQLite.

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "ServerTestSupport.h"
#include "StoreKinds.h"

namespace lexora::test {
namespace {

// Parameterised by StoreKind; the line at the end of the file runs each test once on SQLite and
// once on PostgreSQL, and folder_ keeps the SQLite file for the length of the test.
class UsageReportStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TemporaryFolder folder_;
};

TEST_P(UsageReportStoreTest, ReportWithFetchSuffixIsStoredWithItsFieldsAndClientAddress)
{
    // A fresh, empty store, so the row count afterwards equals the number of cases.
    LiveServer server(OnStore(FreshStore(GetParam(), folder_)));
    struct Case {
        std::string target;
        std::string event, identity, version;
    };
    // The stored version drops the "?&N" suffix ("1.0.25?&4711" stores "1.0.25"), percent escapes
    // are decoded ("S%20N%2B1" gives "S N+1") while a literal "+" stays a "+" ("A+B"), and the
    // SQL-like texts must come back unchanged as plain data.
    const Case cases[] = {
        {"/cs/sendinfo.asp?a=start&hs=WD-WCAV12345678&v=1.0.25?&4711", "start", "WD-WCAV12345678", "1.0.25"},
        {"/cs/sendinfo.asp?a=quit&hs=&v=1.0.25?&1", "quit", "", "1.0.25"},  // no identity: hs= still sent
        {"/cs/sendinfo.asp?a=fistrun&hs=S%20N%2B1&v=0.9.916?&10000", "fistrun", "S N+1", "0.9.916"},
        {"/cs/sendinfo.asp?a=update&hs=X&v=1.1.916", "update", "X", "1.1.916"},  // the updater adds no suffix
        {"/cs/sendinfo.asp?a=start&hs=A+B&v=1.0.25?&77", "start", "A+B", "1.0.25"},
        {"/cs/sendinfo.asp?a=start&hs=Robert');DROP%20TABLE%20usage_reports;--&v=1?&5", "start",
         "Robert');DROP TABLE usage_reports;--", "1"},
        // What PostgreSQL would read as parameters, dollar quotes, escapes or COPY data.
        {"/cs/sendinfo.asp?a=start&hs=$1,$$x$$,E'%5Cx41'&v=1?&6", "start", "$1,$$x$$,E'\\x41'", "1"},
        {"/cs/sendinfo.asp?a=quit&hs=%5C.%5CN&v=%25s?&7", "quit", "\\.\\N", "%s"},
        {"/cs/sendinfo.asp?a=start&hs=x');COPY%20usage_reports%20TO%20'/tmp/r';--&v=1?&8", "start",
         "x');COPY usage_reports TO '/tmp/r';--", "1"},
    };
    for (const Case& c : cases) {
        const auto result = server.Get(c.target);
        ASSERT_TRUE(result) << c.target;
        EXPECT_EQ(result->status, 200) << c.target;
        EXPECT_EQ(result->body, "OK");
    }
    // Reports() first waits until every answered report is in the store; the rows are compared
    // with the cases by position, because the requests are sent one after another.
    const std::vector<UsageReport> rows = server.Reports().All();
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(cases[i].target);
        EXPECT_EQ(rows[i].event, cases[i].event);
        EXPECT_EQ(rows[i].identity, cases[i].identity);
        EXPECT_EQ(rows[i].version, cases[i].version);
        EXPECT_EQ(rows[i].clientAddress, "127.0.0.1");
        // Only the shape of the time is checked: twenty characters, ending in "Z".
        EXPECT_EQ(rows[i].receivedAt.size(), std::string("2026-12-13T09:21:26Z").size());
        EXPECT_TRUE(rows[i].receivedAt.ends_with("Z"));
    }
}

LEXORA_BOTH_STORES(UsageReportStoreTest);

// 50 clients times 20 reports each makes 1000 reports, sent at the same time.
TEST(UsageReportTest, FiftyConcurrentClientsLoseNoReport)
{
    LiveServer server;
    constexpr int kClients = 50;
    constexpr int kReportsEach = 20;
    std::atomic<int> answeredOk{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            auto client = server.Client();
            client->set_keep_alive(c % 2 == 0);  // half reuse a connection, half open one per report
            for (int r = 0; r < kReportsEach; ++r) {
                // "client<c>" together with "0.9.<r>" makes each report's pair unique; the suffix
                // is 1 + (c*31 + r) % 10000, so c=2, r=5 gives "?&68".
                const std::string target = "/cs/sendinfo.asp?a=start&hs=client" + std::to_string(c) + "&v=0.9." +
                                           std::to_string(r) + "?&" + std::to_string(1 + (c * 31 + r) % 10000);
                const auto result = client->Get(target);
                answeredOk += result && result->status == 200;
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    EXPECT_EQ(answeredOk, kClients * kReportsEach);
    const std::vector<UsageReport> rows = server.Reports().All();
    ASSERT_EQ(rows.size(), static_cast<size_t>(kClients * kReportsEach));
    std::set<std::string> distinct;
    for (const UsageReport& row : rows) {
        distinct.insert(row.identity + "/" + row.version);
    }
    // 1000 distinct pairs in 1000 rows means each report was stored exactly once, with none
    // duplicated and none lost.
    EXPECT_EQ(distinct.size(), rows.size());
}

// This uses ReportStore directly, with no server, to check that rows persist in the SQLite file.
TEST(UsageReportTest, StoreKeepsRowsAcrossReopening)
{
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "reports.sqlite3").string();
    std::string error;
    {
        auto store = ReportStore::Open(path, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->Record({"start", "id", "1.0.0", "2026-01-01T00:00:00Z", "127.0.0.1"}));
    }
    auto reopened = ReportStore::Open(path, error);
    ASSERT_TRUE(reopened) << error;
    ASSERT_EQ(reopened->All().size(), 1u);
    EXPECT_EQ(reopened->All()[0].identity, "id");
}

}  // namespace
}  // namespace lexora::test
