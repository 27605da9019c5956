/*
 * Loads the whole index file into memory, copies the fixed-size tables out of the bytes in the
 * order the header counts them, and keeps what follows as the text blob. Check then validates
 * every reference and sort order before an index is handed out. The look-ups rely on that
 * validation: they binary-search the sorted entry, Chinese and exception tables with
 * std::lower_bound, and index senseRefs and synsets without further bounds checks. All returned
 * string_views point into the blob, so they are usable only while the index they came from lives.
 */
#include "index/DictionaryIndex.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace lexora {
namespace {

// Copies `count` raw records starting at `position` and advances `position` past them; on a short
// input it returns false and leaves both `out` and `position` unchanged.
template <typename Record>
bool ReadArray(const std::string& bytes, size_t& position, uint32_t count, std::vector<Record>& out)
{
    // size_t{count} widens before multiplying, so the product is not cut to 32 bits. For example,
    // 3 entry records of 28 bytes each (five 32-bit fields, two of them in each TextRef) need 84
    // bytes.
    const size_t size = size_t{count} * sizeof(Record);
    if (position + size > bytes.size()) {
        return false;
    }
    out.resize(count);
    if (size > 0) {  // an empty table has no storage to copy to (a null pointer)
        std::memcpy(out.data(), bytes.data() + position, size);
    }
    position += size;
    return true;
}

// Only 'n', 'v' and 'a' get their own ranks; 'r' and any other code share rank 3, so the stable
// sort in BaseFormsOf gives n, v, a, r and keeps ties in file order.
char PartOfSpeechRank(uint32_t partOfSpeech)
{
    switch (partOfSpeech) {
    case 'n': return 0;
    case 'v': return 1;
    case 'a': return 2;
    default: return 3;
    }
}

}  // namespace

std::optional<DictionaryIndex> DictionaryIndex::Load(const std::string& path, std::string& error)
{
    // A folder or device in its place would report any size (a folder on ext4: 2^63 - 1).
    std::error_code notFile;
    std::ifstream file;
    // The error_code overload keeps a failed check from throwing; a failed check leaves `file`
    // closed and ends in the same "cannot open" error.
    if (std::filesystem::is_regular_file(path, notFile)) {
        file.open(path, std::ios::binary);
    }
    if (!file.is_open()) {
        error = "cannot open " + path + " as a file";
        return std::nullopt;
    }
    // The file size comes from seeking to the end, and the whole file is read into one string in a
    // single read.
    file.seekg(0, std::ios::end);
    std::string bytes(static_cast<size_t>(file.tellg()), '\0');
    file.seekg(0);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A read shorter than the reported size sets failbit, so a file that shrank between the seek
    // and the read is refused here.
    if (!file) {
        error = "cannot read " + path;
        return std::nullopt;
    }
    return Parse(std::move(bytes), path, error);
}

std::optional<DictionaryIndex> DictionaryIndex::Parse(std::string bytes, const std::string& name, std::string& error)
{
    index::IndexHeader header{};
    if (bytes.size() < sizeof header) {
        error = name + " is too short to be a dictionary index";
        return std::nullopt;
    }
    // The header is copied out with memcpy rather than reached through a cast, because the
    // string's bytes carry no alignment guarantee for the 32-bit fields.
    std::memcpy(&header, bytes.data(), sizeof header);
    // Only the 8 magic bytes are compared, so an index written with another version string stops
    // here before any count is trusted.
    if (std::memcmp(header.magic, index::kMagic, sizeof header.magic) != 0) {
        error = name + " is not a dictionary index of this version";
        return std::nullopt;
    }
    DictionaryIndex dictionary;
    size_t position = sizeof header;
    // The && chain stops at the first table that does not fit. After the five tables, the bytes
    // left must equal blobSize exactly, so both extra and missing bytes refuse the file. The
    // subtraction cannot wrap, because each ReadArray has kept position within bytes.size().
    const bool complete = ReadArray(bytes, position, header.entryCount, dictionary.tables_.entries) &&
                          ReadArray(bytes, position, header.synsetCount, dictionary.tables_.synsets) &&
                          ReadArray(bytes, position, header.senseRefCount, dictionary.tables_.senseRefs) &&
                          ReadArray(bytes, position, header.exceptionCount, dictionary.tables_.exceptions) &&
                          ReadArray(bytes, position, header.chineseCount, dictionary.tables_.chinese) &&
                          bytes.size() - position == header.blobSize;
    if (!complete) {
        error = name + " is truncated or damaged";
        return std::nullopt;
    }
    // After the erase only the blob is left, so TextRef offsets count from its first byte.
    bytes.erase(0, position);
    dictionary.tables_.blob = std::move(bytes);
    dictionary.tables_.notice = header.notice;
    // Check runs only after the blob and notice are in place, since it measures every reference
    // against them.
    if (!dictionary.Check(error)) {
        error = name + ": " + error;
        return std::nullopt;
    }
    return dictionary;
}

