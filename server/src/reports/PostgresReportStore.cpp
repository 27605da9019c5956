/*
 * Stores usage-report batches in PostgreSQL and reads them back, over one libpq connection guarded
 * by a mutex. Store and All connect lazily, and Connect creates or checks the schema inside one
 * transaction that holds an advisory lock. Store drops the connection when libpq reports it lost,
 * so the next call reconnects. Each batch is named by origin and number in report_batches, and one
 * statement inserts that name together with its rows, so a batch sent again is stored only once.
 * Names older than kBatchMemory are pruned at most once an hour.
 */
#include "reports/PostgresReportStore.h"

#include <libpq-fe.h>

#include <algorithm>
#include <vector>

#include "reports/SqlText.h"

namespace lexora {
namespace {

// Taken for the whole migration, so that instances starting together migrate once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(4934873451622066225)";

// Run as a single PQexec inside Migrate's transaction, so the tables, the indexes and the version
// row are created together or not at all.
constexpr const char* kSchemaVersion1 =
    "CREATE TABLE usage_reports("
    " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " event text NOT NULL,"
    " identity text NOT NULL,"
    " version text NOT NULL,"
    " received_at timestamptz NOT NULL,"
    " client_address text NOT NULL);"
    // Counts per day and event, unique machines per day: index-only scans of one index.
    "CREATE INDEX usage_reports_time ON usage_reports(received_at, event) INCLUDE (identity);"
    // Machines over any period, one machine's reports.
    "CREATE INDEX usage_reports_machine ON usage_reports(identity, received_at);"
    "CREATE TABLE report_batches("
    " origin bigint NOT NULL,"
    " number bigint NOT NULL,"
    " stored_at timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY(origin, number));"
    "INSERT INTO lexora_schema(version) VALUES(1);";

// 50,002 parameters at most, below the protocol's 65,535.
constexpr size_t kMaxBatchReports = 10000;

// Owns a PGresult and clears it when the object leaves scope, so every early return frees the
// result; copying is deleted so that no result is cleared twice.
struct Result {
    PGresult* handle;
    explicit Result(PGresult* result) : handle(result) {}
    ~Result() { PQclear(handle); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    ExecStatusType Status() const { return PQresultStatus(handle); }
    // A command such as BEGIN yields PGRES_COMMAND_OK and a SELECT yields PGRES_TUPLES_OK, so both
    // count as success.
    bool Ok() const { return Status() == PGRES_COMMAND_OK || Status() == PGRES_TUPLES_OK; }
};

// Turns libpq's message into one line: trailing newlines and spaces are dropped, and inner
// newlines and tabs become spaces; null becomes empty.
std::string Trimmed(const char* message)
{
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\t'; }, ' ');
    return text;
}

}  // namespace

std::string WithoutPassword(const std::string& uri)
{
    const size_t schemeEnd = uri.find("://");
    if (schemeEnd == std::string::npos) {
        return uri;
    }
    const size_t authorityStart = schemeEnd + 3;
    const size_t authorityEnd = std::min(uri.find_first_of("/?", authorityStart), uri.size());
    std::string authority = uri.substr(authorityStart, authorityEnd - authorityStart);
    // rfind takes the last '@', so an '@' inside the user part stays in the name. The first colon
    // is erased only when it comes before that '@', which leaves a port or IPv6 colon in the host
    // untouched.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const size_t colon = authority.find(':');
        if (colon < at) {
            authority.erase(colon, at - colon);
        }
    }
    std::string result = uri.substr(0, authorityStart) + authority;
    const size_t queryStart = uri.find('?', authorityEnd);
    result += uri.substr(authorityEnd, std::min(queryStart, uri.size()) - authorityEnd);
    if (queryStart == std::string::npos) {
        return result;
    }
    std::string query;
    size_t start = queryStart + 1;
    // Using <= handles an empty last parameter, as in a trailing '&': find returns npos, `end`
    // becomes uri.size(), and the loop then stops at start = size + 1.
    while (start <= uri.size()) {
        const size_t end = std::min(uri.find('&', start), uri.size());
        const std::string parameter = uri.substr(start, end - start);
        if (!parameter.starts_with("password=") && parameter != "password") {
            query += (query.empty() ? "" : "&") + parameter;
        }
        start = end + 1;
    }
    return query.empty() ? result : result + "?" + query;
}

std::unique_ptr<ReportStore> PostgresReportStore::Open(const std::string& uri, std::string& error)
{
    char* message = nullptr;
    // Parsing only checks the URI's syntax; no connection is made until the first Store or All.
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &message);
    // libpq's message may quote a part of the URI, password included: not shown.
    PQfreemem(message);
    if (options == nullptr) {
        error = "not a PostgreSQL connection URI libpq can read: " + WithoutPassword(uri);
        return nullptr;
    }
    PQconninfoFree(options);
    return std::unique_ptr<ReportStore>(new PostgresReportStore(uri));
}

