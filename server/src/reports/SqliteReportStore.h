#pragma once
// Usage reports in one SQLite file (WAL mode) beside one process: the default.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "reports/ReportStore.h"

struct sqlite3;

namespace lexora {

class SqliteReportStore final : public ReportStore {
public:
    // Opens or creates the file and creates or migrates its schema.
    static std::unique_ptr<ReportStore> Open(const std::string& path, std::string& error);
    ~SqliteReportStore() override;

    bool Store(const ReportBatch& batch, std::string& error) override;
    std::vector<UsageReport> All(std::string& error) override;
    std::string Description() const override { return path_; }

private:
    SqliteReportStore(sqlite3* database, std::string path) : database_(database), path_(std::move(path)) {}
    bool Execute(const char* sql, std::string& error);
    bool Migrate(std::string& error);

    std::mutex mutex_;
    sqlite3* database_;
    std::string path_;
    std::chrono::steady_clock::time_point lastPruned_{};
};

}  // namespace lexora
