// The real program against a lexora-server that is stopped and started many times
// at random intervals and once frozen (its port accepts and never answers): one
// balloon per real change of the online state, a window that keeps serving events,
// and no threads or memory left behind. LEXORA_FLAP_COUNT sets the number of flaps (10 by
// default, with short intervals so the run stays short; scripts/flap.sh runs 100).

#include "GuiTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace lexora::gui {
namespace {

using std::chrono::milliseconds;

long ThreadCount()
{
    const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
    return static_cast<long>(std::distance(tasks, std::filesystem::directory_iterator()));
}

// Anonymous memory (heap and the like) of this process and its descendants (the
// browser engine's helpers, not the service), in KiB. Not the proportional set size:
// that moves with how many other processes map the same libraries at the time.
long TreeAnonymousKiB()
{
    std::map<long, std::vector<long>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        const std::size_t end = line.rfind(')');
        if (end == std::string::npos) {
            continue;
        }
        // The service the test runs is not part of the program: its share of pages it
        // maps with other tests' services changes with what else runs.
        const std::size_t start = line.find('(');
        if (start != std::string::npos && line.compare(start + 1, end - start - 1, "lexora-server") == 0) {
            continue;
        }
        std::istringstream fields(line.substr(end + 2));
        std::string state;
        long parent = 0;
        fields >> state >> parent;
        children[parent].push_back(std::stol(name));
    }
    long total = 0;
    std::vector<long> pending{static_cast<long>(getpid())};
    while (!pending.empty()) {
        const long pid = pending.back();
        pending.pop_back();
        std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
        for (std::string key; rollup >> key;) {
            long kib = 0;
            if (key == "Anonymous:" && rollup >> kib) {
                total += kib;
                break;
            }
        }
        for (const long child : children[pid]) {
            pending.push_back(child);
        }
    }
    return total;
}

int FlapCount()
{
    const char* text = std::getenv("LEXORA_FLAP_COUNT");
    const int count = text != nullptr ? std::atoi(text) : 0;
    return count > 0 ? count : 10;
}

// A 10 ms heartbeat on the user-interface thread; it also watches the online state, so
// a change is seen even while a helper (a service start) runs the event loop itself.
class Heartbeat {
public:
    explicit Heartbeat(Program& program) : program_(program), online_(program.IsOnline())
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Beat(); });
        clock_.start();
        timer_.start();
    }
    long Ticks() const { return static_cast<long>(gaps_.size()); }
    long Transitions() const { return transitions_; }
    qint64 LargestGapSince(long tick) const
    {
        qint64 largest = 0;
        for (std::size_t i = static_cast<std::size_t>(tick); i < gaps_.size(); ++i) {
            largest = std::max(largest, gaps_[i]);
        }
        return largest;
    }
    // How late the heartbeat was beyond its 10 ms, at the given fraction of all beats.
    qint64 LagAt(double fraction) const
    {
        std::vector<qint64> lags = gaps_;
        if (lags.empty()) {
            return 0;
        }
        std::sort(lags.begin(), lags.end());
        const qint64 gap = lags[static_cast<std::size_t>(fraction * static_cast<double>(lags.size() - 1))];
        return std::max<qint64>(0, gap - 10);
    }

private:
    void Beat()
    {
        gaps_.push_back(clock_.restart());
        const bool online = program_.IsOnline();
        transitions_ += online != online_;
        online_ = online;
    }

    Program& program_;
    bool online_;
    long transitions_ = 0;
    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<qint64> gaps_;
};

// Lets the event loop run for `span` (the heartbeat runs with it).
void RunFor(milliseconds span)
{
    QElapsedTimer timer;
    timer.start();
    WaitFor([&] { return timer.elapsed() >= span.count(); }, span + milliseconds(1000));
}

