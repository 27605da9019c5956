// The history store on real files in a temporary folder, with the real code page
// conversion.

#include "FilePermissions.h"
#include "SimulatedTime.h"
#include "TemporaryFolder.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/PosixFileSystem.h"
#include "words/HistoryFile.h"
#include "words/SearchHistory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Reads whitespace-separated tokens and parses each one as base 16 into a single byte, so the
// double spaces in the fixtures change nothing. For example, "0a 1f" gives two bytes.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    std::istringstream in{std::string(hex)};
    std::string pair;
    while (in >> pair) {
        bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    }
    return bytes;
}

// Repeats hexByte count times with a trailing space after each copy, so the result joins onto the
// next hex text without merging tokens. For example, Padding(2, "20") gives "20 20 ".
std::string Padding(std::size_t count, const char* hexByte)
{
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += std::string(hexByte) + " ";
    }
    return hex;
}

// "LexoraDict Search History File. v0.9" and 28 spaces.
const std::string kHeaderHex =
    "4c 65 78 6f 72 61 44 69 63 74 20 53 65 61 72 63 68 20 48 69 73 74 6f 72 79 20 46 69 6c 65 2e 20 76 30 2e 39 " +
    Padding(28, "20");

// Three records as another copy of the program wrote them: "apple" looked up three
// times with an empty audio heading on 2025-12-09 12:00; "苹果" once on 2025-12-10
// 06:00; an entry that was never filled.
const std::string kWrittenElsewhereHex = kHeaderHex +
    "61 70 70 6c 65 " + Padding(55, "20") + "03 00 00 00  00 00 00 00 10 76 e6 40  ff ff " +
    "c6 bb b9 fb " + Padding(56, "20") + "01 00 00 00  00 00 00 00 28 76 e6 40  00 00 " +
    Padding(60, "00") + "00 00 00 00  00 00 00 00 00 00 00 00  00 00";

// "apple" (empty audio heading) at 2026-12-13 09:00:00, then "Zoo" at 09:00:30.
const std::string kWrittenHereHex = kHeaderHex +
    "61 70 70 6c 65 " + Padding(55, "20") + "01 00 00 00  00 00 00 00 2c a4 e6 40  ff ff " +
    "5a 6f 6f " + Padding(57, "20") + "01 00 00 00  83 2d d8 02 2c a4 e6 40  00 00";

// Each test gets its own new folder, which the destructor removes, and builds SearchHistory
// objects over the real file system, the iconv codec and one shared simulated clock.
class HistoryStoreTest : public ::testing::Test {
protected:
    HistoryStoreTest()
    {
        std::string pattern = (fs::temp_directory_path() / "lexora-history-XXXXXX").string();
        // mkdtemp replaces the X's in place with a unique suffix and creates the folder, so tests
        // never share files.
        folder_ = ::mkdtemp(pattern.data());
    }
    ~HistoryStoreTest() override { fs::remove_all(folder_); }

    // Every history opened here shares the fixture's file system, codec and clock. A second Open
    // on the same folder therefore acts like a restart of the program, and advancing time_ affects
    // all open histories.
    std::unique_ptr<SearchHistory> Open(const std::string& folder)
    {
        return std::make_unique<SearchHistory>(files_, codec_, time_, folder);
    }
    std::unique_ptr<SearchHistory> Open() { return Open(folder_.string()); }

