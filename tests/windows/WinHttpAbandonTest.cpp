// Abandoning the text fetches of a program that is ending, against a real peer on
// 127.0.0.1 that takes the requests and never answers.

#include "LoopbackPeer.h"
#include "windows/WinHttpTransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lexora {
namespace {

using namespace std::chrono_literals;
using contract::HttpAnswer;
using contract::LoopbackPeer;
using contract::TargetOf;

// Bounds no test waits out: a fetch that abandonment did not end holds its test
// until ctest's own time-out fails it.
const HttpLimits kEndless{10min, 10min};

TEST(WinHttpTransportTest, AbandonEndsEveryFetchWaitingOnASilentServiceAndSendsNoMore)
{
    std::mutex mutex;
    std::condition_variable arrived;
    int requests = 0;
    LoopbackPeer silent([&](const std::string&) -> std::optional<std::string> {
        std::lock_guard lock(mutex);
        ++requests;
        arrived.notify_all();
        return std::nullopt;
    });
    WinHttpTransport transport(kEndless);
    std::optional<std::string> results[2] = {"not ended", "not ended"};
    std::thread fetches[2];
    for (int i = 0; i < 2; ++i) {
        fetches[i] = std::thread([&, i] { results[i] = transport.Get(silent.BaseUrl() + "word", 64); });
    }
    {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return requests == 2; });  // both wait for an answer now
    }
    transport.AbandonRequests();
    for (std::thread& fetch : fetches) {
        fetch.join();
    }
    EXPECT_EQ(results[0], std::nullopt);
    EXPECT_EQ(results[1], std::nullopt);

    EXPECT_EQ(transport.Get(silent.BaseUrl() + "later", 64), std::nullopt);
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests, 2);  // the later one was never sent
}

TEST(WinHttpTransportTest, AbandonIsTheTransportsOwn)
{
    LoopbackPeer peer([](const std::string& head) -> std::optional<std::string> {
        return HttpAnswer(200, TargetOf(head));
    });
    WinHttpTransport ending(kEndless);
    WinHttpTransport other(kEndless);
    ending.AbandonRequests();
    EXPECT_EQ(ending.Get(peer.BaseUrl() + "a", 64), std::nullopt);
    EXPECT_EQ(other.Get(peer.BaseUrl() + "b", 64), "/b");
}

}  // namespace
}  // namespace lexora
