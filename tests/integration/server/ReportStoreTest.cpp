// Both report stores against one table of cases: SQLite in a temporary file, PostgreSQL
// in a real cluster. Values are bound as parameters, so what looks like SQL, COPY data
// or a format string is stored as it came.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <thread>
#include <vector>

#include "StoreKinds.h"
#include "reports/PostgresReportStore.h"
#include "reports/ReportStore.h"

namespace lexora::test {
namespace {

using lexora::testing::TemporaryFolder;

class ReportStoreTest : public ::testing::TestWithParam<StoreKind> {
protected:
    std::unique_ptr<ReportStore> Open()
    {
        std::string error;
        auto store = ReportStore::Open(location_, error);
        EXPECT_TRUE(store) << error;
        return store;
    }
    // Runs `sql` on the store's database; the first value it gives.
    std::string Query(const std::string& sql)
    {
        if (GetParam() == StoreKind::Postgres) {
            return Sql(location_, sql);
        }
        sqlite3* database = nullptr;
        sqlite3_open(location_.c_str(), &database);
        std::string value;
        sqlite3_exec(database, sql.c_str(), [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) = values[0] ? values[0] : "";
            return 0;
        }, &value, nullptr);
        sqlite3_close(database);
        return value;
    }
    std::string SchemaVersionQuery() const
    {
        return GetParam() == StoreKind::Postgres ? "SELECT max(version) FROM lexora_schema" : "PRAGMA user_version";
    }

    TemporaryFolder folder_;
    std::string location_ = FreshStore(GetParam(), folder_);
};

TEST_P(ReportStoreTest, HostileLookingValuesAreStoredExactlyAndInOrder)
{
    const std::vector<UsageReport> reports = {
        {"start", "WD-WCAV12345678", "0.9.916", "2026-12-13T09:21:26Z", "127.0.0.1"},
        {"quit", "", "1.0.25", "2026-12-13T23:59:59Z", "::1"},  // no identity
        {"fistrun", "Robert');DROP TABLE usage_reports;--", "1", "2026-01-01T00:00:00Z", "10.0.0.1"},
        {"update", "$1 $2 ?1 :a @b", "%s%n%x", "2026-06-30T12:00:00Z", "2001:db8::1"},
        {"start", "back\\slash \\. \\N \\\\", "E'\\x41'", "2026-02-28T08:00:00Z", "192.0.2.7"},  // COPY's escapes
        {"start", "'; COPY usage_reports TO '/tmp/x'; --", "0.9.916", "2026-12-13T09:21:27Z", "192.0.2.8"},
        {"start", "磁盘序列号 ÄÖÜ 😀", "1.0", "2026-12-13T09:21:28Z", "192.0.2.9"},
        {"start", std::string(128, 'h'), std::string(32, '9'), "2026-12-13T09:21:29Z", "192.0.2.10"},
    };
    auto store = Open();
    ASSERT_TRUE(store);
    std::string error;
    ASSERT_TRUE(store->Store({1, 1, {reports.begin(), reports.begin() + 3}}, error)) << error;
    ASSERT_TRUE(store->Store({1, 2, {reports.begin() + 3, reports.end()}}, error)) << error;
    EXPECT_EQ(store->All(error), reports) << error;
    EXPECT_EQ(Query("SELECT count(*) FROM usage_reports"), std::to_string(reports.size())) << "table still there";
}

TEST_P(ReportStoreTest, BatchRetriedUnderItsNameIsStoredOnce)
{
    auto store = Open();
    ASSERT_TRUE(store);
    const auto report = [](const std::string& identity) {
        return UsageReport{"start", identity, "1.0", "2026-12-13T09:21:26Z", "127.0.0.1"};
    };
    struct Case {
        ReportBatch batch;
        std::vector<std::string> expected;  // identities stored so far
    };
    const Case cases[] = {
        {{7, 1, {report("a"), report("b")}}, {"a", "b"}},
        {{7, 1, {report("a"), report("b")}}, {"a", "b"}},  // the retry of a batch whose commit went unconfirmed
        {{8, 1, {report("c")}}, {"a", "b", "c"}},           // another process's first batch
        {{7, 2, {report("d")}}, {"a", "b", "c", "d"}},
        {{7, 3, {}}, {"a", "b", "c", "d"}},
        {{7, 2, {report("d")}}, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.batch.origin) + "/" + std::to_string(c.batch.number));
        std::string error;
        EXPECT_TRUE(store->Store(c.batch, error)) << error;
        std::vector<std::string> identities;
        for (const UsageReport& stored : store->All(error)) identities.push_back(stored.identity);
        EXPECT_EQ(identities, c.expected);
    }
}

