// The look-up hand-off between a second start and the running instance: the
// same cases against the platform's channel (a local socket, a named pipe).

#include "ContractBackends.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace lexora::testing {
namespace {

// What arrives until `count` queries are in; gives up (and fails the comparison
// that follows) after a generous while, so a lost message cannot hang the run.
std::vector<std::string> ReceiveAll(LookupChannel& channel, std::size_t count)
{
    std::vector<std::string> got;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (got.size() < count && std::chrono::steady_clock::now() < giveUp) {
        for (std::string& query : channel.Receive()) {
            got.push_back(std::move(query));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return got;
}

std::string UniqueName()
{
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->name());
}

TEST(LookupChannelContract, NothingIsReadyBeforeListenAndReceiveNeverWaits)
{
    const auto channels = MakeLookupChannels(UniqueName());
    const auto running = channels->Open();
    EXPECT_EQ(running->Ready(), kNoReadyHandle);
    ASSERT_TRUE(running->Listen());
    EXPECT_NE(running->Ready(), kNoReadyHandle);
    EXPECT_TRUE(running->Receive().empty());
}

TEST(LookupChannelContract, QueriesArriveWholeAndInTheOrderSent)
{
    const std::vector<std::string> queries = {
        "water",
        "",  // what is selected
        "ice cream",
        "\xe6\xb0\xb4",  // 水
        "don't",
        std::string(64, 'x'),  // the longest query
    };
    const auto channels = MakeLookupChannels(UniqueName());
    const auto running = channels->Open();
    ASSERT_TRUE(running->Listen());
    const auto second = channels->Open();
    for (const std::string& query : queries) {
        EXPECT_TRUE(second->Send(query)) << query;
    }
    EXPECT_EQ(ReceiveAll(*running, queries.size()), queries);
}

// Second starts in a row while the running instance takes them: more than one
// Receive holds, and more than the channel may queue at once.
TEST(LookupChannelContract, AFloodOfSendsArrivesWholeAcrossReceives)
{
    const auto channels = MakeLookupChannels(UniqueName());
    const auto running = channels->Open();
    ASSERT_TRUE(running->Listen());
    std::vector<std::string> sent;
    for (int i = 0; i < 70; ++i) {
        sent.push_back("word" + std::to_string(i));
    }
    int failed = 0;
    std::thread starts([&] {
        for (const std::string& query : sent) {
            failed += channels->Open()->Send(query) ? 0 : 1;
        }
    });
    const std::vector<std::string> got = ReceiveAll(*running, sent.size());
    starts.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(got, sent);
}

// An instance whose teardown is still under way has let its name go with its lock:
// the next start listens, and the look-ups sent from then on reach that one.
TEST(LookupChannelContract, ANewInstanceListensWhileTheOldOneEnds)
{
    const auto channels = MakeLookupChannels(UniqueName());
    const auto ending = channels->Open();
    ASSERT_TRUE(ending->Listen());
    ending->StopListening();
    const auto next = channels->Open();
    ASSERT_TRUE(next->Listen());
    EXPECT_TRUE(channels->Open()->Send("water"));
    EXPECT_EQ(ReceiveAll(*next, 1), std::vector<std::string>{"water"});
    EXPECT_TRUE(ending->Receive().empty());
    EXPECT_NE(ending->Ready(), kNoReadyHandle);
}

TEST(LookupChannelContract, ASendWithNobodyListeningFails)
{
    const auto channels = MakeLookupChannels(UniqueName());
    EXPECT_FALSE(channels->Open()->Send("water"));
}

}  // namespace
}  // namespace lexora::testing
