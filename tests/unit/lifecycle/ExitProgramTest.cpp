/*
 * Checks the program's shutdown, which sends a quit report to the service and then saves window
 * geometry, the on-top state, the program folder and the version to settings. It then removes the
 * tray icon, restores window procedures and closes the forms, with the main window last. A fake
 * host writes each teardown step into the rig's shared journal, so network, settings and UI steps
 * can be compared as one ordered list. Further tests check that shutdown runs only once and how
 * twips values are rounded.
 */
#include "LifecycleRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace lexora {
namespace {

using testing::Journal;
using testing::LifecycleRig;

// Hands out geometry and on-top state that a test can set. onCloseMain lets a test run code from
// inside the main window's close, as that window's close and unload events would.
class FakeShutdownHost final : public ShutdownHost {
public:
    explicit FakeShutdownHost(Journal& journal) : journal_(journal) {}
    WindowGeometryTwips MainWindowGeometry() const override { return geometry; }
    // Both button checks derive from topmost and always disagree, so the host never reports both
    // buttons or neither.
    bool IsOnTopOffButtonVisible() const override { return topmost; }
    bool IsOnTopOnButtonVisible() const override { return !topmost; }
    void RemoveTrayIcon() override { journal_.push_back("TRAY removed"); }
    void RestoreWindowProcedures() override { journal_.push_back("PROCEDURES restored"); }
    void CloseOptionsForm() override { journal_.push_back("CLOSE frmOption"); }
    void CloseAboutBox() override { journal_.push_back("CLOSE frmAbout"); }
    void CloseMainWindow() override
    {
        journal_.push_back("CLOSE frmMain");
        if (onCloseMain) {
            onCloseMain();  // the close and unload events of the main window
        }
    }

    // These values are in twips and are the numbers the order test expects to see saved as Left,
    // Top, Width and height.
    WindowGeometryTwips geometry{3870, 3330, 7620, 4860};
    bool topmost = false;
    std::function<void()> onCloseMain;

private:
    Journal& journal_;
};

TEST(ExitProgramTest, ReportsSavesAndClosesInOrder)
{
    LifecycleRig rig;
    FakeShutdownHost host(rig.journal);
    ProgramExit exit(rig.service, rig.settings, host, rig.programFolder);

    exit.ExitProgram();

    const Journal expected{
        "GET http://svc.test/cs/sendinfo.asp?a=quit&hs=WD-1234&v=0.9.916",
        "SET Left=3870",
        "SET Top=3330",
        "SET Width=7620",
        "SET height=4860",
        "SET OnTop=0",
        "SET AppPath=" + rig.programFolder,
        "SET Version=0.9.916",
        "TRAY removed",
        "PROCEDURES restored",
        "CLOSE frmOption",
        "CLOSE frmAbout",
        "CLOSE frmMain",
    };
    EXPECT_EQ(rig.journal, expected);
}

TEST(ExitProgramTest, RunsOnceWhateverCallsItAgain)
{
    LifecycleRig rig;
    FakeShutdownHost host(rig.journal);
    ProgramExit exit(rig.service, rig.settings, host, rig.programFolder);
    // Calls the exit again while it is still closing the main window, to show that the re-entrant
    // call adds nothing.
    host.onCloseMain = [&] { exit.ExitProgram(); };  // the unload handler

    exit.ExitProgram();
    const std::size_t steps = rig.journal.size();
    exit.ExitProgram();  // a signal after the tray's quit

    EXPECT_TRUE(exit.HasRun());
    EXPECT_EQ(rig.journal.size(), steps);
    EXPECT_EQ(std::count(rig.journal.begin(), rig.journal.end(),
                         "GET http://svc.test/cs/sendinfo.asp?a=quit&hs=WD-1234&v=0.9.916"),
              1);
}

TEST(ExitProgramTest, TopmostWindowAndDeadServiceStillSaveEverything)
{
    LifecycleRig rig;
    rig.transport.online = false;
    FakeShutdownHost host(rig.journal);
    host.topmost = true;
    // Half values round to even, so -0.5 becomes 0, 1.5 becomes 2, 7620.5 becomes 7620 and 4861.5
    // becomes 4862.
    host.geometry = {-0.5, 1.5, 7620.5, 4861.5};
    ProgramExit exit(rig.service, rig.settings, host, rig.programFolder);

    exit.ExitProgram();

    // The default 99 tells a missing write apart from a saved 0.
    EXPECT_EQ(rig.settings.ReadInteger(Setting::Left, 99), 0);
    EXPECT_EQ(rig.settings.ReadInteger(Setting::Top, 99), 2);
    EXPECT_EQ(rig.settings.ReadInteger(Setting::Width), 7620);
    EXPECT_EQ(rig.settings.ReadInteger(Setting::Height), 4862);
    EXPECT_EQ(rig.settings.ReadInteger(Setting::OnTop), 1);
    EXPECT_EQ(rig.settings.ReadText(Setting::AppPath), rig.programFolder);
    EXPECT_EQ(rig.journal.back(), "CLOSE frmMain");
}

TEST(GeometryTest, TwipsRoundHalvesToEven)
{
    // Values out of range clamp to the int32 limits, and NaN gives 0.
    const std::pair<double, std::int32_t> cases[] = {
        {0.5, 0},     {1.5, 2},           {2.5, 2},         {-0.5, 0},         {-1.5, -2},
        {2.4999, 2},  {2.5001, 3},        {4860, 4860},     {1e12, 2147483647}, {-1e12, -2147483647 - 1},
        {std::nan(""), 0},
    };
    for (const auto& [twips, rounded] : cases) {
        EXPECT_EQ(RoundTwips(twips), rounded) << twips;
    }
    // Every case fits pixels times 1440 divided by dots per inch, for example 508 × 1440 / 96 =
    // 7620.
    EXPECT_DOUBLE_EQ(PixelsToTwips(508, 96), 7620);
    EXPECT_DOUBLE_EQ(PixelsToTwips(635, 120), 7620);
    EXPECT_DOUBLE_EQ(PixelsToTwips(1, 144), 10);
    EXPECT_EQ(RoundTwips(PixelsToTwips(3, 192)), 22);  // 22.5 twips
}

}  // namespace
}  // namespace lexora
