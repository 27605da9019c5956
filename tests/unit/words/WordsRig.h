/*
 * Puts a WordsController together with in-memory settings, history, catalogue and fake window
 * parts, all on one SimulatedTime. Tests drive it by typing, pressing Enter and advancing time.
 * They then read the navigations, the page completions, the button states and the history words
 * from public members. The browser fake restarts the single-shot pageLoad timer on each
 * navigation. When that timer fires, it reports the latest address with `page` to
 * DocumentComplete.
 */
#pragma once
// The word area of a main window in simulated time: a history in memory, the fake
// window parts and a browser view that completes each page after a load time.

#include "SimulatedTime.h"
#include "WordsTestDoubles.h"
#include "PlatformAnsiCodec.h"
#include "service/ServiceCatalogue.h"
#include "settings/MemoryRegistryBackend.h"
#include "settings/SettingsTable.h"
#include "words/SearchHistory.h"
#include "words/WordsController.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lexora::testing {

inline constexpr std::string_view kBaseUrl = "http://dict.test/";
inline constexpr std::string_view kIdentity = "HASH1234";
inline constexpr std::string_view kVersion = "0.9.916";

inline std::string SearchAddress(std::string_view word)
{
    return std::string(kBaseUrl) + "cs/search.asp?w=" + std::string(word) + "&hs=" + std::string(kIdentity) + "&v=" +
           std::string(kVersion);
}

// With emptyAudio, the page holds an empty element with id audioplayer inside the content div.
inline std::string EntryPage(bool emptyAudio = false)
{
    return std::string("<div class=content><h1>word</h1>") + (emptyAudio ? "<h4 id=audioplayer></h4>" : "") + "</div>";
}

class WordsRig {
public:
    struct Completion {
        std::string address;
        std::chrono::milliseconds at;  // since the rig's start
    };

    // autoPlay is written before any history word is added. savedWords are added in order, each
    // with false. Members are built in declaration order before this body runs, so history, words
    // and start_ already exist here.
    explicit WordsRig(int autoPlay, const std::vector<std::string>& savedWords = {})
    {
        settings.Write(Setting::AutoPlay, autoPlay);
        for (const std::string& word : savedWords) {
            history.AddToHistory(word, false);
        }
        // FakeSearchBox calls this only when it goes from unfocused to focused.
        box.onFocus = [this] { words.SearchBoxGotFocus(); };
        // Pages load in 700 ms; a new navigation replaces one still loading.
        pageLoad = time.CreateTimer(kLoadTime, TimerMode::SingleShot, [this] {
            // `loading` is read when the timer fires, so the completion carries the address of the
            // latest navigation.
            completions.push_back({loading, Elapsed()});
            words.DocumentComplete(loading, page);
        });
        web.onNavigate = [this](const std::string& url) {
            navigatedAt.push_back(Elapsed());
            loading = url;
            // Disabling and then enabling restarts the single-shot timer. For example, navigations
            // at 0 and 300 ms give one completion, at 1000 ms.
            pageLoad->SetEnabled(false);
            pageLoad->SetEnabled(true);
        };
    }

    // The main window's load step, which itself takes `loadDuration`.
    void LoadWindow(std::chrono::milliseconds loadDuration = std::chrono::milliseconds(0))
    {
        words.PrepareOnLoad();
        time.Advance(loadDuration);
        words.FinishLoad();
    }

    void Type(std::string_view text)
    {
        for (const char c : text) {
            // The key goes to the controller before it is added to box.text, as a key-down comes
            // before the box's text changes.
            words.SearchBoxKeyDown(c);
            box.text += c;
        }
    }
    // Only the key is sent; the box text stays as it is.
    void PressEnter() { words.SearchBoxKeyDown(kEnterKeyCode); }
    void Advance(std::chrono::milliseconds duration) { time.Advance(duration); }

    std::chrono::milliseconds Elapsed() const
    {
        // The time is measured from start_, which is taken when the rig is built.
        return std::chrono::milliseconds(time.Now().millis - start_.millis);
    }
    std::vector<std::string> HistoryWords() const
    {
        std::vector<std::string> shown;
        // Words come in history index order, from 0 to Count() − 1.
        for (std::int32_t i = 0; i < history.Count(); ++i) {
            shown.push_back(history.DisplayWord(i));
        }
        return shown;
    }
    bool Enabled(WordButton button) { return words.Buttons().IsEnabled(button); }

    static constexpr std::chrono::milliseconds kLoadTime{700};

    SimulatedTime time;
    MemoryFileSystem files;
    PlatformAnsiCodec codec;
    MemoryRegistryBackend registryBackend;
    // The function given here answers nullopt for every name.
    clsRegistry registry{registryBackend, [](const std::string&) { return std::optional<std::string>(); }};
    ProgramSettings settings{registry};
    ServiceCatalogue catalogue{std::string(kBaseUrl)};
    FakeSearchBox box;
    FakeBrowser web;
    FakeForeground foreground;
    FakeButtonView buttonView;
    FakeTrayBalloon balloon;
    SearchHistory history{files, codec, time, "/opt/lexora"};
    // Declared after every member it takes, so each of those is built before it.
    WordsController words{{box, web, foreground, buttonView, balloon},
                          history,
                          catalogue,
                          [] { return std::string(kIdentity); },
                          std::string(kVersion),
                          settings,
                          time,
                          time};
    std::optional<std::string> page = EntryPage();  // what every page's body holds
    // The address of the most recent navigation.
    std::string loading;
    std::vector<std::chrono::milliseconds> navigatedAt;
    std::vector<Completion> completions;
    // Created in the constructor body, after the browser callback that uses it has been set.
    std::unique_ptr<Timer> pageLoad;

private:
    // Declared after time, so time exists when Now() is read here.
    LocalTimestamp start_ = time.Now();
};

}  // namespace lexora::testing
