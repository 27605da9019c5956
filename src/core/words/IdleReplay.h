#pragma once
// Stepping through the history by hand and replaying it on its own after a minute
// without activity. Activity is a key in the search box or a click on the search,
// previous-word or next-word button (pointer movement alone is none).
//
//   Off        timMirr off, timAni off     (AutoPlay not 1, or an empty history at start)
//   Watching   timMirr every 5000 ms       measures the idle time
//   Announced  timAni armed, 6000 ms       balloon shown, no word yet
//   Playing    IsAutoPlaying; timAni armed for 6000 ms after each completed page
//
// IsAutoPlaying is set by the first step of a cycle and cleared wherever the
// cycle ends: on activity, when auto-play is switched on or off, and when a step
// finds that the user has taken over. It is therefore false whenever no cycle runs.

#include "base/Clock.h"
#include "base/Timer.h"
#include "words/WordButtons.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

namespace lexora {

class ProgramSettings;
class SearchHistory;

enum class ReplayState { Off, Watching, Announced, Playing };

inline constexpr std::chrono::milliseconds kIdleMonitorInterval{5000};
inline constexpr std::chrono::milliseconds kReplayStepInterval{6000};
inline constexpr std::int64_t kIdleThresholdSeconds = 60;
inline constexpr std::string_view kReplayAnnouncement = "您已有1分钟没有操作，系统将于5秒钟后进入自动背单词状态！";
inline constexpr std::string_view kBalloonTitle = "友情提示";

class IdleReplay {
public:
    // `searchWord` looks up the text of the search box (the main window's SearchWord).
    IdleReplay(SearchHistory& history, WordButtons& buttons, SearchBox& searchBox, TrayBalloon& balloon,
               const ProgramSettings& settings, const Clock& clock, TimerFactory& timers,
               std::function<void()> searchWord);

    // The main window's load step: both word buttons disabled; with a loaded history
    // the cursor goes past the newest entry, the previous-word button is enabled and
    // the idle monitor runs when AutoPlay is 1.
    void PrepareOnLoad();
    // The end of the load step: idle time counts from now.
    void StampIdleTime();

    // Activity: idle time counts from now, a cycle ends, the monitor runs when
    // AutoPlay is 1.
    void ResetIdleTimer();
    // Steps to the older word; nothing while the previous-word button is disabled.
    void playPerWord();
    // Steps to the newer word; nothing while the next-word button is disabled.
    void playNextWord();
    // Called after the AutoPlay setting was stored by the tray menu.
    void SwitchAutoPlay(bool on);

    bool IsAutoPlaying() const { return isAutoPlaying_; }
    // A page completed during a cycle: the next step follows in 6000 ms.
    void ArmNextStep();
    ReplayState State() const;

private:
    void MonitorTick();
    void StepTick();

    SearchHistory& history_;
    WordButtons& buttons_;
    SearchBox& searchBox_;
    TrayBalloon& balloon_;
    const ProgramSettings& settings_;
    const Clock& clock_;
    std::function<void()> searchWord_;
    std::unique_ptr<Timer> timMirr_;
    std::unique_ptr<Timer> timAni_;
    LocalTimestamp lastActivity_{};
    bool isAutoPlaying_ = false;
};

}  // namespace lexora
