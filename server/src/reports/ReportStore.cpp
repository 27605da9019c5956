#include "reports/ReportStore.h"

#include <sqlite3.h>

namespace lexora {
namespace {

constexpr const char* kSchema =
    "PRAGMA journal_mode=WAL;"
    "PRAGMA synchronous=NORMAL;"
    "CREATE TABLE IF NOT EXISTS usage_reports("
    " id INTEGER PRIMARY KEY,"
    " event TEXT NOT NULL,"
    " identity TEXT NOT NULL,"
    " version TEXT NOT NULL,"
    " received_at TEXT NOT NULL,"
    " client_address TEXT NOT NULL);";

std::string Column(sqlite3_stmt* statement, int column)
{
    const auto* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

std::unique_ptr<ReportStore> ReportStore::Open(const std::string& path, std::string& error)
{
    sqlite3* database = nullptr;
    if (sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot open report database " + path + ": " + sqlite3_errmsg(database);
        sqlite3_close(database);
        return nullptr;
    }
    std::unique_ptr<ReportStore> store(new ReportStore(database));
    sqlite3_busy_timeout(database, 5000);
    const char* insert =
        "INSERT INTO usage_reports(event, identity, version, received_at, client_address) VALUES(?, ?, ?, ?, ?)";
    if (sqlite3_exec(database, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(database, insert, -1, &store->insert_, nullptr) != SQLITE_OK) {
        error = "cannot prepare report database " + path + ": " + sqlite3_errmsg(database);
        return nullptr;
    }
    return store;
}

ReportStore::~ReportStore()
{
    sqlite3_finalize(insert_);
    sqlite3_close(database_);
}

bool ReportStore::Record(const UsageReport& report)
{
    const std::lock_guard lock(mutex_);
    int column = 0;
    for (const std::string* value :
         {&report.event, &report.identity, &report.version, &report.receivedAt, &report.clientAddress}) {
        sqlite3_bind_text(insert_, ++column, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT);
    }
    const bool stored = sqlite3_step(insert_) == SQLITE_DONE;
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
    return stored;
}

std::vector<UsageReport> ReportStore::All() const
{
    const std::lock_guard lock(mutex_);
    std::vector<UsageReport> reports;
    sqlite3_stmt* select = nullptr;
    const char* query =
        "SELECT event, identity, version, received_at, client_address FROM usage_reports ORDER BY id";
    if (sqlite3_prepare_v2(database_, query, -1, &select, nullptr) == SQLITE_OK) {
        while (sqlite3_step(select) == SQLITE_ROW) {
            reports.push_back({Column(select, 0), Column(select, 1), Column(select, 2), Column(select, 3),
                               Column(select, 4)});
        }
    }
    sqlite3_finalize(select);
    return reports;
}

}  // namespace lexora
