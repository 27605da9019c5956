#include "WordsRig.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;

std::string WordOf(const std::string& address)
{
    const std::string prefix = "http://dict.test/cs/search.asp?w=";
    const std::string rest = address.substr(prefix.size());
    return rest.substr(0, rest.find('&'));
}

std::vector<std::string> SearchedWords(const WordsRig& rig)
{
    std::vector<std::string> words;
    for (const std::string& address : rig.web.addresses) {
        words.push_back(WordOf(address));
    }
    return words;
}

// Every replay step follows 6000 ms after the page of the step before completed;
// the first one 6000 ms after the announcement.
void ExpectStepsSixSecondsAfterEachPage(const WordsRig& rig, milliseconds announcedAt)
{
    ASSERT_EQ(rig.navigatedAt.size(), rig.completions.size());
    for (std::size_t i = 0; i < rig.navigatedAt.size(); ++i) {
        const milliseconds from = i == 0 ? announcedAt : rig.completions[i - 1].at;
        EXPECT_EQ(rig.navigatedAt[i] - from, 6000ms) << "step " << i;
    }
}

TEST(IdleReplayTest, ThreeEntriesReplayNewestToOldestOverAndOver)
{
    WordsRig rig(1, {"alpha", "beta", "gamma"});
    rig.LoadWindow();
    EXPECT_EQ(rig.history.WordCursor(), 3);
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Watching);

    rig.Advance(59s);
    EXPECT_TRUE(rig.balloon.balloons.empty());
    rig.Advance(1s);  // the monitor tick at 60 s of idle time
    ASSERT_EQ(rig.balloon.balloons.size(), 1u);
    EXPECT_EQ(rig.balloon.balloons[0].text, "您已有1分钟没有操作，系统将于5秒钟后进入自动背单词状态！");
    EXPECT_EQ(rig.balloon.balloons[0].title, "友情提示");
    EXPECT_EQ(rig.balloon.balloons[0].icon, BalloonIcon::Information);
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Announced);
    EXPECT_TRUE(rig.web.addresses.empty());

    rig.Advance(6s);
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Playing);
    EXPECT_EQ(rig.box.text, "gamma");
    for (int step = 1; step < 6; ++step) {
        rig.Advance(WordsRig::kLoadTime + 6s);
    }
    rig.Advance(WordsRig::kLoadTime);

    EXPECT_EQ(SearchedWords(rig), (std::vector<std::string>{"gamma", "beta", "alpha", "gamma", "beta", "alpha"}));
    ExpectStepsSixSecondsAfterEachPage(rig, 60s);
    EXPECT_EQ(rig.balloon.balloons.size(), 1u);
    EXPECT_EQ(rig.history.WordList()[2].LookupCount, 1);  // replayed pages are not recorded
    EXPECT_EQ(rig.files.writes, 3);
}

TEST(IdleReplayTest, AReplayStartsAtTheNewestWordWhereverTheUserStepped)
{
    WordsRig rig(1, {"alpha", "beta", "gamma"});
    rig.LoadWindow();
    rig.words.PreviousWordClick();
    rig.words.PreviousWordClick();
    ASSERT_EQ(rig.box.text, "beta");

    rig.Advance(66s + 2 * (WordsRig::kLoadTime + 6s));
    EXPECT_EQ(SearchedWords(rig), (std::vector<std::string>{"gamma", "beta", "alpha"}));
}

TEST(IdleReplayTest, IdleTimeIsCountedInWholeSecondsAtTheMonitorTicks)
{
    struct Case {
        milliseconds loadDuration;  // the idle stamp is taken at the end of the load
        milliseconds announcedAt;   // since the monitor started
    };
    const Case cases[] = {{0ms, 60s}, {900ms, 60s}, {1000ms, 65s}, {5000ms, 65s}};
    for (const Case& c : cases) {
        WordsRig rig(1, {"alpha"});
        rig.LoadWindow(c.loadDuration);
        rig.Advance(c.announcedAt - rig.Elapsed() - 1ms);
        EXPECT_TRUE(rig.balloon.balloons.empty()) << c.loadDuration.count();
        rig.Advance(1ms);
        EXPECT_EQ(rig.balloon.balloons.size(), 1u) << c.loadDuration.count();
    }
}

TEST(IdleReplayTest, ActivityPushesTheAnnouncementBack)
{
    WordsRig rig(1, {"alpha"});
    rig.LoadWindow();
    rig.Advance(30s);
    rig.Type("x");
    rig.Advance(59s);
    EXPECT_TRUE(rig.balloon.balloons.empty());
    rig.Advance(1s);  // 90 s: 60 s after the key
    EXPECT_EQ(rig.balloon.balloons.size(), 1u);
}

