/*
 * Tests the word look-up path through WordsRig. The search button and Enter build a search address
 * from the box text. DocumentComplete and ElsewhereComplete judge the result page, then set the
 * box and the history. UndoPercentEscapes decodes the word taken from an address. WordButtons
 * keeps the enabled state and image of the two stepping buttons. Most tests use a fresh rig for
 * each case, so addresses, history and saved files start empty.
 */
#include "WordsRig.h"

#include <gtest/gtest.h>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

TEST(SearchWordTest, SendsTheBoxTextAsTypedAndSelectsAllOfIt)
{
    struct Case {
        std::string typed;
        std::size_t selectedUnits;  // the box counts UTF-16 units
    };
    // UTF-16 counts differ from bytes. "苹果" is six UTF-8 bytes but 2 units. "😀s" is 3 units,
    // because the emoji lies outside the basic plane and takes a surrogate pair.
    const Case cases[] = {
        {"apple", 5}, {"Apple", 5}, {"a&b", 3}, {"ice cream", 9}, {"", 0}, {" x ", 3}, {"苹果", 2}, {"😀s", 3},
    };
    for (const Case& c : cases) {
        WordsRig rig(0);
        rig.box.text = c.typed;
        rig.words.SearchButtonClick();
        ASSERT_EQ(rig.web.addresses.size(), 1u);
        // The typed text goes into the address unescaped, followed by the hash and version
        // parameters. So "a&b" yields an address whose word reads back as "a", as the "word ends
        // at the first &" case below shows.
        EXPECT_EQ(rig.web.addresses[0], "http://dict.test/cs/search.asp?w=" + c.typed + "&hs=HASH1234&v=0.9.916");
        EXPECT_EQ(rig.box.selectionStart, 0u);
        EXPECT_EQ(rig.box.selectionLength, c.selectedUnits) << c.typed;
    }
}

TEST(SearchBoxTest, EnterSearchesOtherKeysDoNotAndFocusSelectsTheText)
{
    WordsRig rig(0);
    // Type only changes the box; no address is built until Enter.
    rig.Type("pear");
    EXPECT_TRUE(rig.web.addresses.empty());
    rig.PressEnter();
    EXPECT_EQ(rig.web.addresses, (std::vector<std::string>{SearchAddress("pear")}));

    // The selection is cleared first, so the focus handler has to select all four units of "pear"
    // itself.
    rig.box.selectionLength = 0;
    rig.words.SearchBoxGotFocus();
    EXPECT_EQ(rig.box.selectionLength, 4u);
}

TEST(SearchBoxTest, PointerOverTheBoxFocusesItOnlyWhileTheWindowIsInFront)
{
    for (const bool inFront : {false, true}) {
        WordsRig rig(0);
        rig.box.text = "pear";
        rig.foreground.inFront = inFront;
        rig.words.SearchBoxMouseMove();
        // Outside the front, the pointer neither requests focus nor selects.
        EXPECT_EQ(rig.box.focusRequests, inFront ? 1 : 0);
        EXPECT_EQ(rig.box.selectionLength, inFront ? 4u : 0u);
    }
}

