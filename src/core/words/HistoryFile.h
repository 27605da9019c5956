#pragma once
// The layout of "history.dat": a 64-byte header, then one 74-byte record per entry,
// oldest first, all numbers little-endian. There is no entry count; the file's
// length gives it.

#include "words/WordRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace lexora {

inline constexpr std::string_view kHistoryFileName = "history.dat";
inline constexpr std::size_t kHistoryHeaderSize = 64;
inline constexpr std::size_t kHistoryRecordSize = 74;
// "LexoraDict Search History File. v0.9" padded with spaces to 64 bytes. It is
// written, never checked.
std::string_view HistoryFileHeader();

// Number of records a file of `length` bytes holds: (length - 64) / 74 rounded to
// the nearest whole number, halves to the even one; never below 0, so any file
// shorter than 102 bytes holds none.
std::size_t HistoryRecordCount(std::size_t length);

// The records of a history file. A last record cut short by the end of the file
// reads its missing bytes as zeros.
std::vector<WordRecord> ParseHistoryFile(std::string_view bytes);

// The bytes of a history file holding `records`, laid over `existing` (the file as
// it is now): bytes past the last record are kept, as a writer that does not
// truncate the file leaves them.
std::string ComposeHistoryFile(const std::vector<WordRecord>& records, std::string_view existing);

}  // namespace lexora