TEST(IdleReplayTest, AKeyDuringTheAnnouncementCancelsTheCycleBeforeAnyWord)
{
    WordsRig rig(1, {"alpha", "beta"});
    rig.LoadWindow();
    rig.Advance(63s);
    ASSERT_EQ(rig.words.Replay().State(), ReplayState::Announced);
    rig.box.text = "";
    rig.Type("c");

    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Watching);
    rig.Advance(10s);
    EXPECT_TRUE(rig.web.addresses.empty());
    EXPECT_EQ(rig.box.text, "c");
    EXPECT_FALSE(rig.words.Replay().IsAutoPlaying());
}

TEST(IdleReplayTest, ActivityWhilePlayingEndsTheCycleAndLookUpsAreRecordedAgain)
{
    WordsRig rig(1, {"alpha", "beta"});
    rig.LoadWindow();
    rig.Advance(66s + WordsRig::kLoadTime);  // "beta" shown and loaded
    ASSERT_TRUE(rig.words.Replay().IsAutoPlaying());

    rig.box.text = "";
    rig.Type("pear");
    EXPECT_FALSE(rig.words.Replay().IsAutoPlaying());
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Watching);
    rig.PressEnter();
    rig.Advance(WordsRig::kLoadTime);
    EXPECT_EQ(rig.HistoryWords(), (std::vector<std::string>{"alpha", "beta", "pear"}));
    rig.Advance(50s);
    EXPECT_EQ(SearchedWords(rig), (std::vector<std::string>{"beta", "pear"}));
}

TEST(IdleReplayTest, ALinkOpenedDuringAReplayOnlyArmsTheNextStep)
{
    WordsRig rig(1, {"alpha", "beta"});
    rig.LoadWindow();
    rig.Advance(66s + 300ms);  // "beta" is still loading: no step is armed
    ASSERT_TRUE(rig.words.Replay().IsAutoPlaying());
    rig.words.DocumentComplete(SearchAddress("linked"), EntryPage());  // no activity: pointer only
    EXPECT_EQ(rig.box.text, "beta");
    EXPECT_EQ(rig.history.Count(), 2);
    rig.Advance(10s);
    // The step follows 6000 ms after the linked page; "beta" completing later does not move it.
    EXPECT_EQ(SearchedWords(rig), (std::vector<std::string>{"beta", "alpha"}));
    EXPECT_EQ(rig.navigatedAt.at(1), 66s + 300ms + 6s);
}

TEST(IdleReplayTest, SwitchingAutoPlayOffStopsAndOnWatchesFromNow)
{
    WordsRig rig(1, {"alpha", "beta"});
    rig.LoadWindow();
    rig.Advance(66s + WordsRig::kLoadTime);
    rig.settings.Write(Setting::AutoPlay, 0);
    rig.words.AutoPlaySwitched(false);
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Off);
    EXPECT_FALSE(rig.words.Replay().IsAutoPlaying());
    rig.Advance(5min);
    EXPECT_EQ(rig.web.addresses.size(), 1u);

    rig.settings.Write(Setting::AutoPlay, 1);
    rig.words.AutoPlaySwitched(true);
    EXPECT_EQ(rig.words.Replay().State(), ReplayState::Watching);
    rig.Advance(59s);
    EXPECT_EQ(rig.balloon.balloons.size(), 1u);
    rig.Advance(1s);
    EXPECT_EQ(rig.balloon.balloons.size(), 2u);
}

TEST(IdleReplayTest, NoCycleWithoutTheSettingOrWithoutWords)
{
    struct Case {
        int autoPlay;
        std::vector<std::string> words;
    };
    const Case cases[] = {{0, {"alpha", "beta"}}, {2, {"alpha", "beta"}}, {1, {}}};
    for (const Case& c : cases) {
        WordsRig rig(c.autoPlay, c.words);
        rig.LoadWindow();
        if (c.words.empty()) {
            EXPECT_EQ(rig.words.Replay().State(), ReplayState::Off);
        }
        rig.Type("kiwi");  // typing never arms the monitor without AutoPlay 1
        if (c.autoPlay != 1) {
            EXPECT_EQ(rig.words.Replay().State(), ReplayState::Off);
        }
        rig.Advance(10min);
        EXPECT_TRUE(rig.balloon.balloons.empty()) << c.autoPlay;
        EXPECT_TRUE(rig.web.addresses.empty()) << c.autoPlay;
        EXPECT_FALSE(rig.words.Replay().IsAutoPlaying());
    }
}

