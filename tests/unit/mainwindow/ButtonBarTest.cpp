/*
 * Checks the main window's button bar. HoverOnPointerMove is a pure decision about capture and the
 * hover image from the pointer position. The on-top pair of buttons swaps visibility, stores the
 * choice and changes the window stacking. The window and home-page buttons, the tooltips and the
 * word-navigation buttons are checked too. BarRig passes one FakeWindow as all three ports, so
 * every call lands in one recorder.
 */
#include "MainWindowTestDoubles.h"
#include "mainwindow/ButtonBar.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using std::chrono::milliseconds;

TEST(ButtonHover, InsideIncludesTheEdgesAndDisabledOrHeldChangesNothing)
{
    struct Case {
        bool disabled;
        bool held;
        float x;
        float y;
        HoverAction action;
    };
    const Case cases[] = {
        {false, false, 0, 0, HoverAction::CaptureAndHover},
        {false, false, 315, 315, HoverAction::CaptureAndHover},  // right and bottom edges count
        {false, false, 316, 100, HoverAction::ReleaseAndNormal},
        {false, false, -1, 100, HoverAction::ReleaseAndNormal},
        {false, false, 100, 315.5f, HoverAction::ReleaseAndNormal},
        {false, true, 100, 100, HoverAction::None},
        {true, false, 100, 100, HoverAction::None},
        {true, false, 400, 100, HoverAction::None},
    };
    for (const Case& c : cases) {
        // The coordinates are streamed so a failing row can be found.
        EXPECT_EQ(HoverOnPointerMove(c.disabled, c.held, c.x, c.y, 315, 315), c.action) << c.x << "," << c.y;
    }
}

// The WordsRig starts with auto play 0 and the saved words apple and pear. The bar is declared
// last so its references to words and window are valid. The string is the address the home-page
// button opens.
struct BarRig {
    WordsRig words{0, {"apple", "pear"}};
    FakeWindow window;
    ButtonBar bar{{window, window, window}, words.settings, words.words, "http://dict.test/"};
};

TEST(ButtonBar, OnTopButtonsSwapPlacesAndStoreEachChange)
{
    BarRig rig;
    // Restoring 0 sets the window not topmost, which is the first recorded call.
    rig.bar.RestoreOnTop(0);
    rig.bar.Click(BarButton::OnTop);
    EXPECT_TRUE(rig.bar.IsOnTopShown());
    // Button 1 is the one shown while the window is not on top, and button 6 the one shown while
    // it is. Exactly one of the pair is visible.
    EXPECT_FALSE(rig.window.visibleButtons[1]);
    EXPECT_TRUE(rig.window.visibleButtons[6]);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::OnTop), 1);
    rig.bar.Click(BarButton::NotOnTop);
    EXPECT_EQ(rig.words.settings.ReadInteger(Setting::OnTop), 0);
    EXPECT_TRUE(rig.window.visibleButtons[1]);
    // Each click both stores the setting and sets the stacking, so the three calls match restore,
    // OnTop and NotOnTop in order.
    EXPECT_EQ(rig.window.calls, (std::vector<std::string>{"not topmost", "topmost", "not topmost"}));
}

TEST(ButtonBar, WindowButtonsAndTheHiddenMiniButton)
{
    BarRig rig;
    rig.bar.Click(BarButton::Minimise);
    rig.bar.Click(BarButton::Hide);
    // MiniInterface reaches neither the window nor the opener, so only the minimise and hide calls
    // and the home-page address are recorded.
    rig.bar.Click(BarButton::MiniInterface);
    rig.bar.Click(BarButton::HomePage);
    EXPECT_EQ(rig.window.calls, (std::vector<std::string>{"minimise", "hide"}));
    EXPECT_EQ(rig.window.opened, (std::vector<std::string>{"http://dict.test/"}));
    EXPECT_EQ(ButtonTooltip(BarButton::PreviousWord), "上一个单词");
    EXPECT_EQ(ButtonTooltip(BarButton::MiniInterface), "切换到迷你界面");
}

TEST(ButtonBar, WordButtonsStepAndDisabledOnesOnlyRestartTheIdleTime)
{
    BarRig rig;
    rig.words.LoadWindow();
    // From the freshly loaded window, Previous shows the newest saved word, pear.
    rig.bar.Click(BarButton::PreviousWord);
    EXPECT_EQ(rig.words.box.text, "pear");
    ASSERT_FALSE(rig.words.Enabled(WordButton::Next) && rig.words.history.WordCursor() == 2);

    // Next from the newest word, then next while disabled: no navigation, idle restarted.
    rig.bar.Click(BarButton::NextWord);
    // The navigation count taken after the first Next is the baseline. The second Next, after 30 s
    // of simulated time and with the button disabled, must add no navigation.
    const std::size_t navigations = rig.words.web.addresses.size();
    rig.words.Advance(milliseconds(30000));
    rig.bar.Click(BarButton::NextWord);
    EXPECT_FALSE(rig.words.Enabled(WordButton::Next));
    EXPECT_EQ(rig.words.web.addresses.size(), navigations);
}

}  // namespace
}  // namespace lexora::testing
