#pragma once
// Where usage reports ("fistrun", "start", "quit", "update") end up: a SQLite file
// beside one process, or a PostgreSQL database shared by many. Every value goes in
// as a bound parameter, never as SQL text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lexora {

struct UsageReport {
    std::string event;
    std::string identity;
    std::string version;
    std::string receivedAt;  // UTC, "2026-12-13T09:21:26Z"
    std::string clientAddress;

    bool operator==(const UsageReport&) const = default;
};

// A batch names itself by the process that made it (`origin`, random per process) and
// its number there, so that a batch retried after an unknown outcome (the connection
// broke during the commit) is stored once.
struct ReportBatch {
    uint64_t origin = 0;
    uint64_t number = 0;
    std::vector<UsageReport> reports;
};

// The schema version this program creates and reads. Older schemas are migrated on
// opening; a newer one is refused.
inline constexpr int kReportSchemaVersion = 1;

class ReportStore {
public:
    // A "postgresql://" or "postgres://" URI opens PostgreSQL (credentials from the URI,
    // the PG* variables or ~/.pgpass); anything else is the path of a SQLite file.
    // SQLite is opened and migrated here; PostgreSQL only checks the URI: it connects
    // and migrates on first use and again after each lost connection, so that a service
    // starts while its database is away. Empty with a reason in `error` on failure.
    static std::unique_ptr<ReportStore> Open(const std::string& location, std::string& error);

    virtual ~ReportStore() = default;

    // Stores the whole batch in one transaction, or nothing. True also when a batch of
    // that name was stored before. Called from one thread at a time.
    virtual bool Store(const ReportBatch& batch, std::string& error) = 0;
    // Every stored report in the order stored (for tests and small tools).
    virtual std::vector<UsageReport> All(std::string& error) = 0;
    // The location for logs: a path, or the URI without its password.
    virtual std::string Description() const = 0;

    // One report in a batch of its own (tests and tools).
    bool Record(const UsageReport& report);
    std::vector<UsageReport> All();

protected:
    ReportStore() = default;

private:
    uint64_t recordOrigin_ = 0;
    uint64_t nextRecord_ = 0;
};

bool IsPostgresUri(const std::string& location);
// A random batch origin for one process, from 1 to 2^63 - 1.
uint64_t RandomBatchOrigin();

}  // namespace lexora