TEST_P(ReportStoreTest, ReopenedStoreKeepsRowsAndSchemaVersion)
{
    ASSERT_TRUE(Open()->Record({"start", "id", "1.0.0", "2026-01-01T00:00:00Z", "127.0.0.1"}));
    auto reopened = Open();
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->Record({"quit", "id", "1.0.0", "2026-01-01T00:10:00Z", "127.0.0.1"}));
    const std::vector<UsageReport> rows = reopened->All();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].event, "start");
    EXPECT_EQ(rows[1].event, "quit");
    EXPECT_EQ(Query(SchemaVersionQuery()), std::to_string(kReportSchemaVersion));
}

TEST_P(ReportStoreTest, NewerSchemaIsRefusedAndLeftAlone)
{
    ASSERT_TRUE(Open()->Record({"start", "id", "1.0.0", "2026-01-01T00:00:00Z", "127.0.0.1"}));
    Query(GetParam() == StoreKind::Postgres ? "UPDATE lexora_schema SET version = 99" : "PRAGMA user_version = 99");
    std::string error;
    auto store = ReportStore::Open(location_, error);
    if (store) {  // PostgreSQL connects on first use
        EXPECT_FALSE(store->Store({1, 1, {{"start", "x", "1", "2026-01-01T00:00:00Z", "::1"}}}, error));
    }
    EXPECT_NE(error.find("schema version 99 is newer"), std::string::npos) << error;
    EXPECT_EQ(Query("SELECT count(*) FROM usage_reports"), "1");
    EXPECT_EQ(Query(SchemaVersionQuery()), "99");
}

LEXORA_BOTH_STORES(ReportStoreTest);

TEST(ReportStoreMigrationTest, SqliteFileOfTheFirstServersIsMigratedWithItsRows)
{
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "reports.sqlite3").string();
    sqlite3* database = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
    sqlite3_exec(database,
                 "CREATE TABLE usage_reports(id INTEGER PRIMARY KEY, event TEXT NOT NULL, identity TEXT NOT NULL,"
                 " version TEXT NOT NULL, received_at TEXT NOT NULL, client_address TEXT NOT NULL);"
                 "INSERT INTO usage_reports VALUES(1, 'start', 'old', '0.9.916', '2026-12-13T09:21:26Z', '::1');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(database);
    std::string error;
    auto store = ReportStore::Open(path, error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Record({"quit", "old", "0.9.916", "2026-12-13T10:00:00Z", "::1"}));
    const std::vector<UsageReport> rows = store->All();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].identity, "old");
    // The day-and-event count is answered from the new index alone.
    sqlite3_open(path.c_str(), &database);
    std::string plan;
    sqlite3_exec(database,
                 "EXPLAIN QUERY PLAN SELECT substr(received_at, 1, 10) AS day, event, count(*) FROM usage_reports"
                 " WHERE received_at >= '2026-12-01' AND received_at < '2026-12-31' GROUP BY day, event",
                 [](void* out, int columns, char** values, char**) {
                     *static_cast<std::string*>(out) += std::string(values[columns - 1]) + "\n";
                     return 0;
                 }, &plan, nullptr);
    sqlite3_close(database);
    EXPECT_NE(plan.find("COVERING INDEX usage_reports_time"), std::string::npos) << plan;
}

