/*
 * Converts between the bytes of the history file and WordRecord values. Each 74-byte record holds
 * the word field, a 4-byte count, an 8-byte date and a 2-byte flag at fixed offsets, and these are
 * read and written byte by byte in little-endian order, so the host's byte order does not matter.
 * Parsing derives the record count from the file length and pads a short tail with zeros.
 * Composing lays the header and the records over the existing bytes, keeping whatever lies past
 * the last record.
 */
#include "words/HistoryFile.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lexora {
namespace {

constexpr std::string_view kHeaderText = "LexoraDict Search History File. v0.9";
// The count follows the word field directly. Since the static_assert makes the flag's two bytes
// end the 74-byte record, the word field is 74 - 2 - 8 - 4 = 60 bytes.
constexpr std::size_t kCountOffset = kWordFieldSize;
constexpr std::size_t kDateOffset = kCountOffset + 4;
constexpr std::size_t kFlagOffset = kDateOffset + 8;
static_assert(kFlagOffset + 2 == kHistoryRecordSize);

std::uint64_t ReadLittleEndian(const char* bytes, std::size_t size)
{
    std::uint64_t value = 0;
    // Walks from the last byte down, so the byte at offset 0 ends up lowest: bytes 01 02 give
    // 0x0201.
    for (std::size_t i = size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

void WriteLittleEndian(char* bytes, std::uint64_t value, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        // Writes the lowest byte first; bits above `size` bytes are dropped.
        bytes[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

WordRecord ParseRecord(const char* bytes)
{
    WordRecord record;
    std::memcpy(record.Word.data(), bytes, kWordFieldSize);
    record.LookupCount = static_cast<std::int32_t>(ReadLittleEndian(bytes + kCountOffset, 4));
    // The 64 bits are taken as the double's own bits, with no numeric conversion, so the date
    // round-trips exactly with ComposeRecord.
    record.LastLookup = std::bit_cast<double>(ReadLittleEndian(bytes + kDateOffset, 8));
    record.EmptyAudioPlayer = static_cast<std::int16_t>(ReadLittleEndian(bytes + kFlagOffset, 2));
    return record;
}

void ComposeRecord(const WordRecord& record, char* bytes)
{
    std::memcpy(bytes, record.Word.data(), kWordFieldSize);
    // A negative count passes through uint32 as its two's-complement bits and reads back the same
    // through the int32 cast in ParseRecord.
    WriteLittleEndian(bytes + kCountOffset, static_cast<std::uint32_t>(record.LookupCount), 4);
    WriteLittleEndian(bytes + kDateOffset, std::bit_cast<std::uint64_t>(record.LastLookup), 8);
    WriteLittleEndian(bytes + kFlagOffset, static_cast<std::uint16_t>(record.EmptyAudioPlayer), 2);
}

}  // namespace

std::string_view HistoryFileHeader()
{
    // Built once, on the first call; the function-local static is initialised once even with
    // concurrent callers.
    static const std::string header = [] {
        std::string text(kHeaderText);
        text.resize(kHistoryHeaderSize, ' ');
        return text;
    }();
    return header;
}

std::size_t HistoryRecordCount(std::size_t length)
{
    if (length <= kHistoryHeaderSize) {
        return 0;
    }
    const std::size_t body = length - kHistoryHeaderSize;
    std::size_t count = body / kHistoryRecordSize;
    const std::size_t twiceRest = 2 * (body % kHistoryRecordSize);
    // Rounds half to even. At length 175 the body is 111, count 1 and twiceRest 74 with an odd
    // count, so 2. At length 101 the body is 37 with count 0 (even), so it stays 0. At length 102,
    // twiceRest is 76 > 74, so 1.
    if (twiceRest > kHistoryRecordSize || (twiceRest == kHistoryRecordSize && count % 2 == 1)) {
        ++count;
    }
    return count;
}

std::vector<WordRecord> ParseHistoryFile(std::string_view bytes)
{
    const std::size_t count = HistoryRecordCount(bytes.size());
    // The rounding may count a last record that the file holds only in part.
    std::string padded(bytes);
    // Grows the copy only as far as the rounded count needs; a longer file keeps its length.
    padded.resize(std::max(padded.size(), kHistoryHeaderSize + count * kHistoryRecordSize), '\0');
    std::vector<WordRecord> records;
    records.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        records.push_back(ParseRecord(padded.data() + kHistoryHeaderSize + i * kHistoryRecordSize));
    }
    return records;
}

std::string ComposeHistoryFile(const std::vector<WordRecord>& records, std::string_view existing)
{
    std::string bytes(existing);
    // Only ever grows, so bytes of the existing file beyond the records are left in place.
    bytes.resize(std::max(bytes.size(), kHistoryHeaderSize + records.size() * kHistoryRecordSize), '\0');
    // The first 64 bytes are always rewritten with the header, whatever the existing file held
    // there.
    std::copy(HistoryFileHeader().begin(), HistoryFileHeader().end(), bytes.begin());
    for (std::size_t i = 0; i < records.size(); ++i) {
        ComposeRecord(records[i], bytes.data() + kHistoryHeaderSize + i * kHistoryRecordSize);
    }
    return bytes;
}

}  // namespace lexora
