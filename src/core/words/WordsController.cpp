/*
 * Forwards the main window's word-area events to the look-up and the idle replay; each user action
 * handled here also restarts the replay's idle timer.
 */
#include "words/WordsController.h"

namespace lexora {

// Members are built in declaration order: buttons_, then replay_, then lookup_. The replay's
// search callback reaches lookup_ through this, so it may only run once construction is done.
WordsController::WordsController(WordsPorts ports, SearchHistory& history, const ServiceCatalogue& catalogue,
                                 IdentitySource identity, std::string version, const ProgramSettings& settings,
                                 const Clock& clock, TimerFactory& timers)
    : buttons_(ports.buttonView),
      replay_(history, buttons_, ports.searchBox, ports.balloon, settings, clock, timers,
              [this] { lookup_.SearchWord(); }),
      lookup_(ports.searchBox, ports.web, ports.foreground, catalogue, std::move(identity), std::move(version),
              history, buttons_, replay_)
{
}

void WordsController::SearchButtonClick()
{
    lookup_.SearchWord();
    replay_.ResetIdleTimer();
}

std::string WordsController::LookUpElsewhere(std::string_view text)
{
    replay_.ResetIdleTimer();
    return lookup_.SearchAddress(text);
}

void WordsController::PreviousWordClick()
{
    replay_.playPerWord();
    replay_.ResetIdleTimer();
}

void WordsController::NextWordClick()
{
    replay_.playNextWord();
    replay_.ResetIdleTimer();
}

void WordsController::SearchBoxKeyDown(int keyCode)
{
    if (keyCode == kEnterKeyCode) {
        SearchButtonClick();
    }
    replay_.ResetIdleTimer();
}

}  // namespace lexora