TEST(ReportStoreMigrationTest, InstancesStartingTogetherOnOneNewDatabaseAllStore)
{
    const std::string uri = PostgresCluster::Shared().NewDatabase();
    constexpr int kInstances = 4;
    std::vector<std::unique_ptr<ReportStore>> stores;
    std::string error;
    for (int i = 0; i < kInstances; ++i) {
        stores.push_back(ReportStore::Open(uri, error));
        ASSERT_TRUE(stores.back()) << error;
    }
    std::vector<std::thread> threads;
    std::vector<std::string> errors(kInstances);
    std::vector<int> stored(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        threads.emplace_back([&, i] {
            stored[i] = stores[i]->Store({static_cast<uint64_t>(i + 1), 1,
                                          {{"start", "m" + std::to_string(i), "1", "2026-01-01T00:00:00Z", "::1"}}},
                                         errors[i]);
        });
    }
    for (auto& thread : threads) thread.join();
    for (int i = 0; i < kInstances; ++i) {
        EXPECT_TRUE(stored[i]) << errors[i];
    }
    EXPECT_EQ(Sql(uri, "SELECT count(*) FROM usage_reports"), std::to_string(kInstances));
    EXPECT_EQ(Sql(uri, "SELECT count(*) FROM lexora_schema"), "1");
}

TEST(ReportStoreConnectionTest, UnreachableDatabaseFailsWithoutShowingThePassword)
{
    PostgresCluster& cluster = PostgresCluster::Shared();
    const std::string uri = cluster.NewDatabase();
    struct Case {
        std::string name, uri;
    };
    const std::string wrongPassword = "postgresql://lexora:not-the-password-x7@127.0.0.1:" +
                                      std::to_string(cluster.Port()) + "/postgres";
    const Case cases[] = {
        {"nothing listens", "postgresql://lexora:" + cluster.Password() + "@127.0.0.1:1/postgres"},
        {"wrong password", wrongPassword},
        {"no such database", cluster.Uri("nonexistent")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto store = ReportStore::Open(c.uri, error);
        ASSERT_TRUE(store) << error;  // the service starts; storing waits for the database
        EXPECT_FALSE(store->Store({1, 1, {{"start", "x", "1", "2026-01-01T00:00:00Z", "::1"}}}, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find(cluster.Password()), std::string::npos) << error;
        EXPECT_EQ(error.find("not-the-password-x7"), std::string::npos) << error;
        EXPECT_EQ(store->Description().find("not-the-password-x7"), std::string::npos);
    }
    std::string error;
    EXPECT_FALSE(ReportStore::Open("postgresql://lexora:secret-x9@127.0.0.1:5432/db?bogus=1", error));
    EXPECT_EQ(error.find("secret-x9"), std::string::npos) << error;
    EXPECT_NE(error.find("postgresql://lexora@127.0.0.1:5432/db"), std::string::npos) << error;
    EXPECT_TRUE(ReportStore::Open(uri, error)->Record({"start", "x", "1", "2026-01-01T00:00:00Z", "::1"}));
}

TEST(ReportStoreConnectionTest, PasswordIsLeftOutOfTheLoggedUri)
{
    const std::pair<std::string, std::string> cases[] = {
        {"postgresql://user:secret@db.example:5432/reports", "postgresql://user@db.example:5432/reports"},
        {"postgres://user:p%40ss@host/db?sslmode=require", "postgres://user@host/db?sslmode=require"},
        {"postgresql://user@host/db?password=secret&sslmode=verify-full",
         "postgresql://user@host/db?sslmode=verify-full"},
        {"postgresql://host/db?sslmode=disable&password=secret", "postgresql://host/db?sslmode=disable"},
        {"postgresql://:secret@host", "postgresql://@host"},
        {"postgresql://user:se:cr@et@h1:5432,h2:5433/db", "postgresql://user@h1:5432,h2:5433/db"},
        {"postgresql:///reports?host=/run/postgresql", "postgresql:///reports?host=/run/postgresql"},
        {"postgresql://user@host/db", "postgresql://user@host/db"},
    };
    for (const auto& [uri, logged] : cases) {
        EXPECT_EQ(WithoutPassword(uri), logged) << uri;
    }
}

}  // namespace
}  // namespace lexora::test
