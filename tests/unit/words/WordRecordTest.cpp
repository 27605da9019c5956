/*
 * Tests the rules for stored words and the history file. It covers which words are accepted, how a
 * 60-byte word field is shown and built, and how a file's length gives its record count. It also
 * checks that writing keeps the old bytes past the written records, and that a history file that
 * cannot be read is never written over. Most tests are case tables; each table goes through one
 * function and prints the input of any case that fails.
 */
#include "SimulatedTime.h"
#include "WordsTestDoubles.h"
#include "PlatformAnsiCodec.h"
#include "words/HistoryFile.h"
#include "words/SearchHistory.h"
#include "words/WordRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace lexora {
namespace {

// Only ASCII letters, '-' and '\'' pass, and the empty string counts as valid. "[", "`", "@" and
// "{" are the ASCII characters just outside the letter ranges, so they test the range bounds. The
// curly apostrophe, digits, spaces, non-ASCII letters and an embedded NUL all fail.
TEST(IsValidWordTest, AcceptsLettersHyphenAndApostropheOnly)
{
    struct Case {
        std::string word;
        bool valid;
    };
    const Case cases[] = {
        {"apple", true},       {"Apple", true},        {"APPLE", true},        {"", true},
        {"x-ray", true},       {"o'clock", true},      {"-'", true},           {"ice cream", false},
        {"ice%20cream", false}, {"a&b", false},        {"b2b", false},         {"café", false},
        {"苹果", false},        {"it’s", false},        {"apple ", false},      {std::string("a\0b", 3), false},
        {"[", false},          {"`", false},           {"@", false},           {"{", false},
    };
    for (const Case& c : cases) {
        // The word is printed in quotes, so an empty word or a trailing space can be seen when a
        // case fails.
        EXPECT_EQ(IsValidWord(c.word), c.valid) << '"' << c.word << '"';
    }
}

// Pads the given bytes with spaces to kWordFieldSize, or cuts them to it, and copies them into
// Word. For example "apple" becomes "apple" followed by 55 spaces.
WordRecord RecordWithField(std::string bytes)
{
    WordRecord record;
    bytes.resize(kWordFieldSize, ' ');
    std::copy(bytes.begin(), bytes.end(), record.Word.begin());
    return record;
}

// Leading spaces are trimmed, NUL bytes are dropped even mid-word, and a value-initialised record
// shows as empty. Non-ASCII bytes are decoded through the codec, not copied as they are.
TEST(DisplayFormTest, TrimsSpacesDropsNulAndDecodesTheCodePage)
{
    PlatformAnsiCodec codec;
    struct Case {
        WordRecord record;
        std::string shown;
    };
    const Case cases[] = {
        {RecordWithField("apple"), "apple"},
        {RecordWithField("  apple"), "apple"},
        {RecordWithField(""), ""},
        {WordRecord{}, ""},  // never filled: 60 NUL bytes
        {RecordWithField(std::string("ap\0ple", 6)), "apple"},
        {RecordWithField("\xC6\xBB\xB9\xFB"), "苹果"},  // written by a copy that stored Chinese text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DisplayFormOf(c.record, codec), c.shown);
    }
}

// chinese31 is 31 two-byte pairs, 62 bytes. Cut at 60 it keeps 30 whole pairs. With a leading "q"
// it is 63 bytes: "q" plus 29 pairs is 59 bytes, and byte 60 would be half of the next pair. So 59
// bytes are kept and one space fills the field.
TEST(WordFieldTest, PadsWithSpacesAndCutsAtSixtyBytesWithoutSplittingACharacter)
{
    struct Case {
        std::string ansi;
        std::string field;
    };
    const std::string letters61(61, 'q');
    const std::string chinese31 = [] {
        std::string text;
        for (int i = 0; i < 31; ++i) {
            text += "\xC6\xBB";
        }
        return text;
    }();
    const Case cases[] = {
        {"apple", "apple" + std::string(55, ' ')},
        {"", std::string(60, ' ')},
        {letters61, std::string(60, 'q')},
        {chinese31, chinese31.substr(0, 60)},
        {"q" + chinese31, "q" + chinese31.substr(0, 58) + " "},
    };
    for (const Case& c : cases) {
        // MakeWordField returns the byte array of the field, turned into a string so it can be
        // compared.
        const auto field = MakeWordField(c.ansi);
        EXPECT_EQ(std::string(field.begin(), field.end()), c.field) << c.ansi;
    }
}

// A 64-byte header is followed by 74-byte records, and count = (length − 64) / 74 rounded half to
// even; a length under the header gives 0. For example, 101 gives 37/74 = 0.5, which rounds to 0,
// while 102 gives 1. 64+74+37 gives 1.5, which rounds to 2, and 64+148+37 gives 2.5, which also
// rounds to 2.
TEST(HistoryFileTest, RecordCountFollowsTheLengthRoundingHalvesToEven)
{
    struct Case {
        std::size_t length;
        std::size_t records;
    };
    const Case cases[] = {
        {0, 0},   {50, 0},  {64, 0},           {100, 0},          {101, 0},  // 37 of 74 bytes: half, to even 0
        {102, 1}, {138, 1}, {64 + 74 + 36, 1}, {64 + 74 + 37, 2},  // 1.5 goes to 2
        {64 + 2 * 74 + 37, 2},                 // 2.5 goes to 2
        {64 + 2 * 74 + 38, 3}, {64 + 12 * 74, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HistoryRecordCount(c.length), c.records) << c.length;
        // Files of 'x' bytes parse to the same count, so parsing goes by length alone and does not
        // look at the content.
        EXPECT_EQ(ParseHistoryFile(std::string(c.length, 'x')).size(), c.records) << c.length;
    }
}

// A record is 60 word bytes, a 4-byte count, an 8-byte LastLookup and 2 bytes of EmptyAudioPlayer.
// 64+74+62 bytes leaves 136 record bytes, 1.84 records, which rounds to 2. The second record is 62
// bytes long, and parsing fills the rest of it with zeros.
TEST(HistoryFileTest, ACutLastRecordReadsItsMissingBytesAsZeros)
{
    // The fields are Word, LookupCount, LastLookup and EmptyAudioPlayer. LastLookup is non-zero so
    // that a zero-filled value can be told apart from it.
    WordRecord full{MakeWordField("apple"), 7, 46369.375, kFileTrue};
    // With no older bytes, the result is a header plus two records: 64 + 148 = 212 bytes.
    std::string bytes = ComposeHistoryFile({full, full}, {});
    bytes.resize(64 + 74 + 62);  // the second record keeps its word and half its count

    const auto records = ParseHistoryFile(bytes);

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], full);
    EXPECT_EQ(records[1].Word, full.Word);
    EXPECT_EQ(records[1].LookupCount, 7);  // 07 00 read, the missing 00 00 as zeros
    EXPECT_EQ(records[1].LastLookup, 0.0);
    EXPECT_EQ(records[1].EmptyAudioPlayer, kFileFalse);
}

