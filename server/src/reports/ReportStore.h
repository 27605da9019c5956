#pragma once
// Usage reports ("fistrun", "start", "quit", "update") kept in SQLite. One
// connection, used by one request at a time; every value goes in as a bound
// parameter, never as SQL text.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lexora {

struct UsageReport {
    std::string event;
    std::string identity;
    std::string version;
    std::string receivedAt;  // UTC, "2026-12-13T09:21:26Z"
    std::string clientAddress;
};

class ReportStore {
public:
    // Opens or creates the database; empty with a reason in `error` on failure.
    static std::unique_ptr<ReportStore> Open(const std::string& path, std::string& error);
    ~ReportStore();
    ReportStore(const ReportStore&) = delete;
    ReportStore& operator=(const ReportStore&) = delete;

    bool Record(const UsageReport& report);
    std::vector<UsageReport> All() const;

private:
    explicit ReportStore(sqlite3* database) : database_(database) {}

    mutable std::mutex mutex_;
    sqlite3* database_;
    sqlite3_stmt* insert_ = nullptr;
};

}  // namespace lexora
