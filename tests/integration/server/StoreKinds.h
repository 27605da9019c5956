#pragma once
// The two report stores, for tests that run against both: a SQLite file in a temporary
// folder, and a fresh database in the shared test PostgreSQL cluster.

#include <gtest/gtest.h>

#include <string>

#include "PostgresCluster.h"
#include "TemporaryFolder.h"

namespace lexora::test {

enum class StoreKind { Sqlite, Postgres };

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info)
{
    return info.param == StoreKind::Sqlite ? "SQLite" : "PostgreSQL";
}

// A new, empty store location of `kind`; SQLite's file goes into `folder`.
inline std::string FreshStore(StoreKind kind, const lexora::testing::TemporaryFolder& folder)
{
    return kind == StoreKind::Sqlite ? (folder.Path() / "reports.sqlite3").string()
                                     : PostgresCluster::Shared().NewDatabase();
}

#define LEXORA_BOTH_STORES(suite) \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreKindName)

}  // namespace lexora::test