// description_ is built from uri_, which works only because uri_ is declared first and so is
// initialised before it.
PostgresReportStore::PostgresReportStore(std::string uri) : uri_(std::move(uri)), description_(WithoutPassword(uri_)) {}

PostgresReportStore::~PostgresReportStore() { Disconnect(); }

void PostgresReportStore::Disconnect()
{
    PQfinish(connection_);
    connection_ = nullptr;
}

bool PostgresReportStore::Connect(std::string& error)
{
    // A connection that libpq reports as broken is closed and then made again.
    if (connection_ != nullptr && PQstatus(connection_) == CONNECTION_OK) {
        return true;
    }
    Disconnect();
    // Defaults first: the URI's own settings (its "dbname", expanded) override them. A
    // database that stops answering is noticed by keep-alives and the TCP time-out.
    const char* keywords[] = {"connect_timeout", "application_name", "keepalives_idle", "keepalives_interval",
                              "keepalives_count", "tcp_user_timeout", "dbname", nullptr};
    // The last argument, 1, makes libpq expand "dbname" as a full connection string; its settings
    // then override the earlier defaults.
    const char* values[] = {"5", "lexora-server", "10", "5", "3", "10000", uri_.c_str(), nullptr};
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(connection_) != CONNECTION_OK) {
        error = "cannot connect: " + Trimmed(PQerrorMessage(connection_));
        Disconnect();
        return false;
    }
    // The result is not checked; it only quiets notices such as the ones CREATE TABLE IF NOT
    // EXISTS sends.
    Result quiet(PQexec(connection_, "SET client_min_messages = warning"));
    if (!Migrate(error)) {
        Disconnect();
        return false;
    }
    return true;
}

bool PostgresReportStore::Migrate(std::string& error)
{
    const auto run = [this, &error](const char* sql) {
        Result result(PQexec(connection_, sql));
        if (!result.Ok()) {
            error = "cannot create or migrate the schema: " + Trimmed(PQerrorMessage(connection_));
        }
        return result.Ok();
    };
    // The advisory lock is released at COMMIT or ROLLBACK, so a second instance waits here until
    // the first has finished migrating and then finds version 1.
    if (!run("BEGIN") || !run(kMigrationLock) ||
        !run("CREATE TABLE IF NOT EXISTS lexora_schema(version integer NOT NULL)")) {
        Result rollback(PQexec(connection_, "ROLLBACK"));
        return false;
    }
    Result version(PQexec(connection_, "SELECT max(version) FROM lexora_schema"));
    // An empty table gives a NULL max, which reads as 0, so the first run creates schema version
    // 1.
    const int found = version.Status() == PGRES_TUPLES_OK && !PQgetisnull(version.handle, 0, 0)
                          ? std::atoi(PQgetvalue(version.handle, 0, 0)) : 0;
    bool migrated = version.Status() == PGRES_TUPLES_OK;
    // A newer schema is refused rather than used, which leaves the database as it is.
    if (found > kReportSchemaVersion) {
        error = "the database's schema version " + std::to_string(found) + " is newer than this program's (" +
                std::to_string(kReportSchemaVersion) + ")";
        migrated = false;
    } else if (migrated && found < 1) {
        migrated = run(kSchemaVersion1);
    }
    if (!migrated || !run("COMMIT")) {
        Result rollback(PQexec(connection_, "ROLLBACK"));
        return false;
    }
    return true;
}

