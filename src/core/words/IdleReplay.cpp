/*
 * Drives stepping through the history by hand and the idle auto-replay with two timers. timMirr
 * polls every 5 s whether 60 whole seconds have passed since lastActivity_; if so it arms timAni,
 * stops itself, puts the cursor past the newest entry and shows a balloon. Each timAni step moves
 * to an older word through playPerWord and looks it up through searchWord_. The page-complete
 * handler then calls ArmNextStep, so the cycle is paced by page loads. ResetIdleTimer and
 * SwitchAutoPlay end a cycle, and State is read from the flag and from which timer runs.
 */
#include "words/IdleReplay.h"

#include "settings/SettingsTable.h"
#include "words/SearchHistory.h"

#include <algorithm>

namespace lexora {

IdleReplay::IdleReplay(SearchHistory& history, WordButtons& buttons, SearchBox& searchBox, TrayBalloon& balloon,
                       const ProgramSettings& settings, const Clock& clock, TimerFactory& timers,
                       std::function<void()> searchWord)
    : history_(history),
      buttons_(buttons),
      searchBox_(searchBox),
      balloon_(balloon),
      settings_(settings),
      clock_(clock),
      searchWord_(std::move(searchWord)),
      timMirr_(timers.CreateTimer(kIdleMonitorInterval, TimerMode::Periodic, [this] { MonitorTick(); })),
      timAni_(timers.CreateTimer(kReplayStepInterval, TimerMode::SingleShot, [this] { StepTick(); })),
      lastActivity_(clock.Now())  // a monitor tick before the load step's stamp measures from here
{
}

void IdleReplay::PrepareOnLoad()
{
    buttons_.Disable(WordButton::Previous);
    buttons_.Disable(WordButton::Next);
    if (history_.IsEmpty()) {
        return;
    }
    // Count() means past the newest entry, so the first previous-word step shows the newest word.
    history_.SetWordCursor(history_.Count());
    buttons_.Enable(WordButton::Previous);
    // Explicitly disabled when AutoPlay is anything but 1.
    timMirr_->SetEnabled(settings_.ReadInteger(Setting::AutoPlay) == 1);
}

void IdleReplay::StampIdleTime()
{
    lastActivity_ = clock_.Now();
}

void IdleReplay::ResetIdleTimer()
{
    lastActivity_ = clock_.Now();
    isAutoPlaying_ = false;
    // Drops a pending step. The monitor is only started here, never stopped, so with AutoPlay not
    // 1 it stays as it was.
    timAni_->SetEnabled(false);
    if (settings_.ReadInteger(Setting::AutoPlay) == 1) {
        timMirr_->SetEnabled(true);
    }
}

void IdleReplay::playPerWord()
{
    if (!buttons_.IsEnabled(WordButton::Previous)) {
        return;
    }
    // A repeated look-up can leave the button enabled at the oldest entry, and a
    // step past the newest can leave the cursor beyond the list: never index outside it.
    const std::int32_t cursor = std::min(history_.WordCursor(), history_.Count()) - 1;
    if (cursor < 0) {
        buttons_.Disable(WordButton::Previous);
        return;
    }
    history_.SetWordCursor(cursor);
    searchBox_.SetText(history_.DisplayWord(cursor));
    buttons_.Enable(WordButton::Next);
    // Index 0 is the oldest entry, so there is nothing further back.
    if (cursor == 0) {
        buttons_.Disable(WordButton::Previous);
    }
}

void IdleReplay::playNextWord()
{
    if (!buttons_.IsEnabled(WordButton::Next)) {
        return;
    }
    if (history_.IsEmpty()) {
        // Enabled by a look-up that was shown but not recorded: keep the box and the
        // previous-word button as they are.
        buttons_.Disable(WordButton::Next);
        return;
    }
    // From the last entry (Count() - 1) the cursor reaches Count(), which clears the box and
    // disables next-word below.
    const std::int32_t cursor = std::max(history_.WordCursor() + 1, 0);
    buttons_.Enable(WordButton::Previous);
    if (cursor >= history_.Count()) {
        history_.SetWordCursor(history_.Count());
        searchBox_.SetText({});
        buttons_.Disable(WordButton::Next);
        return;
    }
    history_.SetWordCursor(cursor);
    searchBox_.SetText(history_.DisplayWord(cursor));
}

void IdleReplay::SwitchAutoPlay(bool on)
{
    // Switching either way ends a running cycle.
    isAutoPlaying_ = false;
    if (on) {
        timMirr_->SetEnabled(true);
        // Idle time counts from the switch, so replay cannot start on the next monitor tick.
        lastActivity_ = clock_.Now();
    } else {
        timMirr_->SetEnabled(false);
        timAni_->SetEnabled(false);
    }
}

void IdleReplay::ArmNextStep()
{
    timAni_->SetEnabled(true);
}

ReplayState IdleReplay::State() const
{
    if (isAutoPlaying_) {
        return ReplayState::Playing;
    }
    if (timMirr_->IsEnabled()) {
        return ReplayState::Watching;  // an armed step finds the monitor running and ends
    }
    return timAni_->IsEnabled() ? ReplayState::Announced : ReplayState::Off;
}

void IdleReplay::MonitorTick()
{
    if (history_.IsEmpty()) {
        return;
    }
    if (isAutoPlaying_ || WholeSecondsBetween(lastActivity_, clock_.Now()) < kIdleThresholdSeconds) {
        return;
    }
    // The step is armed and the monitor stopped together, so State reports Announced until the
    // step fires.
    timAni_->SetEnabled(true);
    timMirr_->SetEnabled(false);
    history_.SetWordCursor(history_.Count());
    balloon_.ShowBalloon(std::string(kReplayAnnouncement), std::string(kBalloonTitle), BalloonIcon::Information);
}

void IdleReplay::StepTick()
{
    // A single-shot timer: the following step needs ArmNextStep after the page completes.
    timAni_->SetEnabled(false);
    // The monitor runs again only after ResetIdleTimer or SwitchAutoPlay(true) since this step was
    // armed.
    if (timMirr_->IsEnabled()) {
        isAutoPlaying_ = false;  // the user has taken over
        return;
    }
    // Cursor 0 means the oldest word was just shown: wrap past the newest so the replay loops, and
    // re-enable previous-word, which playPerWord requires.
    if (history_.WordCursor() == 0) {
        history_.SetWordCursor(history_.Count());
        buttons_.Enable(WordButton::Previous);
        buttons_.Disable(WordButton::Next);
    }
    // Set before the look-up so that the page completion finds a cycle running and arms the next
    // step instead of recording the word.
    isAutoPlaying_ = true;
    playPerWord();
    searchWord_();
}

}  // namespace lexora
