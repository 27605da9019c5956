#pragma once
// One entry of the search history, kept exactly as the history file stores it so
// that a file written by another copy of the program survives a load and a save
// byte for byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace lexora {

class AnsiCodec;

inline constexpr std::size_t kWordFieldSize = 60;
inline constexpr std::int16_t kFileTrue = -1;  // a boolean as the file stores it (FF FF)
inline constexpr std::int16_t kFileFalse = 0;

struct WordRecord {
    // The word in code page 936, left-aligned and padded with spaces; an entry that
    // was never filled holds NUL bytes only.
    std::array<char, kWordFieldSize> Word{};
    std::int32_t LookupCount = 0;
    double LastLookup = 0.0;  // local time as an OLE Automation date
    // The latest result page had an empty audio-player heading. Kept as the file's
    // 16-bit value (kFileTrue / kFileFalse) so that any stored value round-trips.
    std::int16_t EmptyAudioPlayer = kFileFalse;

    friend bool operator==(const WordRecord&, const WordRecord&) = default;
};

// The word field for `ansiWord` (code page 936 bytes): cut to 60 bytes without
// splitting a two-byte character, padded with spaces.
std::array<char, kWordFieldSize> MakeWordField(std::string_view ansiWord);

// The word field without its trailing space padding (what a repeat is matched on).
std::string_view UnpaddedWord(const WordRecord& record);

// How a word is shown: spaces removed from both ends, then every NUL removed,
// then decoded from code page 936. An unfilled entry shows as the empty text.
std::string DisplayFormOf(const WordRecord& record, const AnsiCodec& codec);

// May a looked-up word be recorded: letters of either case, '-' and '\'' only; the
// empty word counts as valid.
bool IsValidWord(std::string_view word);

}  // namespace lexora