// What a completed document does to the box and the history, from a box holding
// "typed" and an empty history.
TEST(DocumentCompleteTest, JudgesTheResultPage)
{
    // The bare prefix builds addresses without the hash and version, like a page reached by a
    // link.
    const std::string prefix = "http://dict.test/cs/search.asp?w=";
    struct Case {
        const char* name;
        std::string address;
        std::optional<std::string> html;
        std::string box;                   // afterwards
        std::optional<std::string> recorded;  // the one history entry, if any
        bool emptyAudio = false;
    };
    // Judging a page needs three things: the exact lower-case prefix, an unquoted content marker
    // in any case, and no not-found text. Decoded words with a space, a Chinese character or an
    // escaped & are shown but not recorded. Apostrophes and hyphens are recorded. An empty h4
    // audioplayer heading sets EmptyAudioPlayer.
    const Case cases[] = {
        {"entry", SearchAddress("apple"), EntryPage(), "apple", "apple"},
        {"capitals kept", SearchAddress("Apple"), EntryPage(), "Apple", "Apple"},
        {"word ends at the first &", prefix + "a&b&hs=HASH1234&v=0.9.916", EntryPage(), "a", "a"},
        {"escaped space shown decoded, not recorded", SearchAddress("ice%20cream"), EntryPage(), "ice cream",
         std::nullopt},
        {"escaped apostrophe recorded", SearchAddress("it%27s"), EntryPage(), "it's", "it's"},
        {"apostrophe and hyphen", SearchAddress("o%27clock-tower"), EntryPage(), "o'clock-tower", "o'clock-tower"},
        {"apostrophe as typed", SearchAddress("don't"), EntryPage(), "don't", "don't"},
        {"Chinese shown decoded, not recorded", SearchAddress("%E8%8B%B9%E6%9E%9C"), EntryPage(), "苹果",
         std::nullopt},
        {"escaped & is part of the word", SearchAddress("a%26b"), EntryPage(), "a&b", std::nullopt},
        {"empty word", SearchAddress(""), EntryPage(), "", ""},
        {"reached by a link, no &", prefix + "dog", EntryPage(), "dog", "dog"},
        {"upper-case marker", SearchAddress("pear"), "<DIV CLASS=CONTENT>pear</DIV>", "pear", "pear"},
        {"quoted marker", SearchAddress("pear"), "<div class=\"content\">pear</div>", "typed", std::nullopt},
        {"not found", SearchAddress("qwzx"), EntryPage() + "没有找到相关的词", "typed", std::nullopt},
        {"prefix in another case", "HTTP://DICT.TEST/cs/search.asp?w=pear&hs=1", EntryPage(), "typed", std::nullopt},
        {"main page", "http://dict.test/cs/main.asp", EntryPage(), "typed", std::nullopt},
        {"no readable body", SearchAddress("pear"), std::nullopt, "typed", std::nullopt},
        {"empty body", SearchAddress("pear"), "", "typed", std::nullopt},
        {"empty audio heading", SearchAddress("pear"), EntryPage(true), "pear", "pear", true},
        {"empty audio heading in capitals", SearchAddress("pear"), EntryPage() + "<H4 ID=AudioPlayer></H4>", "pear",
         "pear", true},
        {"audio heading with content", SearchAddress("pear"), EntryPage() + "<h4 id=audioplayer>x</h4>", "pear",
         "pear", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WordsRig rig(0);
        // "typed" stays in the box exactly when the page is rejected, so the box column shows the
        // judgement.
        rig.box.text = "typed";
        rig.words.DocumentComplete(c.address, c.html);
        EXPECT_EQ(rig.box.text, c.box);
        // A recorded word writes the history file once, and a rejected page writes none.
        if (c.recorded) {
            ASSERT_EQ(rig.history.Count(), 1);
            EXPECT_EQ(rig.history.DisplayWord(0), *c.recorded);
            EXPECT_EQ(rig.history.WordList()[0].EmptyAudioPlayer, c.emptyAudio ? kFileTrue : kFileFalse);
            EXPECT_EQ(rig.files.files.size(), 1u);  // saved
        } else {
            EXPECT_EQ(rig.history.Count(), 0);
            EXPECT_TRUE(rig.files.files.empty());
        }
    }
}

TEST(UndoPercentEscapesTest, UndoesEscapesOfUtf8CharactersAndKeepsEverythingElse)
{
    // Only a run of escapes that forms one complete, valid, non-control UTF-8 character is
    // decoded; anything else is kept as written. Escapes are undone a single time, so "%2527"
    // gives "%27". A raw lead byte can join escaped continuation bytes: "\xE8%8B%B9" gives "苹".
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"it%27s", "it's"},
        {"ice%20cream", "ice cream"},
        {"%e8%8b%b9%E6%9E%9C", "苹果"},                 // either case of hex digits
        {"caf%C3%A9%F0%9F%98%80", "café😀"},            // two and four bytes
        {"100%25", "100%"},
        {"%2527", "%27"},                                // undone once only
        {"plain+text", "plain+text"},                    // "+" is no escape here
        {"%", "%"}, {"50%", "50%"}, {"%4", "%4"}, {"%G1x", "%G1x"},  // no escape
        {"%FF%27", "%FF'"},                              // no UTF-8 lead byte
        {"%E8%8B", "%E8%8B"},                            // a character cut short
        {"%E8%8Bx", "%E8%8Bx"},
        {"%C0%AF", "%C0%AF"},                            // overlong "/"
        {"%ED%A0%80", "%ED%A0%80"},                      // a surrogate
        {"%F4%90%80%80", "%F4%90%80%80"},                // above U+10FFFF
        {"%8B%B9", "%8B%B9"},                            // continuation bytes alone
        {"a%0Ab%09c%7F%C2%85%00", "a%0Ab%09c%7F%C2%85%00"},  // control characters
        {"%C2%A0", "\xC2\xA0"},                        // no-break space is no control
        {"\xE8%8B%B9", "苹"},                           // a character partly escaped
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UndoPercentEscapes(c.text), c.decoded) << c.text;
    }
}

