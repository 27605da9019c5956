/*
 * SQLite backend. Open opens or creates the file, turns on WAL with a busy timeout, and migrates
 * the schema inside a write transaction. Store writes a batch in one transaction: it first records
 * the batch name in report_batches, treating an existing name as already stored, then inserts
 * reports in multi-row statements, prunes old batch names at most hourly, and commits. A failure
 * at any step rolls the whole batch back. mutex_ serializes Store and All on the single
 * connection.
 */
#include "reports/SqliteReportStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <string_view>

#include "reports/SqlText.h"

namespace lexora {
namespace {

// Version 0 is the table alone, as the first servers made it.
constexpr const char* kSchemaVersion1 =
    "CREATE TABLE IF NOT EXISTS usage_reports("
    " id INTEGER PRIMARY KEY,"
    " event TEXT NOT NULL,"
    " identity TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " received_at TEXT NOT NULL,"
    " client_address TEXT NOT NULL);"
    // Counts per day and event, unique machines per day: covered by one index.
    "CREATE INDEX IF NOT EXISTS usage_reports_time ON usage_reports(received_at, event, identity);"
    // Machines over any period, one machine's reports.
    "CREATE INDEX IF NOT EXISTS usage_reports_machine ON usage_reports(identity, received_at);"
    "CREATE TABLE IF NOT EXISTS report_batches("
    " origin INTEGER NOT NULL,"
    " number INTEGER NOT NULL,"
    " stored_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%SZ', 'now')),"
    " PRIMARY KEY(origin, number)) WITHOUT ROWID;"
    "PRAGMA user_version = 1;";

// A batch of 250 reports, for example, is inserted as statements of 100, 100 and 50 rows.
constexpr size_t kRowsPerStatement = 100;  // 500 parameters, far below SQLite's limit

// Finalizes on every return path; finalizing a null handle is a no-op in SQLite.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement() { sqlite3_finalize(handle); }
};

// A NULL column becomes an empty string.
std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::unique_ptr<ReportStore> SqliteReportStore::Open(const std::string& path, std::string& error)
{
    sqlite3* database = nullptr;
    // SQLite usually hands back a handle even when opening fails; it is read for the message and
    // then closed.
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open report database " + path + ": " + sqlite3_errmsg(database);
        sqlite3_close(database);
        return nullptr;
    }
    // From here the store owns the handle, so the failure return below closes it through the
    // destructor.
    std::unique_ptr<SqliteReportStore> store(new SqliteReportStore(database, path));
    // Waits up to 5 s for another connection's lock rather than failing at once with a busy error.
    sqlite3_busy_timeout(database, 5000);
    std::string reason;
    if (!store->Execute("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", reason) || !store->Migrate(reason)) {
        error = "cannot prepare report database " + path + ": " + reason;
        return nullptr;
    }
    return store;
}

SqliteReportStore::~SqliteReportStore() { sqlite3_close(database_); }

