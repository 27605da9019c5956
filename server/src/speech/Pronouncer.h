#pragma once
// Phonetic symbols and spoken audio of dictionary words, each made once by the
// speech engine and then served from a bounded memory cache.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "speech/LruCache.h"
#include "speech/PhoneticNotation.h"
#include "speech/SpeechEngine.h"

namespace lexora {

struct PhoneticSymbols {
    std::string british;   // DJ notation, without the slashes
    std::string american;  // KK notation, without the slashes
};

class Pronouncer {
public:
    static constexpr size_t kSymbolEntries = 20000;       // about 2 MB
    static constexpr size_t kAudioBytes = 32 * 1024 * 1024;  // about 1,000 words in each accent

    explicit Pronouncer(SpeechEngine& engine);

    bool IsAvailable() const { return engine_.IsAvailable(); }

    std::optional<PhoneticSymbols> Symbols(std::string_view word);
    // A WAV file of `word` spoken in the accent, or null when the engine fails.
    std::shared_ptr<const std::string> Audio(std::string_view word, Accent accent);

private:
    SpeechEngine& engine_;
    LruCache<PhoneticSymbols> symbols_;
    LruCache<std::shared_ptr<const std::string>> audio_;
};

}  // namespace lexora
