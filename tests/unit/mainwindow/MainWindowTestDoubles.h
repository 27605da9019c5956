/*
 * Test doubles for the main window's ports. ManualTaskRunner queues background work until a test
 * calls RunAll, and its periodic work ticks on a TimerFactory such as the simulated time. The
 * window, tray, advert label and frame recorders keep each call in public fields for the tests to
 * read. ScriptedTransport answers addresses by prefix and logs them. Every double is passive, and
 * nothing happens until the code under test calls it or a test advances time or runs the queue.
 */
#pragma once
// Stand-ins for the main window's widgets and for the background worker.

#include "../words/WordsRig.h"
#include "base/TaskRunner.h"
#include "base/Timer.h"
#include "mainwindow/MainWindowLogic.h"
#include "service/HttpTransport.h"

#include <deque>
#include <map>
#include <memory>
#include <utility>

namespace lexora::testing {

// Holds tasks until the test lets them run, as a slow worker would. Periodic work
// is due on the given timers' ticks; a tick while it is still held adds nothing.
class ManualTaskRunner final : public TaskRunner {
public:
    // With no timer factory, RunEvery does nothing, so periodic work never runs.
    explicit ManualTaskRunner(TimerFactory* timers = nullptr) : timers_(timers) {}

    void RunEvery(std::chrono::milliseconds period, std::function<std::optional<std::string>()> work,
                  std::function<void(std::string)> done) override
    {
        if (timers_ == nullptr) {
            return;
        }
        // The flag is shared by the tick callback and the queued task. It is set when a task is
        // queued and cleared when that task starts, so each RunEvery has at most one task waiting.
        // Ticks that come in meanwhile are dropped rather than stacked.
        auto held = std::make_shared<bool>(false);
        ticks_.push_back(timers_->CreateTimer(period, TimerMode::Periodic, [this, held, work, done] {
            if (*held) {
                return;
            }
            *held = true;
            pending.emplace_back(
                [held, work] {
                    *held = false;
                    return work();
                },
                done);
        }));
        // The timer is kept in ticks_ so it lives as long as the runner. Enabling it starts the
        // periodic ticks.
        ticks_.back()->SetEnabled(true);
    }
    void Run(std::function<std::optional<std::string>()> work, std::function<void(std::string)> done) override
    {
        pending.emplace_back(std::move(work), std::move(done));
    }
    // Runs every task given so far (and those their results give), in order.
    void RunAll()
    {
        // The queue is checked again after each task, so tasks queued by a done callback also run
        // in this call, first in, first out.
        while (!pending.empty()) {
            // The pair is moved out before the pop, so the functions outlive their slot in the
            // deque.
            auto [work, done] = std::move(pending.front());
            pending.pop_front();
            // A nullopt result skips done and only counts toward quiet.
            if (std::optional<std::string> result = work()) {
                done(*result);
            } else {
                ++quiet;
            }
        }
    }
    std::deque<std::pair<std::function<std::optional<std::string>()>, std::function<void(std::string)>>> pending;
    int quiet = 0;  // tasks that reported nothing

private:
    TimerFactory* timers_;
    std::vector<std::unique_ptr<Timer>> ticks_;
};

class FakeWindow final : public WindowControl, public ButtonVisibility, public WebAddressOpener {
public:
    void Minimise() override { calls.push_back("minimise"); }
    void Hide() override { calls.push_back("hide"); }
    void ShowNormal() override { calls.push_back("show"); }
    void SetOnTop(bool on) override { calls.push_back(on ? "topmost" : "not topmost"); }
    // A map, so an index never set is absent. Reading it with [] in a test inserts false.
    void SetButtonVisible(int index, bool visible) override { visibleButtons[index] = visible; }
    void Open(const std::string& address) override { opened.push_back(address); }

    std::vector<std::string> calls;
    std::map<int, bool> visibleButtons;
    std::vector<std::string> opened;
};

class FakeTray final : public TrayIconPort {
public:
    void AddTrayIcon(TrayImage image, const std::string& tip) override { calls.push_back({"add", image, tip}); }
    void ModifyTrayIcon(TrayImage image, const std::string& tip) override { calls.push_back({"modify", image, tip}); }
    // A removal has no image or tip, so it records Main and an empty tip for the comparison.
    void RemoveTrayIcon() override { calls.push_back({"remove", TrayImage::Main, {}}); }

    struct Call {
        std::string operation;
        TrayImage image;
        std::string tip;
        friend bool operator==(const Call&, const Call&) = default;
    };
    std::vector<Call> calls;
};

class FakeAdvertLabel final : public AdvertLabel {
public:
    void ShowAdvert(const std::string& newCaption, const std::string& newLink) override
    {
        caption = newCaption;
        link = newLink;
        // Counts every ShowAdvert call, including those that repeat the same caption.
        ++shows;
    }
    std::string caption = "1小时背100个单词";
    std::string link;
    int shows = 0;
};

class FakeFrame final : public WindowFrame {
public:
    // 15 twips per pixel on both axes makes the screen 15360/15 by 11520/15 = 1024 by 768 pixels.
    TwipsPerPixel Scale() const override { return {15, 15}; }
    double PrimaryScreenWidthTwips() const override { return 15360; }
    double PrimaryScreenHeightTwips() const override { return 11520; }
    void LockSize(const SizeLimits& newLimits) override { limits = newLimits; }
    void SetGeometry(const StartGeometry& newGeometry) override { geometry = newGeometry; }
    void ShowSubtitle(const std::string& caption) override { subtitle = caption; }

    SizeLimits limits;
    StartGeometry geometry;
    std::string subtitle;
};

// Answers every address with the text a test gives it; records what was asked.
class ScriptedTransport final : public HttpTransport {
public:
    std::optional<std::string> Get(const std::string& url, std::size_t) override
    {
        // find returns npos when "?&" is missing, and substr(0, npos) keeps the whole address.
        // Only a part starting with "?&" is dropped, so "?a=start..." is logged in full.
        requested.push_back(url.substr(0, url.find("?&")));
        // The first matching prefix wins, so the order of answers decides overlaps.
        for (const auto& [prefix, body] : answers) {
            if (url.starts_with(prefix)) {
                return body;
            }
        }
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::string>> answers;  // address prefix, body
    std::vector<std::string> requested;
};

}  // namespace lexora::testing
