/*
 * Runs every espeak-ng call on one worker thread. Callers wrap a job, queue it as urgent or
 * background, and block until the worker has run it. The constructor waits until the worker has
 * initialised the library and checked both voices; Work then loops until the destructor sets
 * stopping_. Synthesis streams samples through a callback into the buffer that a file-level
 * pointer names during one espeak_Synth call.
 */
#include "speech/SpeechEngine.h"

#include <espeak-ng/speak_lib.h>

#include <future>

namespace lexora {
namespace {

constexpr int kWordsPerMinute = 150;  // a little slower than espeak's 175: these are words to learn

// Null outside a synthesis, so callbacks at other times add nothing.
std::vector<int16_t>* g_collecting = nullptr;  // the worker's buffer while it synthesises

int CollectSamples(short* samples, int count, espeak_EVENT*)
{
    if (samples != nullptr && count > 0 && g_collecting != nullptr) {
        g_collecting->insert(g_collecting->end(), samples, samples + count);
    }
    return 0;  // go on
}

}  // namespace

SpeechEngine& SpeechEngine::Shared()
{
    static SpeechEngine engine;
    return engine;
}

SpeechEngine::SpeechEngine()
{
    std::promise<void> started;
    // The constructor blocks on started, so available_, problem_ and sampleRate_ are settled
    // before any caller can read them.
    worker_ = std::thread([this, &started] {
        sampleRate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
        if (sampleRate_ <= 0) {
            problem_ = "espeak-ng could not be started (is espeak-ng-data installed?)";
        } else if (!SelectVoice(Accent::American) || !SelectVoice(Accent::British)) {
            problem_ = "espeak-ng has no en-gb or en-us voice";
        } else {
            espeak_SetSynthCallback(CollectSamples);
            espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
            available_ = true;
        }
        started.set_value();
        Work();
        if (sampleRate_ > 0) espeak_Terminate();
    });
    started.get_future().wait();
}

SpeechEngine::~SpeechEngine()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SpeechEngine::Work()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate guards against spurious wake-ups; stopping_ is tested first, so no queued
        // job runs once shutdown has begun.
        wake_.wait(lock, [this] { return stopping_ || !urgent_.empty() || !background_.empty(); });
        if (stopping_) return;
        // Background jobs run only while no urgent job waits.
        auto& queue = urgent_.empty() ? background_ : urgent_;
        std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        // Unlocked while the job runs, so callers can queue more work meanwhile.
        lock.unlock();
        job();
        lock.lock();
    }
}

bool SpeechEngine::SelectVoice(Accent accent)
{
    // voice_ remembers the current voice, so repeated requests in one accent skip the switch and
    // the rate reset.
    if (voice_ == accent) return true;
    espeak_VOICE wanted{};
    wanted.languages = accent == Accent::British ? "en-gb" : "en-us";
    if (espeak_SetVoiceByProperties(&wanted) != EE_OK) return false;
    espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
    voice_ = accent;
    return true;
}

void SpeechEngine::Run(std::function<void()> job, bool urgent)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        const std::lock_guard lock(mutex_);
        (urgent ? urgent_ : background_).push_back([&task] { task(); });
    }
    wake_.notify_one();
    done.wait();
}

std::optional<std::string> SpeechEngine::Phonemes(std::string_view text, Accent accent)
{
    if (!available_) return std::nullopt;
    const std::string input(text);
    std::optional<std::string> ipa;
    Run([&] {
        if (!SelectVoice(accent)) return;
        std::string result;
        const void* next = input.c_str();
        // espeak_TextToPhonemes advances next past each clause and leaves it null at the end;
        // clauses are joined with single spaces.
        while (next != nullptr) {  // one clause per call
            const char* clause = espeak_TextToPhonemes(&next, espeakCHARS_UTF8, espeakPHONEMES_IPA);
            if (clause != nullptr && *clause != '\0') {
                result += (result.empty() ? "" : " ");
                result += clause;
            }
        }
        // Input that yields no phonemes gives an empty string, not nullopt.
        ipa = std::move(result);
    }, true);
    return ipa;
}

std::optional<Speech> SpeechEngine::Synthesise(std::string_view text, Accent accent)
{
    if (!available_) return std::nullopt;
    const std::string input(text);
    std::optional<Speech> speech;
    Run([&] {
        if (!SelectVoice(accent)) return;
        Speech result{{}, sampleRate_};
        g_collecting = &result.samples;
        // Plain text: no SSML, no [[phoneme]] input.
        const espeak_ERROR status = espeak_Synth(input.c_str(), input.size() + 1, 0, POS_CHARACTER, 0,
                                                 espeakCHARS_UTF8, nullptr, nullptr);
        // Waits until every sample has reached the callback before the buffer pointer is cleared.
        espeak_Synchronize();
        g_collecting = nullptr;
        // A synthesis that produced no samples counts as a failure.
        if (status == EE_OK && !result.samples.empty()) speech = std::move(result);
    }, false);
    return speech;
}

}  // namespace lexora
