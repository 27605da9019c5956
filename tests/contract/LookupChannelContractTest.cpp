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
        std::string(200, 'x'),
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

TEST(LookupChannelContract, MoreThanOneReceiveHoldsAllArriveAcrossCalls)
{
    const auto channels = MakeLookupChannels(UniqueName());
    const auto running = channels->Open();
    ASSERT_TRUE(running->Listen());
    std::vector<std::string> sent;
    for (int i = 0; i < 70; ++i) {
        sent.push_back("word" + std::to_string(i));
        ASSERT_TRUE(channels->Open()->Send(sent.back()));
    }
    EXPECT_EQ(ReceiveAll(*running, sent.size()), sent);
}

TEST(LookupChannelContract, ASendWithNobodyListeningFails)
{
    const auto channels = MakeLookupChannels(UniqueName());
    EXPECT_FALSE(channels->Open()->Send("water"));
}

}  // namespace
}  // namespace lexora::testing