// Every reference must stay inside the file, so that a damaged index is refused at
// start instead of reading out of bounds while serving.
bool DictionaryIndex::Check(std::string& error) const
{
    // The offset is widened to size_t, so offset plus length cannot wrap in 32 bits; the end is
    // exclusive. For example, offset 10 and length 5 pass for a blob of 15 bytes and fail for 14.
    const auto inBlob = [this](index::TextRef ref) { return size_t{ref.offset} + ref.length <= tables_.blob.size(); };
    if (!inBlob(tables_.notice)) {
        error = "notice out of range";
        return false;
    }
    // firstSense plus senseCount must not pass the end of senseRefs; together with the check on
    // each senseRef below, this keeps the unchecked indexing in Find and SenseCount inside both
    // tables.
    for (const auto& entry : tables_.entries) {
        if (!inBlob(entry.headword) || !inBlob(entry.equivalents) ||
            size_t{entry.firstSense} + entry.senseCount > tables_.senseRefs.size()) {
            error = "entry out of range";
            return false;
        }
    }
    for (const auto& synset : tables_.synsets) {
        if (!inBlob(synset.words) || !inBlob(synset.gloss)) {
            error = "synset out of range";
            return false;
        }
    }
    for (uint32_t ref : tables_.senseRefs) {
        if (ref >= tables_.synsets.size()) {
            error = "sense out of range";
            return false;
        }
    }
    for (const auto& exception : tables_.exceptions) {
        if (!inBlob(exception.inflected) || !inBlob(exception.base)) {
            error = "exception out of range";
            return false;
        }
    }
    for (const auto& record : tables_.chinese) {
        if (!inBlob(record.key) || !inBlob(record.form) || !inBlob(record.readings)) {
            error = "Chinese word out of range";
            return false;
        }
    }
    // Look-ups search the tables by halves: out of order, they would miss words silently.
    const auto& entries = tables_.entries;
    // The strict < rejects duplicate headwords as well as disorder, since FindRecord can return
    // only one record per headword.
    for (size_t i = 1; i < entries.size(); ++i) {
        if (!(Text(entries[i - 1].headword) < Text(entries[i].headword))) {
            error = "headwords out of order";
            return false;
        }
    }
    const auto& exceptions = tables_.exceptions;
    // Equal neighbours are allowed here because one inflected form may have several bases, all of
    // which BaseFormsOf collects.
    for (size_t i = 1; i < exceptions.size(); ++i) {
        if (Text(exceptions[i].inflected) < Text(exceptions[i - 1].inflected)) {
            error = "irregular forms out of order";
            return false;
        }
    }
    const auto& chinese = tables_.chinese;
    for (size_t i = 1; i < chinese.size(); ++i) {
        if (!(Text(chinese[i - 1].key) < Text(chinese[i].key))) {
            error = "Chinese words out of order";
            return false;
        }
    }
    return true;
}

const index::EntryRecord* DictionaryIndex::FindRecord(std::string_view headword) const
{
    // lower_bound yields the first headword not less than the key, so an equality test is still
    // needed. For example, "appl" lands on "apple" and gives nullptr, as does a key past the last
    // headword.
    const auto found = std::lower_bound(tables_.entries.begin(), tables_.entries.end(), headword,
        [this](const index::EntryRecord& entry, std::string_view key) { return Text(entry.headword) < key; });
    return found != tables_.entries.end() && Text(found->headword) == headword ? &*found : nullptr;
}

std::optional<DictionaryEntry> DictionaryIndex::Find(std::string_view headword) const
{
    const index::EntryRecord* record = FindRecord(headword);
    if (record == nullptr) {
        return std::nullopt;
    }
    DictionaryEntry entry{Text(record->headword), {}, {}};
    std::string_view equivalents = Text(record->equivalents);
    // Splits on tabs: "学习\t研究" gives two equivalents, a trailing tab adds nothing, and an empty
    // text gives none.
    while (!equivalents.empty()) {
        const size_t tab = equivalents.find('\t');
        entry.equivalents.push_back(equivalents.substr(0, tab));
        equivalents = tab == std::string_view::npos ? std::string_view{} : equivalents.substr(tab + 1);
    }
    // Senses come out in the order the entry's run of senseRefs lists them.
    for (uint32_t i = 0; i < record->senseCount; ++i) {
        const index::SynsetRecord& synset = tables_.synsets[tables_.senseRefs[record->firstSense + i]];
        entry.senses.push_back({static_cast<char>(synset.partOfSpeech), Text(synset.words), Text(synset.gloss)});
    }
    return entry;
}