bool PostgresReportStore::Store(const ReportBatch& batch, std::string& error)
{
    // The mutex serialises every use of the single connection, including the reconnect inside
    // Connect.
    const std::lock_guard lock(mutex_);
    if (!Connect(error)) {
        return false;
    }
    if (batch.reports.size() > kMaxBatchReports) {
        error = "a batch holds at most " + std::to_string(kMaxBatchReports) + " reports";
        return false;
    }
    // One statement, so one implicit transaction: the batch's name and its rows, or
    // nothing. A name stored before makes the insert select no rows.
    std::string sql =
        "WITH named AS (INSERT INTO report_batches(origin, number) VALUES($1, $2) ON CONFLICT DO NOTHING "
        "RETURNING 1) ";
    if (batch.reports.empty()) {
        // An empty batch still records its name, so a repeat of it is also seen as stored.
        sql += "SELECT 1";
    } else {
        const std::string insert = MultiRowReportInsert(
            batch.reports.size(), [](int n) { return "$" + std::to_string(n + 2) + "::text"; }, "::timestamptz");
        const size_t values = insert.find(" VALUES ");
        // Turns "INSERT ... VALUES rows" into "INSERT ... SELECT * FROM (VALUES rows) ... WHERE
        // EXISTS", so rows are inserted only when the batch name was new; the +8 skips " VALUES ".
        sql += insert.substr(0, values) + " SELECT * FROM (VALUES " + insert.substr(values + 8) +
               ") AS batch WHERE EXISTS (SELECT 1 FROM named)";
    }
    // These strings must outlive PQexecParams, because `parameters` holds pointers into them and
    // into the batch's own strings.
    const std::string names[] = {std::to_string(batch.origin), std::to_string(batch.number)};
    std::vector<const char*> parameters = {names[0].c_str(), names[1].c_str()};
    for (const UsageReport& report : batch.reports) {
        for (const std::string* value :
             {&report.event, &report.identity, &report.version, &report.receivedAt, &report.clientAddress}) {
            parameters.push_back(value->c_str());
        }
    }
    Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(parameters.size()), nullptr,
                               parameters.data(), nullptr, nullptr, 0));
    if (!result.Ok()) {
        error = Trimmed(PQerrorMessage(connection_));
        // A failed statement on a healthy connection keeps that connection; only a lost one is
        // dropped so that the next call reconnects.
        if (PQstatus(connection_) != CONNECTION_OK) {
            Disconnect();
        }
        return false;
    }
    const auto now = std::chrono::steady_clock::now();
    // The prune runs after a successful store, at most once per hour for this process; each
    // process keeps its own timer.
    if (now - lastPruned_ > std::chrono::hours(1)) {
        lastPruned_ = now;
        const std::string prune =
            std::string("DELETE FROM report_batches WHERE stored_at < now() - interval '") + kBatchMemory + "'";
        Result pruned(PQexec(connection_, prune.c_str()));  // a failure leaves them for the next hour
    }
    return true;
}

std::vector<UsageReport> PostgresReportStore::All(std::string& error)
{
    const std::lock_guard lock(mutex_);
    std::vector<UsageReport> reports;
    if (!Connect(error)) {
        return reports;
    }
    // ORDER BY id returns reports in the order they were inserted; to_char renders each time in
    // UTC as "YYYY-MM-DDTHH:MM:SSZ".
    Result result(PQexec(connection_,
                         "SELECT event, identity, version,"
                         " to_char(received_at AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), client_address"
                         " FROM usage_reports ORDER BY id"));
    // On failure the vector is returned empty and the connection is kept.
    if (result.Status() != PGRES_TUPLES_OK) {
        error = Trimmed(PQerrorMessage(connection_));
        return reports;
    }
    for (int row = 0; row < PQntuples(result.handle); ++row) {
        reports.push_back({PQgetvalue(result.handle, row, 0), PQgetvalue(result.handle, row, 1),
                           PQgetvalue(result.handle, row, 2), PQgetvalue(result.handle, row, 3),
                           PQgetvalue(result.handle, row, 4)});
    }
    return reports;
}

}  // namespace lexora
