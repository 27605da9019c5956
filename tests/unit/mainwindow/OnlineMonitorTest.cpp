/*
 * Checks OnlineMonitor. On each 3000 ms tick it runs the probe on the worker. When the answer
 * changes the online state, it modifies the tray icon, shows a balloon, and reloads both browser
 * views or hides the window. MonitorRig supplies a probe that counts its calls and returns reply,
 * and Probe drives one tick and then lets the worker finish.
 */
#include "MainWindowTestDoubles.h"
#include "mainwindow/OnlineMonitor.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using std::chrono::milliseconds;

struct MonitorRig {
    // The monitor is the last member, so every reference it takes is valid. Start registers the
    // periodic probe on the runner.
    explicit MonitorRig(bool online) : monitor(MakeMonitor(online)) { monitor.Start(); }

    OnlineMonitor MakeMonitor(bool online)
    {
        return OnlineMonitor({runner, tray, balloon, web, webad, window}, catalogue,
                             [this] {
                                 ++probes;
                                 return reply;
                             },
                             online);
    }
    // One tick, with the probe answered at once.
    void Probe(std::string answer)
    {
        reply = std::move(answer);
        // One tick queues one probe, and RunAll runs it and delivers its result.
        time.Advance(milliseconds(3000));
        runner.RunAll();
    }
    std::vector<std::string> BalloonTexts() const
    {
        std::vector<std::string> texts;
        for (const Balloon& b : balloon.balloons) {
            texts.push_back(b.text);
        }
        return texts;
    }

    SimulatedTime time;
    ManualTaskRunner runner{&time};
    FakeTray tray;
    FakeTrayBalloon balloon;
    FakeBrowser web;
    FakeBrowser webad;
    FakeWindow window;
    ServiceCatalogue catalogue{"http://dict.test/"};
    std::string reply;
    int probes = 0;
    OnlineMonitor monitor;
};

TEST(OnlineMonitor, ServiceComingBackReloadsBothViewsAndKeepsTheWindowHidden)
{
    MonitorRig rig(false);
    // An empty body while already offline is no change, so the tray is left untouched.
    rig.Probe("");
    EXPECT_TRUE(rig.tray.calls.empty());
    // Any non-empty body counts as online, whatever it says.
    rig.Probe("anything, even an error page");
    EXPECT_TRUE(rig.monitor.IsOnline());
    EXPECT_EQ(rig.tray.calls, (std::vector<FakeTray::Call>{{"modify", TrayImage::Main, "Lexora桌面版"}}));
    EXPECT_EQ(rig.BalloonTexts(), (std::vector<std::string>{"网络已连接！"}));
    EXPECT_EQ(rig.balloon.balloons[0].title, "友情提示");
    EXPECT_EQ(rig.web.addresses, (std::vector<std::string>{"http://dict.test/cs/main.asp"}));
    EXPECT_EQ(rig.webad.addresses, (std::vector<std::string>{"http://dict.test/cs/ad.asp"}));
    // Coming back online reloads the main and advert views but never shows the window.
    EXPECT_TRUE(rig.window.calls.empty());
}

TEST(OnlineMonitor, LostServiceHidesTheWindowOncePerChange)
{
    MonitorRig rig(true);
    for (int i = 0; i < 5; ++i) {
        rig.Probe("<html>");
    }
    EXPECT_TRUE(rig.balloon.balloons.empty());
    // After five unchanged answers, quiet is 5 and no balloon has appeared.
    EXPECT_EQ(rig.runner.quiet, 5);  // a steady answer does not wake the user-interface thread
    // Three empty answers make a single change, giving one tray update, one balloon and one hide.
    rig.Probe("");  // an empty body counts as offline
    rig.Probe("");
    rig.Probe("");
    EXPECT_FALSE(rig.monitor.IsOnline());
    EXPECT_EQ(rig.tray.calls, (std::vector<FakeTray::Call>{{"modify", TrayImage::Offline, "Lexora桌面版"}}));
    EXPECT_EQ(rig.BalloonTexts(), (std::vector<std::string>{"网络已断开，程序暂时无法使用！"}));
    EXPECT_EQ(rig.window.calls, (std::vector<std::string>{"hide"}));

    // Flapping: one balloon per real change.
    rig.Probe("x");
    rig.Probe("");
    rig.Probe("x");
    EXPECT_EQ(rig.BalloonTexts().size(), 4u);
}

TEST(OnlineMonitor, SlowProbeIsNeverDoubledAndItsSuccessorRunsAtTheNextTick)
{
    MonitorRig rig(true);
    // The first tick queues a probe. The next 9000 ms bring three more ticks, but the probe is
    // still held, so the queue stays at one.
    rig.time.Advance(milliseconds(3000));
    rig.time.Advance(milliseconds(9000));  // three ticks while the first probe waits
    EXPECT_EQ(rig.runner.pending.size(), 1u);
    rig.runner.RunAll();
    EXPECT_EQ(rig.probes, 1);
    // The reply is still empty when the single probe runs, so the monitor goes offline.
    EXPECT_FALSE(rig.monitor.IsOnline());
    rig.reply = "ok";
    // The probe's run cleared the hold, so the next tick queues a second probe, which sees "ok".
    rig.time.Advance(milliseconds(3000));
    rig.runner.RunAll();
    EXPECT_EQ(rig.probes, 2);
    EXPECT_TRUE(rig.monitor.IsOnline());
}

}  // namespace
}  // namespace lexora::testing