TEST(HistoryFileTest, WritingKeepsTheBytesPastTheLastRecordAndAnyHeaderIsReadAlike)
{
    const WordRecord apple{MakeWordField("apple"), 1, 46369.375, kFileFalse};
    // 22 characters of text plus 42 '!' make an old header of exactly 64 bytes, different from
    // HistoryFileHeader. After it come two old records and a 4-byte tail: 216 bytes in all.
    const std::string older = "Some other header text" + std::string(42, '!') + std::string(74 * 2, 'r') + "tail";

    const std::string bytes = ComposeHistoryFile({apple}, older);

    // The output keeps the older length: the header and the one new record are written over the
    // old bytes, and nothing is cut.
    EXPECT_EQ(bytes.size(), older.size());
    EXPECT_EQ(bytes.substr(0, 64), HistoryFileHeader());
    EXPECT_EQ(bytes.substr(64 + 74), older.substr(64 + 74));  // second old record and tail untouched
    EXPECT_EQ(ParseHistoryFile(bytes).front(), apple);
    EXPECT_EQ(ParseHistoryFile(older).size(), 2u);  // the header is never checked
}

// A history file that is there but cannot be read loads as no history; saving the
// new list over it would lose every record it holds.
TEST(SearchHistoryTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    testing::SimulatedTime time;
    testing::MemoryFileSystem files;
    PlatformAnsiCodec codec;
    const std::string path = "/opt/lexora/history.dat";
    files.files[path] = "records written elsewhere";
    // The file exists and IsRegularFile says so, but ReadFile fails for it.
    files.unreadable.insert(path);
    SearchHistory history(files, codec, time, "/opt/lexora");
    history.LoadHistory();

    history.AddToHistory("apple", false);

    EXPECT_EQ(history.Count(), 1);
    // The write counter also counts failed attempts, so 0 writes means no write was even tried.
    EXPECT_FALSE(history.SaveHistory());
    EXPECT_EQ(files.writes, 0);
    EXPECT_EQ(files.files[path], "records written elsewhere");
}

}  // namespace
}  // namespace lexora
