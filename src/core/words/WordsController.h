#pragma once
// The word area of the main window in one place: the main window forwards the
// events of the search box, the word buttons, the search button, the browser view
// and the tray menu's auto-play item, and calls the two load-step hooks.

#include "words/IdleReplay.h"
#include "words/WordButtons.h"
#include "words/WordLookup.h"

namespace lexora {

class ProgramSettings;
class SearchHistory;
class ServiceCatalogue;

struct WordsPorts {
    SearchBox& searchBox;            // txtKey
    BrowserView& web;                // the main browser view
    const ForegroundWindow& foreground;
    WordButtonView& buttonView;      // images of buttons 7 and 8
    TrayBalloon& balloon;
};

inline constexpr int kEnterKeyCode = 13;

class WordsController {
public:
    // `history` was filled by LoadHistory before the main window exists.
    WordsController(WordsPorts ports, SearchHistory& history, const ServiceCatalogue& catalogue,
                    IdentitySource identity, std::string version, const ProgramSettings& settings,
                    const Clock& clock, TimerFactory& timers);

    // Load step of the main window: word buttons and idle monitor, then, as the
    // load step's last action, the idle stamp.
    void PrepareOnLoad() { replay_.PrepareOnLoad(); }
    void FinishLoad() { replay_.StampIdleTime(); }

    // Button bar: search (button 4), previous word (7), next word (8).
    void SearchButtonClick();
    void PreviousWordClick();
    void NextWordClick();

    // Search box events.
    void SearchBoxGotFocus() { lookup_.GotFocus(); }
    void SearchBoxKeyDown(int keyCode);
    void SearchBoxMouseMove() { lookup_.MouseMove(); }

    void DocumentComplete(const std::string& address, const std::optional<std::string>& bodyHtml)
    {
        lookup_.DocumentComplete(address, bodyHtml);
    }

    // A look-up outside the main window (the pop-up): the search page's address for
    // `text`; asking for it counts as the user's activity.
    std::string LookUpElsewhere(std::string_view text);
    // That look-up's page finished loading: judged and recorded as a typed word's.
    void ElsewhereComplete(const std::string& address, const std::optional<std::string>& bodyHtml)
    {
        lookup_.JudgeResultPage(address, bodyHtml);
    }

    // After the tray menu stored the new AutoPlay setting.
    void AutoPlaySwitched(bool on) { replay_.SwitchAutoPlay(on); }

    // For the button bar's hover logic and for tests.
    WordButtons& Buttons() { return buttons_; }
    const IdleReplay& Replay() const { return replay_; }

private:
    WordButtons buttons_;
    IdleReplay replay_;
    WordLookup lookup_;
};

}  // namespace lexora
