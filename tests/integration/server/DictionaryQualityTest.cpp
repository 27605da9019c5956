// The built dictionary index: inflections lead to their base form, and the first
// Chinese equivalent of common words is the one a learner expects.

#include <gtest/gtest.h>

#include <algorithm>

#include "CommonWordsTable.h"
#include "ServerTestSupport.h"
#include "index/WordLookup.h"

namespace lexora::test {
namespace {

// A word counts as right when its first equivalent is any of its accepted firsts, and the test
// fails only when fewer than 27 are right. A word that is not found, or has no equivalents, stops
// the test at once through ASSERT, before front() would be read from an empty list.
TEST(DictionaryQualityTest, FirstChineseEquivalentIsRightForAtLeast27Of30CommonWords)
{
    const WordLookup lookup(BuiltDictionary());
    int right = 0;
    std::string wrong;
    for (const CommonWord& word : CommonWords()) {
        const auto result = lookup.Look(word.english);
        ASSERT_TRUE(result) << word.english;
        ASSERT_FALSE(result->entry.equivalents.empty()) << word.english;
        const std::string_view first = result->entry.equivalents.front();
        if (std::find(word.acceptedFirst.begin(), word.acceptedFirst.end(), first) != word.acceptedFirst.end()) {
            ++right;
        } else {
            // Misses gather as " english→first" pairs, so a single failure message lists every
            // wrong word.
            wrong += " " + std::string(word.english) + "→" + std::string(first);
        }
    }
    // Printed on every run, passing or not, so the hit rate also shows in logs of runs that pass.
    std::printf("first equivalent right for %d of %zu common words; wrong:%s\n", right, CommonWords().size(),
                wrong.c_str());
    EXPECT_GE(right, 27) << "wrong:" << wrong;
}

TEST(DictionaryQualityTest, InflectedFormsLeadToTheirBaseForm)
{
    const WordLookup lookup(BuiltDictionary());
    // Each pair is a searched text and the headword it must reach. They cover irregular forms,
    // -ies and -es plurals, a comparative, a capitalised form, and a phrase with mixed case and a
    // double space that must come out as "ice cream". "running" must stay itself rather than
    // become "run".
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"went", "go"},       {"mice", "mouse"},   {"studies", "study"}, {"children", "child"},
        {"was", "be"},        {"does", "do"},      {"apples", "apple"},
        {"cities", "city"},   {"boxes", "box"},    {"watches", "watch"}, {"hotter", "hot"},
        {"running", "running"}, {"Went", "go"},    {"ICE  Cream", "ice cream"},
        {"teachers", "teacher"}, {"taught", "teach"},
    };
    for (const auto& [searched, headword] : cases) {
        const auto result = lookup.Look(searched);
        ASSERT_TRUE(result) << searched;
        EXPECT_EQ(result->entry.headword, headword) << searched;
    }
    // Unknown text and the empty string must both give no result at all.
    EXPECT_FALSE(lookup.Look("qzxvbnm"));
    EXPECT_FALSE(lookup.Look(""));
}

TEST(DictionaryQualityTest, EntriesCarrySensesWithPartOfSpeechAndTheSourcesNotice)
{
    // Reads the index directly, without WordLookup, so "learn" must be stored as a headword.
    const auto entry = BuiltDictionary().Find("learn");
    ASSERT_TRUE(entry);
    ASSERT_FALSE(entry->senses.empty());
    EXPECT_EQ(entry->senses.front().partOfSpeech, 'v');
    EXPECT_NE(entry->senses.front().gloss.find("knowledge"), std::string_view::npos);
    // The notice is searched for fixed phrases from each source's attribution and from its licence
    // text.
    EXPECT_NE(BuiltDictionary().Notice().find("WordNet 3.0"), std::string_view::npos);
    EXPECT_NE(BuiltDictionary().Notice().find("CC BY-SA 4.0"), std::string_view::npos);
    EXPECT_NE(BuiltDictionary().Notice().find("agrees to preserve same"), std::string_view::npos);  // licence, whole
    EXPECT_NE(BuiltDictionary().Notice().find("# CC-CEDICT"), std::string_view::npos);
}

TEST(DictionaryQualityTest, DamagedIndexIsRefusedNotRead)
{
    TemporaryFolder folder;
    const std::string original = ReadFile(LEXORA_TEST_INDEX);
    std::string badReference = original;  // the first headword's text offset, just after the header
    // Overwrites the four bytes that follow the header, so the first record's text reference
    // points outside the file. This needs the built file to use the same header and record layout
    // as these structs.
    badReference.replace(sizeof(index::IndexHeader), 4, "\xFF\xFF\xFF\x7F");
    std::string outOfOrder = original;  // the first two headwords swapped: look-ups would miss words
    constexpr size_t kFirst = sizeof(index::IndexHeader);
    constexpr size_t kEntry = sizeof(index::EntryRecord);
    // Each record is copied from the untouched original, so the second copy does not read the
    // already-changed first record.
    outOfOrder.replace(kFirst, kEntry, original.substr(kFirst + kEntry, kEntry));
    outOfOrder.replace(kFirst + kEntry, kEntry, original.substr(kFirst, kEntry));
    // Every damaged copy must make Load return false and fill the error text. The copies are half
    // the file, a bad text reference, unsorted records, eight wrong leading bytes, and no bytes at
    // all.
    const std::pair<std::string, std::string> damages[] = {
        {"truncated", original.substr(0, original.size() / 2)},
        {"text reference out of range", badReference},
        {"headwords out of order", outOfOrder},
        {"wrong magic", "NOTANIDX" + original.substr(8)},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : damages) {
        WriteFile(folder.Path() / "damaged.idx", bytes);
        std::string error;
        EXPECT_FALSE(DictionaryIndex::Load((folder.Path() / "damaged.idx").string(), error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }
    // A directory with an index-like name must fail at the opening step, with "cannot open" in the
    // error.
    std::filesystem::create_directory(folder.Path() / "folder.idx");
    std::string error;
    EXPECT_FALSE(DictionaryIndex::Load((folder.Path() / "folder.idx").string(), error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
}  // namespace lexora::test
