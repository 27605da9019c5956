#include "words/SearchHistory.h"

#include "base/Clock.h"
#include "base/FileSystem.h"
#include "base/TextCodec.h"
#include "words/HistoryFile.h"

#include <algorithm>
#include <limits>

namespace lexora {
namespace {

// The history records the time to the second, as the system clock of the
// program's first platform reported it.
double OleDateToTheSecond(LocalTimestamp now)
{
    const std::int64_t millis = now.millis - ((now.millis % 1000) + 1000) % 1000;
    return ToOleDate({millis});
}

}  // namespace

SearchHistory::SearchHistory(FileSystem& files, const AnsiCodec& codec, const Clock& clock,
                             std::string programFolder)
    : files_(files),
      codec_(codec),
      clock_(clock),
      filePath_(std::move(programFolder) + "/" + std::string(kHistoryFileName))
{
}

void SearchHistory::LoadHistory()
{
    if (const auto bytes = files_.ReadFile(filePath_)) {
        wordList_ = ParseHistoryFile(*bytes);
    }
}

void SearchHistory::AddToHistory(std::string_view word, bool emptyAudioPlayer)
{
    const std::string ansiWord = codec_.Encode(word);
    const double now = OleDateToTheSecond(clock_.Now());
    const std::int16_t flag = emptyAudioPlayer ? kFileTrue : kFileFalse;

    if (wordList_.size() == kCapacity) {
        // A full list takes every word as new, even one it already holds.
        std::rotate(wordList_.begin(), wordList_.begin() + 1, wordList_.end());
        wordList_.pop_back();
    } else {
        const auto repeat = std::find_if(wordList_.begin(), wordList_.end(),
                                         [&](const WordRecord& record) { return UnpaddedWord(record) == ansiWord; });
        if (repeat != wordList_.end()) {
            if (repeat->LookupCount < std::numeric_limits<std::int32_t>::max()) {
                ++repeat->LookupCount;  // a count read from a file may already stand at the top
            }
            repeat->LastLookup = now;
            repeat->EmptyAudioPlayer = flag;
            return;
        }
    }
    wordList_.push_back(WordRecord{MakeWordField(ansiWord), 1, now, flag});
    wordCursor_ = Count() - 1;
    SaveHistory();  // a failed save keeps the word in memory; the next save retries
}

bool SearchHistory::SaveHistory()
{
    std::string existing;
    if (const auto bytes = files_.ReadFile(filePath_)) {
        existing = *bytes;
    } else if (files_.IsRegularFile(filePath_)) {
        return false;  // there but unreadable: replacing it would lose what follows our records
    }
    if (!files_.IsWritable(filePath_)) {
        return false;  // made read-only by the user: a writer that opens it to write could not save
    }
    return files_.WriteFileAtomically(filePath_, ComposeHistoryFile(wordList_, existing));
}

std::string SearchHistory::DisplayWord(std::int32_t index) const
{
    if (index < 0 || index >= Count()) {
        return {};
    }
    return DisplayFormOf(wordList_[static_cast<std::size_t>(index)], codec_);
}

}  // namespace lexora
