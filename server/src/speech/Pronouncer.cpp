/*
 * Serves textbook phonetic symbols and WAV audio for words. It asks the shared speech engine only
 * when its cache misses, and caches each successful result under its own key, so failures are
 * retried on the next call.
 */
#include "speech/Pronouncer.h"

#include "speech/WaveFile.h"

namespace lexora {

// The symbol cache charges 1 per entry, so kSymbolEntries counts words; the audio cache charges
// each file's byte size, so kAudioBytes bounds memory.
Pronouncer::Pronouncer(SpeechEngine& engine)
    : engine_(engine),
      symbols_(kSymbolEntries, [](const PhoneticSymbols&) { return size_t{1}; }),
      audio_(kAudioBytes, [](const std::shared_ptr<const std::string>& file) { return file->size(); })
{
}

std::optional<PhoneticSymbols> Pronouncer::Symbols(std::string_view word)
{
    const std::string key(word);
    if (std::optional<PhoneticSymbols> known = symbols_.Find(key)) return known;
    const std::optional<std::string> british = engine_.Phonemes(word, Accent::British);
    const std::optional<std::string> american = engine_.Phonemes(word, Accent::American);
    // Both accents must succeed, or nothing is returned or cached.
    if (!british || !american) return std::nullopt;
    PhoneticSymbols symbols{TextbookNotation(*british, Accent::British),
                            TextbookNotation(*american, Accent::American)};
    if (symbols.british.empty() || symbols.american.empty()) return std::nullopt;
    symbols_.Put(key, symbols);
    return symbols;
}

std::shared_ptr<const std::string> Pronouncer::Audio(std::string_view word, Accent accent)
{
    // The accent prefix keeps a word's two recordings apart in one cache.
    const std::string key = (accent == Accent::British ? "gb:" : "us:") + std::string(word);
    if (std::optional<std::shared_ptr<const std::string>> known = audio_.Find(key)) return *known;
    const std::optional<Speech> speech = engine_.Synthesise(word, accent);
    if (!speech) return nullptr;
    auto file = std::make_shared<const std::string>(WaveFile(speech->samples, speech->sampleRate));
    audio_.Put(key, file);
    return file;
}

}  // namespace lexora