    fs::path FilePath() const { return folder_ / "history.dat"; }
    void WriteFile(const std::string& bytes) const
    {
        // The stream is a temporary, so it is closed and flushed at the end of this statement,
        // before the test opens a history.
        std::ofstream(FilePath(), std::ios::binary) << bytes;
    }
    std::string ReadFile() const
    {
        std::ifstream in(FilePath(), std::ios::binary);
        // Takes the raw bytes with no text translation. A missing file reads as an empty string.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Collects DisplayWord for indexes 0 to Count() - 1, which is what users see, not the padded
    // stored field.
    static std::vector<std::string> Words(const SearchHistory& history)
    {
        std::vector<std::string> words;
        for (std::int32_t i = 0; i < history.Count(); ++i) {
            words.push_back(history.DisplayWord(i));
        }
        return words;
    }
    // Maps 1 to "worda", 2 to "wordb", and so on. For example, Numbered(2, 4) gives wordb, wordc,
    // wordd. Only 1 to 26 give letters.
    static std::vector<std::string> Numbered(int from, int to)
    {
        std::vector<std::string> words;
        for (int i = from; i <= to; ++i) {
            words.push_back("word" + std::string(1, static_cast<char>('a' + i - 1)));
        }
        return words;
    }

    SimulatedTime time_;  // 2026-12-13 09:00:00
    // The history and the file helpers above work on the same real files.
    PosixFileSystem files_;
    IconvAnsiCodec codec_;
    fs::path folder_;
};

TEST_F(HistoryStoreTest, LoadsAFileWrittenElsewhereAndSavesTheSameBytes)
{
    const std::string fixture = FromHex(kWrittenElsewhereHex);
    // The fixture is a 64-byte header followed by three 74-byte records, 286 bytes in all. A slip
    // in the hex would fail here instead of in the parser checks.
    ASSERT_EQ(fixture.size(), 64u + 3 * 74u);
    WriteFile(fixture);

    auto history = Open();
    history->LoadHistory();

    EXPECT_EQ(Words(*history), (std::vector<std::string>{"apple", "苹果", ""}));
    const auto& list = history->WordList();
    EXPECT_EQ(list[0].LookupCount, 3);
    EXPECT_EQ(ToCivil(FromOleDate(list[0].LastLookup)), (LocalDateTime{2025, 12, 9, 12, 0, 0, 0}));
    EXPECT_EQ(list[0].EmptyAudioPlayer, kFileTrue);
    EXPECT_EQ(ToCivil(FromOleDate(list[1].LastLookup)), (LocalDateTime{2025, 12, 10, 6, 0, 0, 0}));
    EXPECT_EQ(list[1].EmptyAudioPlayer, kFileFalse);
    // An entry that was never filled loads as a default WordRecord, not as an error.
    EXPECT_EQ(list[2], WordRecord{});
    EXPECT_EQ(history->WordCursor(), 0);  // loading does not move the cursor

    // The file is deleted first, so matching bytes can only come from the save rebuilding the file
    // out of memory.
    fs::remove(FilePath());
    EXPECT_TRUE(history->SaveHistory());
    EXPECT_EQ(ReadFile(), fixture);
}

TEST_F(HistoryStoreTest, WritesLookUpsInTheFileLayout)
{
    auto history = Open();
    // With no file, loading leaves the list empty and creates nothing.
    history->LoadHistory();  // no file: a first run
    EXPECT_EQ(history->Count(), 0);
    EXPECT_FALSE(fs::exists(FilePath()));

    history->AddToHistory("apple", true);
    // 30.5 s is added, yet the fixture expects 09:00:30, so the half second must not reach the
    // file.
    time_.Advance(30500ms);  // the file keeps whole seconds
    history->AddToHistory("Zoo", false);

    // No SaveHistory call is made here, so the bytes come from the save that AddToHistory makes
    // for each new word.
    EXPECT_EQ(ReadFile(), FromHex(kWrittenHereHex));
    EXPECT_EQ(history->WordCursor(), 1);
    EXPECT_EQ(fs::directory_iterator(folder_)->path(), FilePath());  // no temporary file left behind
}

TEST_F(HistoryStoreTest, AnEleventhWordPushesTheOldestOut)
{
    auto history = Open();
    for (const std::string& word : Numbered(1, 11)) {
        history->AddToHistory(word, false);
    }
    EXPECT_EQ(Words(*history), Numbered(2, 11));
    // With ten words kept, the cursor is on the last index.
    EXPECT_EQ(history->WordCursor(), 9);

    auto reloaded = Open();
    reloaded->LoadHistory();
    EXPECT_EQ(Words(*reloaded), Numbered(2, 11));
    // 64 + 10 * 74 = 804 bytes, so the file holds ten records and not eleven.
    EXPECT_EQ(ReadFile().size(), 64u + 10 * 74u);
}

TEST_F(HistoryStoreTest, ARepeatInAShortListRaisesTheEntryAndIsSavedWithTheNextNewWord)
{
    auto history = Open();
    history->AddToHistory("alpha", false);
    history->AddToHistory("beta", false);
    history->AddToHistory("gamma", false);
    const std::string saved = ReadFile();
    // The date from the first look-up, kept so the repeat can be shown to move it forward.
    const double firstDate = history->WordList()[0].LastLookup;

    time_.Advance(1h);
    history->AddToHistory("alpha", true);

    EXPECT_EQ(Words(*history), (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(history->WordList()[0].LookupCount, 2);
    EXPECT_EQ(history->WordList()[0].EmptyAudioPlayer, kFileTrue);
    // The clock was at 09:00 and was advanced by one hour, so the updated date is 10:00.
    EXPECT_EQ(ToCivil(FromOleDate(history->WordList()[0].LastLookup)), (LocalDateTime{2026, 12, 13, 10, 0, 0, 0}));
    EXPECT_GT(history->WordList()[0].LastLookup, firstDate);
    // The repeat leaves the cursor where the last new word put it, on gamma at index 2.
    EXPECT_EQ(history->WordCursor(), 2);
    // Updating an existing entry writes nothing. The file still holds the state from before the
    // repeat.
    EXPECT_EQ(ReadFile(), saved);

    history->AddToHistory("delta", false);
    auto reloaded = Open();
    reloaded->LoadHistory();
    // The save made for delta also carries the earlier in-memory update to alpha.
    EXPECT_EQ(reloaded->WordList()[0], history->WordList()[0]);
    EXPECT_EQ(reloaded->Count(), 4);
}

TEST_F(HistoryStoreTest, ARepeatOfAnEntryAtTheHighestCountKeepsThatCount)
{
    // A look-up count at the int32 maximum, so a repeat would overflow if it were simply
    // incremented.
    const std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    WriteFile(ComposeHistoryFile({WordRecord{MakeWordField("apple"), highest, 46369.375, kFileFalse}}, {}));
    auto history = Open();
    history->LoadHistory();

    // The flag is still taken from this look-up even though the count cannot rise.
    history->AddToHistory("apple", true);

    EXPECT_EQ(history->WordList()[0].LookupCount, highest);
    EXPECT_EQ(history->WordList()[0].EmptyAudioPlayer, kFileTrue);
}

TEST_F(HistoryStoreTest, ARepeatInAFullListIsAppendedAgain)
{
    auto history = Open();
    for (const std::string& word : Numbered(1, 10)) {
        history->AddToHistory(word, false);
    }
    // The list is full at ten, so the repeat is not raised in place. It is appended as new, and
    // that pushes out worda.
    history->AddToHistory("wordc", false);

    std::vector<std::string> expected = Numbered(2, 10);
    expected.push_back("wordc");
    EXPECT_EQ(Words(*history), expected);
    // Index 1 is the older wordc, because index 0 is now wordb.
    EXPECT_EQ(history->WordList()[1].LookupCount, 1);  // the older "wordc" is untouched
    EXPECT_EQ(history->WordCursor(), 9);
}

// Which look-ups make one entry and which make two.
TEST_F(HistoryStoreTest, RepeatsMatchTheWholeStoredWordExactly)
{
    // Sixty letters fill the word field exactly, so a 61-letter word is stored cut to these 60.
    const std::string letters60(60, 'q');
    struct Case {
        std::string first;
        std::string second;
        std::vector<std::string> words;
        std::vector<std::int32_t> counts;
    };
    const Case cases[] = {
        {"Apple", "apple", {"Apple", "apple"}, {1, 1}},
        {"apple", "apple", {"apple"}, {2}},
        {letters60 + "q", letters60 + "q", {letters60, letters60}, {1, 1}},  // cut entry never matches the full word
        {letters60, letters60 + "q", {letters60, letters60}, {1, 1}},
        {letters60 + "q", letters60, {letters60}, {2}},
        {"", "", {""}, {2}},
    };
    for (const Case& c : cases) {
        // Each case starts with no file left over from the case before.
        fs::remove(FilePath());
        auto history = Open();
        history->AddToHistory(c.first, false);
        history->AddToHistory(c.second, false);
        EXPECT_EQ(Words(*history), c.words) << c.first << " / " << c.second;
        std::vector<std::int32_t> counts;
        for (const WordRecord& record : history->WordList()) {
            counts.push_back(record.LookupCount);
        }
        EXPECT_EQ(counts, c.counts) << c.first << " / " << c.second;
    }
}

TEST_F(HistoryStoreTest, TheEmptyWordIsStoredAsSpacesAndReadsBackEmpty)
{
    auto history = Open();
    history->AddToHistory("", false);
    // The word field starts right after the 64-byte header and is 60 bytes wide.
    EXPECT_EQ(ReadFile().substr(64, 60), std::string(60, ' '));
    auto reloaded = Open();
    reloaded->LoadHistory();
    EXPECT_EQ(Words(*reloaded), (std::vector<std::string>{""}));
}

TEST_F(HistoryStoreTest, ALongerListFromElsewhereIsNeverCapped)
{
    auto writer = Open();
    std::vector<WordRecord> twelve;
    for (const std::string& word : Numbered(1, 12)) {
        twelve.push_back(WordRecord{MakeWordField(word), 1, 46369.375, kFileFalse});
    }
    WriteFile(ComposeHistoryFile(twelve, {}));

    auto history = Open();
    history->LoadHistory();
    // Twelve records from the file are all kept, even though new look-ups cap a list at ten.
    EXPECT_EQ(history->Count(), 12);
    history->AddToHistory("worda", false);  // a repeat in a long list is found
    EXPECT_EQ(history->WordList()[0].LookupCount, 2);
    history->AddToHistory("extra", false);

    std::vector<std::string> expected = Numbered(1, 12);
    expected.push_back("extra");
    EXPECT_EQ(Words(*history), expected);
    // The cursor is on the appended word, at index 12 of 13.
    EXPECT_EQ(history->WordCursor(), 12);
    auto reloaded = Open();
    reloaded->LoadHistory();
    EXPECT_EQ(Words(*reloaded), expected);
}

TEST_F(HistoryStoreTest, BytesPastTheRecordsSurviveASave)
{
    std::vector<WordRecord> ten;
    for (const std::string& word : Numbered(1, 10)) {
        ten.push_back(WordRecord{MakeWordField(word), 1, 46369.375, kFileFalse});
    }
    // The tail is 24 bytes, under the 37 that half a record would take.
    const std::string tail = "left by an older version";  // under half a record: not counted
    WriteFile(ComposeHistoryFile(ten, {}) + tail);

    auto history = Open();
    history->LoadHistory();
    ASSERT_EQ(history->Count(), 10);
    history->AddToHistory("newest", false);

    const std::string bytes = ReadFile();
    // Ten records stay after newest replaces the oldest, and the save writes the tail back after
    // them.
    EXPECT_EQ(bytes.size(), 64u + 740u + tail.size());
    EXPECT_EQ(bytes.substr(64 + 740), tail);
    EXPECT_EQ(history->DisplayWord(9), "newest");
}

TEST_F(HistoryStoreTest, ShortOrOddFilesLoadWhatTheirLengthHolds)
{
    struct Case {
        std::size_t length;
        std::int32_t count;
    };
    // The expected counts match dividing the bytes after the header by 74 and rounding to the
    // nearest whole, with halves going to the even count. So 37 gives 0, 38 gives 1, 111 gives 2
    // and 185 gives 2. A file shorter than the 64-byte header gives 0.
    const Case cases[] = {{0, 0}, {63, 0}, {101, 0}, {102, 1}, {64 + 74 + 37, 2}, {64 + 2 * 74 + 37, 2}};
    const std::string full = FromHex(kWrittenElsewhereHex);
    for (const Case& c : cases) {
        WriteFile(full.substr(0, c.length));
        auto history = Open();
        history->LoadHistory();
        EXPECT_EQ(history->Count(), c.count) << c.length;
    }
    // 64 + 74 + 40 keeps the first record whole and 40 bytes of the second record's word field.
    WriteFile(full.substr(0, 64 + 74 + 40));  // "苹果" and part of its padding
    auto cut = Open();
    cut->LoadHistory();
    ASSERT_EQ(cut->Count(), 2);
    // Spaces are trimmed before the NUL bytes go, so the padding ahead of the zeros stays.
    EXPECT_EQ(cut->DisplayWord(1), "苹果" + std::string(36, ' '));
    // The missing bytes of the record read as zeros, so the count is 0 and the last byte of the
    // word is NUL.
    EXPECT_EQ(cut->WordList()[1].LookupCount, 0);
    EXPECT_EQ(cut->WordList()[1].Word[59], '\0');
}

// Saving must fail quietly and leave the list in memory as it is. The tests run as
// root, whom a read-only folder does not stop, so the write is made impossible
// another way.
TEST_F(HistoryStoreTest, ASaveThatCannotWriteKeepsTheListInMemory)
{
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> prepare;  // returns the program folder
    };
    const Case cases[] = {
        {"history.dat is a folder",
         [](const fs::path& root) {
             // A folder under the history file's name, so no regular file can be created there.
             fs::create_directories(root / "history.dat");
             return root.string();
         }},
        {"the program folder is a file",
         [](const fs::path& root) {
             std::ofstream(root / "program") << "x";
             // The program folder given to the history is a regular file, so nothing can be
             // created inside it.
             return (root / "program").string();
         }},
        {"the program folder is missing", [](const fs::path& root) { return (root / "gone").string(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works in its own subfolder named after the case.
        const fs::path root = folder_ / c.name;
        fs::create_directories(root);
        const std::string programFolder = c.prepare(root);

        auto history = Open(programFolder);
        history->LoadHistory();
        history->AddToHistory("apple", false);
        history->AddToHistory("pear", false);

        EXPECT_EQ(Words(*history), (std::vector<std::string>{"apple", "pear"}));
        EXPECT_EQ(history->WordCursor(), 1);
        // An explicit save also reports failure, while AddToHistory above went on without one.
        EXPECT_FALSE(history->SaveHistory());
        EXPECT_FALSE(fs::is_regular_file(programFolder + "/history.dat"));
        // No temporary file is left behind: the folder holds what the case put there.
        EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()),
                  fs::exists(root / "history.dat") || fs::exists(root / "program") ? 1 : 0);
    }

    // Once the file can be written again, the next new word saves the whole list.
    const fs::path root = folder_ / "history.dat is a folder";
    // Removes the empty folder left by the first case, so the first save below succeeds.
    fs::remove(root / "history.dat");
    auto history = Open(root.string());
    history->AddToHistory("apple", false);
    ASSERT_TRUE(fs::remove(root / "history.dat"));
    // The folder blocks the save made for pear, so only apple is on disk at that point.
    fs::create_directories(root / "history.dat");
    history->AddToHistory("pear", false);
    fs::remove(root / "history.dat");
    // With the folder gone, the save made for plum writes all three words, including pear, whose
    // own save failed.
    history->AddToHistory("plum", false);
    auto reloaded = Open(root.string());
    reloaded->LoadHistory();
    EXPECT_EQ(Words(*reloaded), (std::vector<std::string>{"apple", "pear", "plum"}));
}

// A history file the user made read-only (itself, or the file a link points to) is
// left exactly as it is; the look-ups stay in memory and the program carries on.
TEST_F(HistoryStoreTest, AReadOnlyFileIsNeverReplaced)
{
    const std::string written = FromHex(kWrittenHereHex);
    for (const bool throughLink : {false, true}) {
        SCOPED_TRACE(throughLink ? "a link to a read-only file" : "a read-only file");
        // In the link round, history.dat is a symbolic link to a file in a "kept" subfolder.
        const fs::path target = throughLink ? folder_ / "kept" / "history.dat" : FilePath();
        fs::create_directories(target.parent_path());
        // Clears the link or file from the previous round before writing this one.
        fs::remove(FilePath());
        std::ofstream(target, std::ios::binary) << written;
        if (throughLink) {
            fs::create_symlink(target, FilePath());
        }
        ::chmod(target.c_str(), 0444);
        {
            // Scoped to the block, so it ends before the checks on the file below.
            FilePermissionsEnforced enforced;
            auto history = Open();
            history->LoadHistory();
            history->AddToHistory("pear", false);
            EXPECT_EQ(Words(*history), (std::vector<std::string>{"apple", "Zoo", "pear"}));
            EXPECT_EQ(history->WordCursor(), 2);
            // The look-up saves are refused as well, yet the three words stay in memory.
            EXPECT_FALSE(history->SaveHistory());
        }
        EXPECT_EQ(fs::is_symlink(FilePath()), throughLink);
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        // Compares only the permission bits, which must still be read-only for everyone.
        EXPECT_EQ(info.st_mode & 07777, 0444u);
        EXPECT_EQ(ReadAll(target), written);
        // Nothing beside it either: no temporary file.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), throughLink ? 2 : 1);
        // Removes the read-only target, so the next round can create its files again.
        fs::remove(target);
    }
}

// A history file that is a symbolic link is read through the link; a save replaces
// the link itself with a regular file in the program's folder (an atomic rename
// replaces the folder's entry) and never writes where the link points.
TEST_F(HistoryStoreTest, ALinkIsReadThroughAndReplacedByTheSave)
{
    const fs::path elsewhere = folder_ / "elsewhere.dat";
    // The real file sits in the same folder under another name, and history.dat points to it.
    std::ofstream(elsewhere, std::ios::binary) << FromHex(kWrittenHereHex);
    fs::create_symlink(elsewhere, FilePath());
    auto history = Open();
    history->LoadHistory();
    // The save from this new word is what replaces the link.
    history->AddToHistory("pear", false);
    EXPECT_FALSE(fs::is_symlink(FilePath()));
    // The file the link pointed to keeps the fixture's bytes unchanged.
    EXPECT_EQ(ReadAll(elsewhere), FromHex(kWrittenHereHex));
    auto reloaded = Open();
    reloaded->LoadHistory();
    // Reloading shows that the regular file now holds the two loaded words plus pear.
    EXPECT_EQ(Words(*reloaded), (std::vector<std::string>{"apple", "Zoo", "pear"}));
}

}  // namespace
}  // namespace lexora::testing