TEST(FlappingServiceGui, OneBalloonPerChangeNoFreezeAndNoThreadsLeftBehind)
{
    const int flaps = FlapCount();
    // Short intervals keep the default run short; the long run covers the whole range.
    const int longestMs = flaps <= 10 ? 3000 : 10000;
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> intervalMs(500, longestMs);

    ServiceProcess service;
    ProgramRig rig(service);
    Program& program = rig.program();
    TrayIcon& tray = program.Tray();
    ASSERT_TRUE(WaitFor([&] { return program.IsOnline() && rig.window().isVisible(); }));
    RunFor(milliseconds(1000));
    const long threadsAtStart = ThreadCount();
    const int balloonsAtStart = tray.BalloonCount();
    Heartbeat heartbeat(program);
    // The state memory is compared in: online, the window hidden, both pages at rest
    // (discarded, so the renderer process has gone) and the heap trimmed after that.
    const auto settle = [&] {
        EXPECT_TRUE(WaitFor([&] { return program.IsOnline(); }, std::chrono::seconds(30)));
        // A stop shorter than the probe's period goes unseen and leaves the window up.
        if (rig.window().isVisible()) {
            rig.window().Hide();
        }
        EXPECT_TRUE(WaitFor(
            [&] { return IsDiscarded(rig.window().Web().Page()) && IsDiscarded(rig.window().WebAd().Page()); },
            std::chrono::seconds(30)));
        RunFor(milliseconds(4000));
    };

    long anonymousAfterFirstFlap = 0;
    for (int flap = 0; flap < flaps; ++flap) {
        service.Stop();
        RunFor(milliseconds(intervalMs(random)));
        service.Start();
        RunFor(milliseconds(intervalMs(random)));
        if (flap == 0) {
            settle();
            anonymousAfterFirstFlap = TreeAnonymousKiB();
        }
    }

    // Frozen: connections are accepted and never answered, so every probe runs into
    // its time limit; the heartbeat must go on meanwhile. It starts from online, so that
    // the change to offline comes from the frozen service.
    ASSERT_TRUE(WaitFor([&] { return program.IsOnline(); }, std::chrono::seconds(30)));
    const long ticksBeforeFreeze = heartbeat.Ticks();
    service.Pause();
    EXPECT_TRUE(WaitFor([&] { return !program.IsOnline(); }, std::chrono::seconds(30)));
    const long ticksDuringFreeze = heartbeat.Ticks() - ticksBeforeFreeze;
    const qint64 largestGapDuringFreeze = heartbeat.LargestGapSince(ticksBeforeFreeze);
    service.Resume();

    // Back and settled: online again, no probe still on its way, pages at rest.
    settle();
    const long threadsAtEnd = ThreadCount();
    const long anonymousAtEnd = TreeAnonymousKiB();
    const int balloons = tray.BalloonCount() - balloonsAtStart;

    std::printf("flapping service: seed %u  flaps %d  transitions %ld  balloons %d  heartbeat beats %ld"
                "  lag p50 %lld ms  p99 %lld ms  beats while frozen %ld (largest gap %lld ms)"
                "  threads %ld -> %ld  anonymous memory (after the first flap -> end) %ld -> %ld MiB\n",
                seed, flaps, heartbeat.Transitions(), balloons, heartbeat.Ticks(),
                static_cast<long long>(heartbeat.LagAt(0.50)), static_cast<long long>(heartbeat.LagAt(0.99)),
                ticksDuringFreeze, static_cast<long long>(largestGapDuringFreeze), threadsAtStart, threadsAtEnd,
                anonymousAfterFirstFlap / 1024, anonymousAtEnd / 1024);
    std::fflush(stdout);

    EXPECT_TRUE(program.IsOnline());
    EXPECT_GE(heartbeat.Transitions(), 2);  // at least the freeze and the return
    EXPECT_EQ(balloons, heartbeat.Transitions());
    EXPECT_GT(ticksDuringFreeze, 1);
    // The browser engine and the probe worker may start a few threads of their own.
    EXPECT_LE(threadsAtEnd, threadsAtStart + 6);
    // Caches fill a little; a leak of a fraction of a MiB per change would show here.
    EXPECT_LE(anonymousAtEnd, anonymousAfterFirstFlap + anonymousAfterFirstFlap / 5);
}

}  // namespace
}  // namespace lexora::gui
