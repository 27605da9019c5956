#pragma once
// espeak-ng behind one worker thread. The library keeps global state and is not
// thread-safe, so every call to it runs on that thread, one at a time; phoneme
// requests (a page is waiting) go before synthesis (an audio file is waiting).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "speech/PhoneticNotation.h"

namespace lexora {

struct Speech {
    std::vector<int16_t> samples;  // mono, 16-bit
    int sampleRate = 0;
};

class SpeechEngine {
public:
    // The process's one engine (espeak-ng has one global state), started on first use.
    static SpeechEngine& Shared();

    SpeechEngine(const SpeechEngine&) = delete;
    SpeechEngine& operator=(const SpeechEngine&) = delete;
    ~SpeechEngine();

    // False when espeak-ng or its English voices could not be loaded; every request then fails.
    bool IsAvailable() const { return available_; }
    const std::string& Problem() const { return problem_; }

    // espeak's IPA for `text` in the accent's voice (en-gb, en-us); empty on failure.
    std::optional<std::string> Phonemes(std::string_view text, Accent accent);
    std::optional<Speech> Synthesise(std::string_view text, Accent accent);

private:
    SpeechEngine();
    void Work();
    bool SelectVoice(Accent accent);
    void Run(std::function<void()> job, bool urgent);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> urgent_;
    std::deque<std::function<void()>> background_;
    bool stopping_ = false;
    bool available_ = false;
    std::string problem_;
    int sampleRate_ = 0;
    std::optional<Accent> voice_;  // worker thread only
    std::thread worker_;
};

}  // namespace lexora
