/*
 * Opens the backend chosen by the location's scheme. It also gives tests and tools a one-report
 * Record path with batch names of its own, and the random origin every batch name starts from.
 */
#include "reports/ReportStore.h"

#include <random>

#include "reports/PostgresReportStore.h"
#include "reports/SqliteReportStore.h"

namespace lexora {

bool IsPostgresUri(const std::string& location)
{
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ReportStore> ReportStore::Open(const std::string& location, std::string& error)
{
    if (IsPostgresUri(location)) {
        return PostgresReportStore::Open(location, error);
    }
    return SqliteReportStore::Open(location, error);
}

bool ReportStore::Record(const UsageReport& report)
{
    // Zero marks an origin not yet drawn, and RandomBatchOrigin never returns zero. Numbers count
    // up from 0 on this object, so Record calls never reuse a name.
    if (recordOrigin_ == 0) {
        recordOrigin_ = RandomBatchOrigin();  // batch names of its own per store object
    }
    std::string ignored;
    return Store({recordOrigin_, nextRecord_++, {report}}, ignored);
}

std::vector<UsageReport> ReportStore::All()
{
    std::string ignored;
    return All(ignored);
}

uint64_t RandomBatchOrigin()
{
    std::random_device random;
    // The mask clears the top bit so the value fits a signed 64-bit column, and the OR of 1 makes
    // it odd and therefore nonzero.
    return ((static_cast<uint64_t>(random()) << 32 | random()) & INT64_MAX) | 1;  // fits a signed 64-bit column
}

}  // namespace lexora
