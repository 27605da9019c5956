#include "service/TextFetcher.h"

#include "SimulatedTime.h"
#include "PlatformAnsiCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace lexora {
namespace {

using namespace std::chrono_literals;

struct ShownMessage {
    std::string text;
    std::string title;
    MessageButtons buttons;
    MessageIcon icon;
};

class RecordingMessageBox final : public MessageBoxPort {
public:
    MessageAnswer Show(const std::string& text, const std::string& title, MessageButtons buttons,
                       MessageIcon icon) override
    {
        shown.push_back({text, title, buttons, icon});
        return MessageAnswer::Ok;
    }
    std::vector<ShownMessage> shown;
};

// Decoding is tested without the network; fetching has its own tests against a real server.
class NoNetwork final : public HttpTransport {
public:
    std::optional<std::string> Get(const std::string&, std::size_t) override { return std::nullopt; }
};

std::string Repeat(std::string_view piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

TEST(WaitForResponseTest, DecodesAsciiBytesAndCodePagePairs)
{
    const struct {
        std::string body;
        std::string text;
    } cases[] = {
        {"abc", "abc"},
        {"\xB0\xA1", "啊"},
        {"a\xB0\xA1" "b\xD6\xD0\xCE\xC4", "a啊b中文"},
        {"\xFE\x30", "?"},              // a pair the code page does not map; the trail byte goes with it
        {"\x80\xD6\xD0", "€中"},        // 0x80 alone is the euro sign, no lead byte
        {"a\x80", "a€"},
        {"\xFF\x41", "?A"},             // 0xFF maps to nothing and leads nothing either
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {"\xB0", ""},                   // a lone lead byte fails the whole body
        {"abc\xB0\xA1\xB0", ""},
        {"", ""},
    };
    testing::SimulatedTime time;
    PlatformAnsiCodec codec;
    NoNetwork network;
    RecordingMessageBox messages;
    const TextFetcher fetcher(network, codec, time, messages);
    for (const auto& c : cases) {
        EXPECT_EQ(fetcher.WaitForResponse(c.body), c.text) << "body of " << c.body.size() << " bytes";
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST(WaitForResponseTest, EmptyBodyDoesNotLookAtTheClock)
{
    testing::SimulatedTime time;
    time.SetAdvancePerRead(1s);
    PlatformAnsiCodec codec;
    NoNetwork network;
    RecordingMessageBox messages;
    const TextFetcher fetcher(network, codec, time, messages);

    const LocalTimestamp before = time.Now();
    EXPECT_EQ(fetcher.WaitForResponse(""), "");
    EXPECT_EQ(time.Now().millis - before.millis, 1000);
}

// The clock moves 100 ms with every reading; the first reading is the start of the
// decoding, then one reading follows each character. The start mark is the start
// rounded to whole seconds (halves to even), and decoding stops after the first
// character at which 6 whole seconds have passed since the mark.
TEST(WaitForResponseTest, StopsOnceAfterTheLimitWithThePartialText)
{
    const struct {
        const char* name;
        LocalDateTime decodingStart;
        std::string piece;  // one character of the body
        int expectedCharacters;
    } cases[] = {
        {"start x.4 s, mark x: stop 5.6 s in", {2026, 12, 13, 9, 0, 10, 400}, "a", 56},
        {"start x.6 s, mark x+1: stop 6.4 s in", {2026, 12, 13, 9, 0, 10, 600}, "a", 64},
        {"start 10.5 s, mark 10", {2026, 12, 13, 9, 0, 10, 500}, "a", 55},
        {"start 11.5 s, mark 12", {2026, 12, 13, 9, 0, 11, 500}, "a", 65},
        {"two-byte characters", {2026, 12, 13, 9, 0, 10, 400}, "\xB0\xA1", 56},
        {"decoding over midnight", {2026, 12, 13, 23, 59, 58, 0}, "a", 60},
    };
    PlatformAnsiCodec codec;
    NoNetwork network;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SimulatedTime time(LocalTimestamp{FromCivil(c.decodingStart).millis - 100});
        time.SetAdvancePerRead(100ms);
        RecordingMessageBox messages;
        const TextFetcher fetcher(network, codec, time, messages, TextFetchOptions::MainProgram());

        const std::string text = fetcher.WaitForResponse(Repeat(c.piece, 200));

        EXPECT_EQ(text, codec.Decode(Repeat(c.piece, c.expectedCharacters)));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "TimeOut!");
        EXPECT_EQ(messages.shown[0].title, "LexoraOnline");
        EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
        EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
    }
}

TEST(WaitForResponseTest, LimitMessageCarriesTheUpdaterTitle)
{
    testing::SimulatedTime time;
    time.SetAdvancePerRead(1s);
    PlatformAnsiCodec codec;
    NoNetwork network;
    RecordingMessageBox messages;
    const TextFetcher fetcher(network, codec, time, messages, TextFetchOptions::Updater());

    EXPECT_EQ(fetcher.WaitForResponse(Repeat("x", 20)), "xxxxxx");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "LexoraUpdate");
}

TEST(WaitForResponseTest, BodyWithinTheLimitOrCutBeforeABrokenEnd)
{
    PlatformAnsiCodec codec;
    NoNetwork network;
    {
        testing::SimulatedTime time;
        time.SetAdvancePerRead(100ms);
        RecordingMessageBox messages;
        const TextFetcher fetcher(network, codec, time, messages);
        EXPECT_EQ(fetcher.WaitForResponse(Repeat("a", 50)), Repeat("a", 50));
        EXPECT_TRUE(messages.shown.empty());
    }
    {
        // The limit comes before the lone lead byte at the end is reached.
        testing::SimulatedTime time;
        time.SetAdvancePerRead(1s);
        RecordingMessageBox messages;
        const TextFetcher fetcher(network, codec, time, messages);
        EXPECT_EQ(fetcher.WaitForResponse(Repeat("a", 20) + "\xB0"), "aaaaaa");
        EXPECT_EQ(messages.shown.size(), 1u);
    }
}

TEST(RandomBetweenTest, ScalesUnitIntervalOntoTheWholeRange)
{
    const double justBelowOne = std::nextafter(1.0, 0.0);
    const struct {
        int lower;
        int upper;
        double r;
        int expected;
    } cases[] = {
        {1, 10000, 0.0, 1},         {1, 10000, justBelowOne, 10000}, {1, 10000, 0.5, 5001},
        {1, 10000, 0.99995, 10000}, {1, 10000, 0.25, 2501},              {7, 7, justBelowOne, 7},
        {-5, 5, 0.0, -5},           {-5, 5, justBelowOne, 5},        {5, -5, 0.0, -5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaleToRange(c.lower, c.upper, c.r), c.expected) << c.lower << ".." << c.upper << " r=" << c.r;
    }
}

TEST(RandomBetweenTest, StaysWithinBoundsAndVaries)
{
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int n = RandomBetween(1, 10000);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 10000);
        seen.insert(n);
    }
    EXPECT_GT(seen.size(), 1000u);
    EXPECT_EQ(RandomBetween(3, 3), 3);
    for (int i = 0; i < 200; ++i) {
        const int n = RandomBetween(0, 1);
        ASSERT_TRUE(n == 0 || n == 1);
    }
}

}  // namespace
}  // namespace lexora