bool SqliteReportStore::Execute(const char* sql, std::string& error)
{
    if (sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    error = sqlite3_errmsg(database_);
    return false;
}

bool SqliteReportStore::Migrate(std::string& error)
{
    // The write lock is taken before the version is read, so two processes cannot both migrate.
    if (!Execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    Statement version;
    sqlite3_prepare_v2(database_, "PRAGMA user_version", -1, &version.handle, nullptr);
    // A version that cannot be read becomes -1, which makes migrated false and leads to a
    // rollback.
    const int found = version.handle && sqlite3_step(version.handle) == SQLITE_ROW
                          ? sqlite3_column_int(version.handle, 0) : -1;
    bool migrated = found >= 0;
    if (found > kReportSchemaVersion) {
        error = "its schema version " + std::to_string(found) + " is newer than this program's (" +
                std::to_string(kReportSchemaVersion) + ")";
        migrated = false;
    } else if (found >= 0 && found < 1) {
        migrated = Execute(kSchemaVersion1, error);
    }
    std::string ignored;
    // The rollback's own error is discarded so that error keeps the first reason.
    return migrated ? Execute("COMMIT", error) : (Execute("ROLLBACK", ignored), false);
}

bool SqliteReportStore::Store(const ReportBatch& batch, std::string& error)
{
    const std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so a busy database fails here, before any row
    // is written.
    if (!Execute("BEGIN IMMEDIATE", error)) {
        return false;
    }
    // The message is read before the rollback so that it describes the step that failed.
    const auto fail = [&] {
        error = sqlite3_errmsg(database_);
        std::string ignored;
        Execute("ROLLBACK", ignored);
        return false;
    };
    Statement mark;
    if (sqlite3_prepare_v2(database_, "INSERT OR IGNORE INTO report_batches(origin, number) VALUES(?, ?)", -1,
                           &mark.handle, nullptr) != SQLITE_OK) {
        return fail();
    }
    sqlite3_bind_int64(mark.handle, 1, static_cast<sqlite3_int64>(batch.origin));
    sqlite3_bind_int64(mark.handle, 2, static_cast<sqlite3_int64>(batch.number));
    if (sqlite3_step(mark.handle) != SQLITE_DONE) {
        return fail();
    }
    // INSERT OR IGNORE changes no row when (origin, number) already exists, meaning the batch was
    // stored before. The rollback then leaves the data as it was, and Store reports success if the
    // rollback succeeds.
    if (sqlite3_changes(database_) == 0) {  // stored before
        return Execute("ROLLBACK", error);
    }
    for (size_t first = 0; first < batch.reports.size(); first += kRowsPerStatement) {
        const size_t rows = std::min(kRowsPerStatement, batch.reports.size() - first);
        Statement insert;
        // Every placeholder is a plain "?", numbered by binding position.
        const std::string sql = MultiRowReportInsert(rows, [](int) { return "?"; });
        if (sqlite3_prepare_v2(database_, sql.c_str(), static_cast<int>(sql.size()), &insert.handle, nullptr) !=
            SQLITE_OK) {
            return fail();
        }
        int parameter = 0;
        for (size_t row = first; row < first + rows; ++row) {
            const UsageReport& report = batch.reports[row];
            for (const std::string* value :
                 {&report.event, &report.identity, &report.version, &report.receivedAt, &report.clientAddress}) {
                // SQLITE_STATIC binds without copying. This works because the batch outlives the
                // step and the statement is finalized at the end of each chunk.
                sqlite3_bind_text(insert.handle, ++parameter, value->data(), static_cast<int>(value->size()),
                                  SQLITE_STATIC);
            }
        }
        if (sqlite3_step(insert.handle) != SQLITE_DONE) {
            return fail();
        }
    }
    // Prunes at most once an hour per store object, and lastPruned_ starts at the clock's default
    // time point. A prune failure fails the whole batch.
    const auto now = std::chrono::steady_clock::now();
    if (now - lastPruned_ > std::chrono::hours(1)) {
        lastPruned_ = now;
        // stored_at and the cutoff use the same text format, so string comparison orders them by
        // time.
        const std::string prune = std::string("DELETE FROM report_batches WHERE stored_at < strftime('%Y-%m-%dT%H:%M:%SZ', 'now', '-") +
                                  kBatchMemory + "')";
        if (!Execute(prune.c_str(), error)) {
            return fail();
        }
    }
    // A failed COMMIT goes through fail, which records the message and rolls back.
    return Execute("COMMIT", error) || fail();
}

std::vector<UsageReport> SqliteReportStore::All(std::string& error)
{
    const std::lock_guard lock(mutex_);
    std::vector<UsageReport> reports;
    Statement select;
    // Ordering by id returns reports in insertion order.
    const char* query =
        "SELECT event, identity, version, received_at, client_address FROM usage_reports ORDER BY id";
    if (sqlite3_prepare_v2(database_, query, -1, &select.handle, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(database_);
        return reports;
    }
    // The first result other than a row ends the list; an error in stepping is not written to
    // error.
    while (sqlite3_step(select.handle) == SQLITE_ROW) {
        reports.push_back({Column(select.handle, 0), Column(select.handle, 1), Column(select.handle, 2),
                           Column(select.handle, 3), Column(select.handle, 4)});
    }
    return reports;
}

}  // namespace lexora
