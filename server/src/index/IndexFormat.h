#pragma once
// Layout of the dictionary index file ("lexora-dict.idx"), written by the index
// builder and read by the server. All numbers are little-endian 32-bit; texts live
// in one UTF-8 blob at the end and are referenced by offset and length.
//
//   IndexHeader
//   EntryRecord[entryCount]        sorted by headword (byte order)
//   SynsetRecord[synsetCount]
//   uint32_t senseRefs[senseRefCount]   synset indices, per entry in reading order
//   ExceptionRecord[exceptionCount] sorted by inflected form, then part of speech
//   char blob[blobSize]

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::index {

inline constexpr char kMagic[8] = {'L', 'X', 'D', 'I', 'C', 'T', '0', '1'};

struct TextRef {
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct IndexHeader {
    char magic[8];
    uint32_t entryCount;
    uint32_t synsetCount;
    uint32_t senseRefCount;
    uint32_t exceptionCount;
    uint32_t blobSize;
    TextRef notice;  // attribution and licence lines of the sources
};

// One headword. `equivalents` holds the ranked Chinese equivalents joined by '\t'.
struct EntryRecord {
    TextRef headword;
    TextRef equivalents;
    uint32_t firstSense;
    uint32_t senseCount;
};

// Parts of speech as WordNet writes them: 'n', 'v', 'a' (satellites included), 'r'.
struct SynsetRecord {
    TextRef words;  // the synset's words joined by ", "
    TextRef gloss;
    uint32_t partOfSpeech;
};

struct ExceptionRecord {
    TextRef inflected;
    TextRef base;
    uint32_t partOfSpeech;
};

// The file's tables in memory, as the builder fills them and the server reads them.
struct Tables {
    std::vector<EntryRecord> entries;
    std::vector<SynsetRecord> synsets;
    std::vector<uint32_t> senseRefs;
    std::vector<ExceptionRecord> exceptions;
    std::string blob;
    TextRef notice;

    std::string_view Text(TextRef ref) const { return std::string_view(blob).substr(ref.offset, ref.length); }
};

}  // namespace lexora::index
