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
//   ChineseRecord[chineseCount]     sorted by key (byte order)
//   char blob[blobSize]

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexora::index {

inline constexpr char kMagic[8] = {'L', 'X', 'D', 'I', 'C', 'T', '0', '2'};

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
    uint32_t chineseCount;
    uint32_t blobSize;
    TextRef notice;  // attribution and licence lines of the sources
};

// One headword. `equivalents` holds the ranked Chinese equivalents joined by '\t';
// `commonness` is how common the word is, in hundredths (see the builder).
struct EntryRecord {
    TextRef headword;
    TextRef equivalents;
    uint32_t firstSense;
    uint32_t senseCount;
    uint32_t commonness;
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

// One Chinese word (simplified or traditional), its key with ASCII letters in lower
// case. `readings` holds one line per reading, best first, joined by '\n'; a line is
// the pinyin with tone marks and the ranked English equivalents, joined by '\t'.
// `count` is the word's corpus count, for segmenting phrases.
struct ChineseRecord {
    TextRef key;
    TextRef form;
    TextRef readings;
    uint32_t count;
};

// The file's tables in memory, as the builder fills them and the server reads them.
struct Tables {
    std::vector<EntryRecord> entries;
    std::vector<SynsetRecord> synsets;
    std::vector<uint32_t> senseRefs;
    std::vector<ExceptionRecord> exceptions;
    std::vector<ChineseRecord> chinese;
    std::string blob;
    TextRef notice;

    std::string_view Text(TextRef ref) const { return std::string_view(blob).substr(ref.offset, ref.length); }
};

}  // namespace lexora::index
