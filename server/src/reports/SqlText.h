#pragma once
// SQL text shared by both report stores. Values never enter it: only placeholders.

#include <string>

namespace lexora {

// "INSERT INTO usage_reports(...) VALUES (p,p,p,p,p),(p,p,p,p,p)…" for `rows` rows, with
// `placeholder(n)` giving the text of parameter n (1-based). `receivedAtCast` follows the
// time's placeholder (PostgreSQL needs its type).
template <typename Placeholder>
std::string MultiRowReportInsert(size_t rows, Placeholder placeholder, const char* receivedAtCast = "")
{
    std::string sql = "INSERT INTO usage_reports(event, identity, version, received_at, client_address) VALUES ";
    int parameter = 0;
    for (size_t row = 0; row < rows; ++row) {
        sql += row == 0 ? "(" : ",(";
        for (int column = 0; column < 5; ++column) {
            sql += placeholder(++parameter);
            if (column == 3) sql += receivedAtCast;
            sql += column == 4 ? ")" : ",";
        }
    }
    return sql;
}

// Batches older than this are forgotten: a retry comes within minutes.
inline constexpr const char* kBatchMemory = "1 day";

}  // namespace lexora
