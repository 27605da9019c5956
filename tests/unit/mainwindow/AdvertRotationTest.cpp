/*
 * Checks how advert text is cut into lines, how each line splits into a caption and a link, and
 * how AdvertRotation puts one line after another on a label. AdvertRig connects a SimulatedTime
 * and a FakeAdvertLabel to the rotation. Load shows the first line at once. Each Advance of the
 * simulated time fires the rotation's timer, so the tests set the schedule exactly.
 */
#include "MainWindowTestDoubles.h"
#include "mainwindow/AdvertRotation.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using std::chrono::milliseconds;

// The rotation is declared last, so the label and the time it takes by reference are already built
// when it is constructed, and they outlive it.
struct AdvertRig {
    SimulatedTime time;
    FakeAdvertLabel label;
    AdvertRotation rotation{label, time};
};

TEST(AdvertText, SplitsAtCrLfOnly)
{
    // Only the pair "\r\n" separates lines. A lone "\r" or "\n" stays inside its line, a final
    // "\r\n" leaves an empty last line, and two "\r\n" in a row leave an empty line between them.
    EXPECT_EQ(SplitAdvertLines("a|u1\r\nb|u2"), (std::vector<std::string>{"a|u1", "b|u2"}));
    EXPECT_EQ(SplitAdvertLines("a|u1\r\n"), (std::vector<std::string>{"a|u1", ""}));
    EXPECT_EQ(SplitAdvertLines("a\rb\nc\r\n\r\nd"), (std::vector<std::string>{"a\rb\nc", "", "d"}));

    struct Case {
        std::string_view line;
        std::string caption;
        std::string link;
    };
    // A line splits at its first '|'. Only the second field becomes the link and later fields are
    // dropped. With no bar the link is empty, and a leading bar gives an empty caption.
    const Case cases[] = {
        {"背单词|http://a.test/1", "背单词", "http://a.test/1"},
        {"a|u1|ignored|more", "a", "u1"},
        {"no link", "no link", ""},
        {"|only link", "", "only link"},
        {"caption|", "caption", ""},
    };
    for (const Case& c : cases) {
        const AdvertLine line = ParseAdvertLine(c.line);
        // Streaming the input names the failing case in the test output.
        EXPECT_EQ(line.caption, c.caption) << c.line;
        EXPECT_EQ(line.link, c.link) << c.line;
    }
}

TEST(AdvertRotation, ShowsEachLineInTurnEveryEightSeconds)
{
    AdvertRig rig;
    rig.rotation.Load("a|u0\r\nb|u1\r\nc|u2");
    EXPECT_EQ(rig.label.caption, "a");
    EXPECT_EQ(rig.rotation.Index(), 0);
    // Starting from "a", four periods walk b, c, then wrap to a, then b.
    const std::string expected[] = {"b", "c", "a", "b"};
    for (const std::string& caption : expected) {
        // The 7999 ms and 1 ms steps add up to one 8000 ms period, so each pass of the loop should
        // move the label on by exactly one line.
        rig.time.Advance(milliseconds(7999));
        rig.time.Advance(milliseconds(1));
        EXPECT_EQ(rig.label.caption, caption);
    }
    // The link is the one of the caption on show.
    EXPECT_EQ(rig.rotation.CurrentLink(), "u1");
}

TEST(AdvertRotation, OneLineIsShownAgainAndElevenLinesReachTheLast)
{
    // 16000 ms is two periods. With a single line, the label is written once by Load and once per
    // period (3 shows in all), and the index stays 0.
    AdvertRig one;
    one.rotation.Load("only|u");
    one.time.Advance(milliseconds(16000));
    EXPECT_EQ(one.label.shows, 3);
    EXPECT_EQ(one.rotation.Index(), 0);

    AdvertRig eleven;
    std::string text;
    // The prefix is empty only for i == 0, which builds "0|u0\r\n1|u1...\r\n10|u10", eleven lines.
    for (int i = 0; i <= 10; ++i) {
        text += (i ? "\r\n" : "") + std::to_string(i) + "|u" + std::to_string(i);
    }
    eleven.rotation.Load(text);
    // 80000 ms is ten periods, taking index 0 to 10, the last line. One more period wraps back to
    // 0.
    eleven.time.Advance(milliseconds(80000));
    EXPECT_EQ(eleven.rotation.Index(), 10);
    EXPECT_EQ(eleven.label.caption, "10");
    eleven.time.Advance(milliseconds(8000));
    EXPECT_EQ(eleven.rotation.Index(), 0);
}

TEST(AdvertRotation, EmptyReplyLeavesTheBuiltInCaptionForTheWholeRun)
{
    AdvertRig rig;
    // An empty reply never starts the timer, so the label is never written and the link stays
    // empty.
    rig.rotation.Load("");
    rig.time.Advance(milliseconds(60000));
    EXPECT_FALSE(rig.rotation.IsRunning());
    EXPECT_EQ(rig.rotation.Index(), std::nullopt);
    EXPECT_EQ(rig.label.caption, kBuiltInAdvertCaption);
    EXPECT_EQ(rig.rotation.CurrentLink(), "");
}

TEST(AdvertRotation, FinalCrLfKeepsAnEmptyLineThatShowsNothing)
{
    AdvertRig rig;
    rig.rotation.Load("a|u1\r\nb|u2\r\n");
    // The trailing "\r\n" adds a third, empty line.
    EXPECT_EQ(rig.rotation.Lines().size(), 3u);
    rig.time.Advance(milliseconds(8000));
    EXPECT_EQ(rig.label.caption, "b");
    // The empty line still takes its turn in the index, but it does not overwrite the label, so
    // caption and link stay those of "b".
    rig.time.Advance(milliseconds(8000));  // the empty line's turn
    EXPECT_EQ(rig.rotation.Index(), 2);
    EXPECT_EQ(rig.label.caption, "b");
    EXPECT_EQ(rig.rotation.CurrentLink(), "u2");
    // After the empty line, the rotation wraps to the first line.
    rig.time.Advance(milliseconds(8000));
    EXPECT_EQ(rig.label.caption, "a");
}

}  // namespace
}  // namespace lexora::testing