TEST(IdleReplayTest, OneWordRecordedThisRunIsLookedUpAgainAndAgain)
{
    WordsRig rig(1);
    rig.LoadWindow();
    rig.Type("pear");
    rig.PressEnter();
    rig.Advance(WordsRig::kLoadTime);
    ASSERT_EQ(rig.HistoryWords(), (std::vector<std::string>{"pear"}));
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));

    const auto idleFrom = rig.Elapsed();
    rig.Advance(90s);
    ASSERT_EQ(rig.balloon.balloons.size(), 1u);
    // The user's look-up, then a replay step every 6000 ms after each page from 66 s on.
    EXPECT_EQ(SearchedWords(rig), (std::vector<std::string>{"pear", "pear", "pear", "pear", "pear"}));
    EXPECT_EQ(rig.box.text, "pear");
    EXPECT_EQ(rig.history.WordList()[0].LookupCount, 1);
    // Announced at the first tick 60 s after the key: ticks run every 5 s from the key.
    const milliseconds announcedAt = idleFrom - WordsRig::kLoadTime + 60s;
    for (std::size_t i = 1; i < rig.navigatedAt.size(); ++i) {
        const milliseconds from = i == 1 ? announcedAt : rig.completions[i - 1].at;
        EXPECT_EQ(rig.navigatedAt[i] - from, 6000ms) << i;
    }
}

// Stepping by hand through three entries; each row is a click and what shows after it.
TEST(WordSteppingTest, PreviousAndNextWalkTheHistoryAndWrapTheButtons)
{
    enum Click { Previous, Next };
    struct Row {
        Click click;
        std::string box;
        std::int32_t cursor;
        bool previousEnabled;
        bool nextEnabled;
    };
    const Row rows[] = {
        {Next, "", 3, true, false},         // next is disabled after the load: nothing happens
        {Previous, "gamma", 2, true, true},
        {Next, "", 3, true, false},         // next from the newest empties the box
        {Previous, "gamma", 2, true, true},
        {Previous, "beta", 1, true, true},
        {Previous, "alpha", 0, false, true},
        {Previous, "alpha", 0, false, true},  // disabled: nothing
        {Next, "beta", 1, true, true},
    };
    WordsRig rig(0, {"alpha", "beta", "gamma"});
    rig.LoadWindow();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        row.click == Previous ? rig.words.PreviousWordClick() : rig.words.NextWordClick();
        EXPECT_EQ(rig.box.text, row.box) << "row " << i;
        EXPECT_EQ(rig.history.WordCursor(), row.cursor) << "row " << i;
        EXPECT_EQ(rig.Enabled(WordButton::Previous), row.previousEnabled) << "row " << i;
        EXPECT_EQ(rig.Enabled(WordButton::Next), row.nextEnabled) << "row " << i;
    }
    EXPECT_TRUE(rig.web.addresses.empty());  // stepping never looks a word up
}

TEST(WordSteppingTest, ClicksResetTheIdleTimeEvenOnADisabledButton)
{
    WordsRig rig(1, {"alpha"});
    rig.LoadWindow();
    rig.Advance(40s);
    rig.words.NextWordClick();  // disabled after the load
    rig.Advance(40s);
    EXPECT_TRUE(rig.balloon.balloons.empty());
    rig.Advance(20s);
    EXPECT_EQ(rig.balloon.balloons.size(), 1u);
}

// A repeated look-up moves nothing, so the buttons can point outside the list; a
// step from there stays inside it.
TEST(WordSteppingTest, StepsAfterARepeatedLookUpStayInsideTheList)
{
    WordsRig rig(0, {"alpha", "beta"});
    rig.LoadWindow();
    rig.words.PreviousWordClick();
    rig.words.PreviousWordClick();
    ASSERT_EQ(rig.history.WordCursor(), 0);
    rig.words.DocumentComplete(SearchAddress("beta"), EntryPage());  // a repeat: previous enabled again at 0
    ASSERT_TRUE(rig.Enabled(WordButton::Previous));
    rig.words.PreviousWordClick();
    EXPECT_EQ(rig.history.WordCursor(), 0);
    EXPECT_EQ(rig.box.text, "beta");
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));

    WordsRig past(0, {"alpha", "beta"});
    past.LoadWindow();  // cursor 2, past the newest
    past.words.DocumentComplete(SearchAddress("alpha"), EntryPage());  // a repeat enables next there
    past.words.NextWordClick();
    EXPECT_EQ(past.box.text, "");
    EXPECT_EQ(past.history.WordCursor(), 2);
    past.words.PreviousWordClick();
    EXPECT_EQ(past.box.text, "beta");
    EXPECT_EQ(past.history.WordCursor(), 1);
}

// A look-up that is shown but not recorded enables next on an empty history; next
// then has nowhere to go and only shows itself disabled.
TEST(WordSteppingTest, NextOnAnEmptyHistoryOnlyDisablesItself)
{
    WordsRig rig(0);
    rig.LoadWindow();
    rig.words.DocumentComplete(SearchAddress("ice%20cream"), EntryPage());
    ASSERT_TRUE(rig.Enabled(WordButton::Next));

    rig.words.NextWordClick();
    EXPECT_EQ(rig.box.text, "ice cream");
    EXPECT_FALSE(rig.Enabled(WordButton::Next));
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));
    EXPECT_EQ(rig.history.WordCursor(), 0);
}

}  // namespace
}  // namespace lexora::testing