TEST(DocumentCompleteTest, EnablesPreviousOnlyForAListThatHadEntriesAndNextAlways)
{
    WordsRig rig(0);
    rig.LoadWindow();
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));
    EXPECT_FALSE(rig.Enabled(WordButton::Next));

    rig.words.DocumentComplete(SearchAddress("qwzx"), EntryPage() + "没有找到相关");  // no success: no change
    EXPECT_FALSE(rig.Enabled(WordButton::Next));

    // A page that is shown but not recorded still enables Next.
    rig.words.DocumentComplete(SearchAddress("ice%20cream"), EntryPage());  // shown, not recorded
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));
    EXPECT_TRUE(rig.Enabled(WordButton::Next));

    // Previous stays disabled because the list was empty before this entry. The cursor points at
    // the entry just recorded.
    rig.words.DocumentComplete(SearchAddress("apple"), EntryPage());  // the first word ever
    EXPECT_FALSE(rig.Enabled(WordButton::Previous));
    EXPECT_EQ(rig.history.WordCursor(), 0);

    rig.words.DocumentComplete(SearchAddress("pear"), EntryPage());
    EXPECT_TRUE(rig.Enabled(WordButton::Previous));
    EXPECT_EQ(rig.history.WordCursor(), 1);
    // Enabling a button also sets its image back to Normal.
    EXPECT_EQ(rig.buttonView.shown[WordButton::Previous], ButtonImage::Normal);
    EXPECT_EQ(rig.buttonView.shown[WordButton::Next], ButtonImage::Normal);
}

TEST(WordButtonsTest, ADisabledButtonIgnoresThePointerAndEnablingShowsTheNormalImage)
{
    FakeButtonView view;
    WordButtons buttons(view);
    // A new WordButtons starts with both buttons enabled, so hover shows at once.
    buttons.ShowHover(WordButton::Next);
    EXPECT_EQ(view.shown[WordButton::Next], ButtonImage::Hover);
    EXPECT_TRUE(buttons.IsEnabled(WordButton::Next));

    buttons.Disable(WordButton::Next);
    buttons.ShowHover(WordButton::Next);
    buttons.ShowNormal(WordButton::Next);
    EXPECT_EQ(view.shown[WordButton::Next], ButtonImage::Disabled);
    EXPECT_FALSE(buttons.IsEnabled(WordButton::Next));

    buttons.Enable(WordButton::Next);
    buttons.ShowHover(WordButton::Next);
    // Enabling a button that is already enabled but showing Hover still resets it to Normal.
    buttons.Enable(WordButton::Next);
    EXPECT_EQ(view.shown[WordButton::Next], ButtonImage::Normal);
    EXPECT_EQ(buttons.Image(WordButton::Previous), ButtonImage::Normal);  // untouched
}

// A look-up outside the main window (the pop-up): the same search address, the
// same judgement and record, and it counts as activity; its page is judged even
// while a replay runs, without taking the replay's step.
TEST(ElsewhereLookupTest, PagesAreJudgedAndRecordedAsTypedOnes)
{
    WordsRig rig(1, {"alpha", "beta"});
    rig.LoadWindow();
    // 66 s is 60 s of idle time plus the 6 s announcement, so the replay has started.
    rig.Advance(66s);
    ASSERT_TRUE(rig.words.Replay().IsAutoPlaying());
    // Recorded so the check below shows that the elsewhere page navigated nothing in the main
    // view.
    const std::size_t replayed = rig.web.addresses.size();

    rig.words.ElsewhereComplete(SearchAddress("water"), EntryPage());
    EXPECT_EQ(rig.HistoryWords().back(), "water");
    EXPECT_EQ(rig.box.text, "water");
    EXPECT_TRUE(rig.words.Replay().IsAutoPlaying());
    EXPECT_EQ(rig.web.addresses.size(), replayed);  // the main view is left to the replay

    // LookUpElsewhere returns the search address for the pop-up and counts as activity, which ends
    // the replay.
    EXPECT_EQ(rig.words.LookUpElsewhere("ice cream"), SearchAddress("ice cream"));
    EXPECT_FALSE(rig.words.Replay().IsAutoPlaying());

    const struct {
        const char* name;
        std::string address;
        std::optional<std::string> body;
    } notRecorded[] = {
        {"not found", SearchAddress("qzxj"), std::string("<div class=content>没有找到相关的单词</div>")},
        {"no content", SearchAddress("qzxj"), std::string("<p>busy</p>")},
        {"no body", SearchAddress("qzxj"), std::nullopt},
        {"not the search page", "about:blank", EntryPage()},
        {"not a word", SearchAddress("ice cream"), EntryPage()},
    };
    // Each rejected page leaves the history at the same three entries. The unescaped space in "ice
    // cream" makes it no word to record.
    for (const auto& c : notRecorded) {
        rig.words.ElsewhereComplete(c.address, c.body);
        EXPECT_EQ(rig.HistoryWords(), (std::vector<std::string>{"alpha", "beta", "water"})) << c.name;
    }
}

}  // namespace
}  // namespace lexora::testing
