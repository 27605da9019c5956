// The dictionary index loader: damaged bytes are refused, and an index that loads
// answers every look-up inside its own bytes (AddressSanitizer sees any other read).
#include "FuzzCheck.h"
#include "index/DictionaryIndex.h"

#include <initializer_list>

namespace {

// Reads every byte of a text, so that a view past the index's bytes is seen.
std::size_t Touch(std::string_view text)
{
    // Adds every byte, so reading a view that points outside the index's memory is caught by
    // AddressSanitizer.
    std::size_t sum = 0;
    for (const char c : text) {
        sum += static_cast<unsigned char>(c);
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size)
{
    using namespace lexora;
    std::string error;
    // Parse gets its own copy of the input. Views into a loaded index must stay within that copy.
    const auto dictionary = DictionaryIndex::Parse(std::string(fuzz::AsText(data, size)), "fuzz.idx", error);
    if (!dictionary) {
        // Refusal must come with a reason. An empty error string counts as a property failure.
        fuzz::Require(!error.empty(), "a refused index says why");
        return 0;
    }
    // volatile keeps the sums, and so the reads behind them, from being dropped as unused.
    volatile std::size_t touched = Touch(dictionary->Notice());
    // The words include the empty word and a two-word entry, so that edge keys are looked up as
    // well.
    for (const std::string_view word : {"a", "go", "went", "learn", "apple", "ice cream", "", "zz"}) {
        if (const auto entry = dictionary->Find(word)) {
            // A hit must carry exactly the asked headword, not a neighbour from the index.
            fuzz::Require(entry->headword == word, "a found entry has the asked headword");
            for (const auto& equivalent : entry->equivalents) {
                touched = touched + Touch(equivalent);
            }
            for (const auto& sense : entry->senses) {
                touched = touched + Touch(sense.words) + Touch(sense.gloss);
            }
        }
        // Asks the sense count for each of the four part-of-speech letters n, v, a and r.
        for (const char partOfSpeech : {'n', 'v', 'a', 'r'}) {
            touched = touched + dictionary->SenseCount(word, partOfSpeech);
        }
        for (const auto& [partOfSpeech, base] : dictionary->BaseFormsOf(word)) {
            touched = touched + Touch(base) + static_cast<unsigned char>(partOfSpeech);
        }
    }
    // The Chinese keys include the empty key and a plain Latin letter, so that lookups that find
    // no Chinese form are exercised too.
    for (const std::string_view key : {"苹果", "学", "学习", "卡拉ok", "", "a"}) {
        if (const auto entry = dictionary->FindChinese(key)) {
            touched = touched + Touch(entry->form);
            for (const auto& reading : entry->readings) {
                touched = touched + Touch(reading.pinyin);
                for (const auto& equivalent : reading.equivalents) {
                    touched = touched + Touch(equivalent);
                }
            }
        }
        // The probe's count is read for every key, including keys that FindChinese missed.
        touched = touched + dictionary->ProbeChinese(key).count;
    }
    return 0;
}