size_t DictionaryIndex::SenseCount(std::string_view headword, char partOfSpeech) const
{
    const index::EntryRecord* record = FindRecord(headword);
    if (record == nullptr) {
        return 0;
    }
    size_t count = 0;
    for (uint32_t i = 0; i < record->senseCount; ++i) {
        const index::SynsetRecord& synset = tables_.synsets[tables_.senseRefs[record->firstSense + i]];
        // The bool comparison adds 0 or 1 per sense.
        count += synset.partOfSpeech == static_cast<uint32_t>(partOfSpeech);
    }
    return count;
}

double DictionaryIndex::Commonness(std::string_view headword) const
{
    const index::EntryRecord* record = FindRecord(headword);
    // The stored value is in hundredths, so a stored 250 reads as 2.5.
    return record == nullptr ? 0.0 : record->commonness / 100.0;
}

DictionaryIndex::ChineseProbe DictionaryIndex::ProbeChinese(std::string_view key) const
{
    const auto found = std::lower_bound(tables_.chinese.begin(), tables_.chinese.end(), key,
        [this](const index::ChineseRecord& record, std::string_view k) { return Text(record.key) < k; });
    ChineseProbe probe;
    // A key past every stored key is neither found nor a prefix of one, so the probe keeps its
    // defaults.
    if (found == tables_.chinese.end()) {
        return probe;
    }
    const std::string_view first = Text(found->key);
    probe.found = first == key;
    probe.count = probe.found ? found->count : 0;
    // All keys that start with `key` sort directly after `key` itself, so only one record needs to
    // be looked at. If "中" and "中国" are stored, probing "中" gives found and extends. If only "中国"
    // is stored, it gives extends alone, because lower_bound already stands on "中国".
    const auto next = probe.found ? found + 1 : found;
    probe.extends = next != tables_.chinese.end() && Text(next->key).starts_with(key);
    return probe;
}

std::optional<ChineseEntry> DictionaryIndex::FindChinese(std::string_view key) const
{
    const auto found = std::lower_bound(tables_.chinese.begin(), tables_.chinese.end(), key,
        [this](const index::ChineseRecord& record, std::string_view k) { return Text(record.key) < k; });
    if (found == tables_.chinese.end() || Text(found->key) != key) {
        return std::nullopt;
    }
    ChineseEntry entry{Text(found->form), {}};
    std::string_view lines = Text(found->readings);
    while (!lines.empty()) {
        const size_t newline = lines.find('\n');
        std::string_view line = lines.substr(0, newline);
        lines = newline == std::string_view::npos ? std::string_view{} : lines.substr(newline + 1);
        ChineseReading reading;
        // The `first` flag forces one pass even for an empty line, so every line yields a reading.
        // The first tab field becomes the pinyin and the rest become equivalents: "xué xí\tto
        // learn\tto study" gives the pinyin "xué xí" and two equivalents.
        for (bool first = true; !line.empty() || first; first = false) {
            const size_t tab = line.find('\t');
            const std::string_view field = line.substr(0, tab);
            line = tab == std::string_view::npos ? std::string_view{} : line.substr(tab + 1);
            if (first) {
                reading.pinyin = field;
            } else {
                reading.equivalents.push_back(field);
            }
        }
        entry.readings.push_back(std::move(reading));
    }
    return entry;
}

std::vector<std::pair<char, std::string_view>> DictionaryIndex::BaseFormsOf(std::string_view inflected) const
{
    // lower_bound finds the first record for the form; the loop then takes every following record
    // with the same form.
    auto first = std::lower_bound(tables_.exceptions.begin(), tables_.exceptions.end(), inflected,
        [this](const index::ExceptionRecord& record, std::string_view key) { return Text(record.inflected) < key; });
    std::vector<std::pair<char, std::string_view>> bases;
    for (; first != tables_.exceptions.end() && Text(first->inflected) == inflected; ++first) {
        bases.emplace_back(static_cast<char>(first->partOfSpeech), Text(first->base));
    }
    // Reorders the bases to n, v, a, r whatever their order in the file; Lexicon users take the
    // first base that is a headword, so this order decides which base wins.
    std::stable_sort(bases.begin(), bases.end(),
        [](const auto& a, const auto& b) { return PartOfSpeechRank(a.first) < PartOfSpeechRank(b.first); });
    return bases;
}

}  // namespace lexora
