#pragma once
// Usage reports in PostgreSQL through libpq, shared by any number of server processes.
// The connection is made, and the schema created or migrated, on first use and again
// after the connection is lost; until then Store fails and the caller keeps the batch.

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "reports/ReportStore.h"

struct pg_conn;

namespace lexora {

class PostgresReportStore final : public ReportStore {
public:
    // Checks the URI only; empty with a reason when it is not one libpq reads.
    static std::unique_ptr<ReportStore> Open(const std::string& uri, std::string& error);
    ~PostgresReportStore() override;

    bool Store(const ReportBatch& batch, std::string& error) override;
    std::vector<UsageReport> All(std::string& error) override;
    std::string Description() const override { return description_; }

private:
    explicit PostgresReportStore(std::string uri);
    bool Connect(std::string& error);
    bool Migrate(std::string& error);
    void Disconnect();

    std::mutex mutex_;
    std::string uri_;
    std::string description_;
    pg_conn* connection_ = nullptr;
    std::chrono::steady_clock::time_point lastPruned_{};
};

// `uri` without its password (in the user part or as a "password" parameter): the form
// that may be logged.
std::string WithoutPassword(const std::string& uri);

}  // namespace lexora
