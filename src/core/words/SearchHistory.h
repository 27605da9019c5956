#pragma once
// The search history: `WordList` (oldest first), the stepping position `WordCursor`
// and the file "history.dat" in the program's folder. At most ten entries by its own
// additions; a longer list loaded from a file written elsewhere is kept whole and
// grows by appending.

#include "words/WordRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexora {

class AnsiCodec;
class Clock;
class FileSystem;

class SearchHistory {
public:
    static constexpr std::size_t kCapacity = 10;

    SearchHistory(FileSystem& files, const AnsiCodec& codec, const Clock& clock, std::string programFolder);

    // Replaces the list with the file's records; without a file the list stays as
    // it is (empty at start). Never fails: an unreadable or short file is no history.
    void LoadHistory();

    // Records one successful look-up of `word` (UTF-8). A new word becomes the
    // newest entry (the oldest is dropped from a full list of ten), moves the cursor
    // to it and is saved. A repeat in a list of any other size only raises the
    // entry's count and date and sets its flag; nothing moves and nothing is saved.
    void AddToHistory(std::string_view word, bool emptyAudioPlayer);

    // Writes the list over the file without cutting it short, in one atomic
    // replace. False when the file could not be written, or exists and is not the
    // user's to write (read-only: left as it is); the list is untouched.
    bool SaveHistory();

    const std::vector<WordRecord>& WordList() const { return wordList_; }
    std::int32_t Count() const { return static_cast<std::int32_t>(wordList_.size()); }
    bool IsEmpty() const { return wordList_.empty(); }
    // The display form of entry `index` (0 = oldest).
    std::string DisplayWord(std::int32_t index) const;

    // 0..Count(); Count() means past the newest entry.
    std::int32_t WordCursor() const { return wordCursor_; }
    void SetWordCursor(std::int32_t cursor) { wordCursor_ = cursor; }


private:
    FileSystem& files_;
    const AnsiCodec& codec_;
    const Clock& clock_;
    std::string filePath_;
    std::vector<WordRecord> wordList_;
    std::int32_t wordCursor_ = 0;
};

}  // namespace lexora
