/*
 * Tests how a selection becomes a dictionary look-up. ScanWord decides which selections count as
 * one English word, and SelectionLookup is driven through fakes that record what it shows and what
 * it asks for. LookupRig wires the fakes, a simulated clock and in-memory settings into one
 * SelectionLookup. Tests start it, change the fake selection, press the captured hotkey or advance
 * the clock, and then answer the pending reads by hand. Because reads finish only when the test
 * calls Answer, each test can check what happens before, between and after the answers, including
 * answers that come late, out of order or after the rig is gone.
 */
#include "SimulatedTime.h"
#include "settings/MemoryRegistryBackend.h"
#include "settings/SettingsTable.h"
#include "shell/SelectionLookup.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lexora::testing {
namespace {

using namespace std::chrono_literals;

TEST(ScanWordTest, OnlyASingleEnglishWordIsLookedUp)
{
    // Surrounding blanks, quotes and punctuation are dropped, and a typographic apostrophe becomes
    // a plain one. What is left must be 2 to 45 ASCII letters, with an inner apostrophe or a
    // single hyphen allowed. The last row expects a 305-byte selection to be refused even though
    // trimming would leave "water", so overlong selections are refused on their raw length.
    const struct {
        const char* name;
        std::string selection;
        std::optional<std::string> word;
    } cases[] = {
        {"a word", "water", "water"},
        {"double-click with a blank", "water ", "water"},
        {"punctuation and quotes around", "\u201Cwater,\u201D", "water"},
        {"line break after", "water\n", "water"},
        {"capitals", "London", "London"},
        {"apostrophe", "don't", "don't"},
        {"typographic apostrophe", "don\u2019t", "don't"},
        {"hyphen", "well-known", "well-known"},
        {"45 letters", std::string(45, 'a'), std::string(45, 'a')},
        {"46 letters", std::string(46, 'a'), std::nullopt},
        {"one letter", "a", std::nullopt},
        {"two words", "ice cream", std::nullopt},
        {"two lines", "water\nfire", std::nullopt},
        {"digits", "h2o", std::nullopt},
        {"number", "1984", std::nullopt},
        {"Chinese", "\u82F9\u679C", std::nullopt},
        {"accented", "caf\u00E9", std::nullopt},
        {"URL", "http://example.com", std::nullopt},
        {"address without scheme", "example.com", std::nullopt},
        {"e-mail", "me@example.com", std::nullopt},
        {"hyphen at a word's end inside", "well--known", std::nullopt},
        {"blank", " \n ", std::nullopt},
        {"empty", "", std::nullopt},
        {"control character", "wa\x01ter", std::nullopt},
        {"invalid UTF-8", "wat\xff", std::nullopt},
        {"a long text", std::string(300, 'a'), std::nullopt},
        {"a word then many blanks", "water" + std::string(300, ' '), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanWord(c.selection), c.word) << c.name;
    }
}

// Reads are answered only when the test says so, as an owner answers in its own time.
class FakeSelection final : public SelectionSource {
public:
    // One read still waiting: which text was asked for and the callback that receives it.
    struct Read {
        SelectionKind kind;
        std::function<void(std::string)> done;
    };
    void RequestText(SelectionKind kind, std::function<void(std::string)> done) override
    {
        // Only selection reads are counted and clipboard reads are queued uncounted, so reads
        // tells whether the selection itself was touched.
        reads += kind == SelectionKind::Selection ? 1 : 0;
        pending.push_back({kind, std::move(done)});
    }
    bool IsSelectionOurs() const override { return ours; }
    // Answers the reads waiting, oldest first, with the texts as they are now, and
    // the reads those answers ask for in turn.
    void Answer()
    {
        // The loop runs until the queue is empty rather than over a snapshot, so a clipboard read
        // queued by a blank selection's answer is answered in the same call.
        while (!pending.empty()) {
            // The read is taken off the queue before its callback runs, so a callback that queues
            // a new read cannot disturb this one.
            Read read = std::move(pending.front());
            pending.pop_front();
            read.done(read.kind == SelectionKind::Selection ? selected : clipboard);
        }
    }
    // Answers the read waiting at `index` with `text`.
    void Answer(std::size_t index, const std::string& text)
    {
        // The read is removed before done runs. A read that done queues therefore goes to the
        // back, and the indices the test uses next refer to what remained.
        Read read = std::move(pending.at(index));
        pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
        read.done(text);
    }
    std::string selected;
    std::string clipboard;
    bool ours = false;
    int reads = 0;  // of the selection
    std::deque<Read> pending;
};

class FakePopUp final : public LookupPopUpView {
public:
    void ShowLookup(const std::string& query) override
    {
        shown.push_back(query);
        current = query;
    }
    void Close() override
    {
        ++closes;
        current.clear();
    }
    // A pop-up counts as shown while a non-empty query is current, so Close both counts the close
    // and hides the pop-up.
    bool IsShown() const override { return !current.empty(); }
    std::string Query() const override { return current; }
    std::vector<std::string> shown;
    std::string current;
    int closes = 0;
};

class FakeHotKey final : public GlobalHotKey {
public:
    // Every attempt is recorded, but the pressed callback is kept only when the grab is Taken.
    // press therefore stays empty for a refused or unavailable grab, which lets tests tell whether
    // the hotkey really works.
    HotKeyGrab Register(const HotKey& key, std::function<void()> pressed) override
    {
        registered.push_back(key);
        if (answer == HotKeyGrab::Taken) {
            press = std::move(pressed);
        }
        return answer;
    }
    // Dropping the callback means a later press cannot reach the look-up through this fake.
    void Unregister() override { press = nullptr; }
    HotKeyGrab answer = HotKeyGrab::Taken;
    std::vector<HotKey> registered;
    std::function<void()> press;
};

class FakeBalloon final : public TrayBalloon {
public:
    void ShowBalloon(const std::string& text, const std::string&, BalloonIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Members are built in declaration order, so lookup comes last and every part it refers to already
// exists. Moving it up would hand it objects that are not yet built.
struct LookupRig {
    explicit LookupRig(HotKeySession session = HotKeySession::Available) : session(session) {}
    // The constructor does not call Start, so a test can first write settings or set the hotkey's
    // answer.
    SelectionLookup& Started()
    {
        lookup.Start();
        return lookup;
    }
    HotKeySession session;
    SimulatedTime time;
    MemoryRegistryBackend backend;
    // The registry gets a function that answers every name with no value.
    clsRegistry registry{backend, [](const std::string&) { return std::optional<std::string>(); }};
    ProgramSettings settings{registry};
    FakeSelection selection;
    FakePopUp popUp;
    FakeBalloon balloon;
    FakeHotKey hotKey;
    SelectionLookup lookup{{selection, popUp, balloon, hotKey, settings, time}, session};
};

TEST(SelectionLookupTest, TheHotKeyLooksUpTheSelectionElseTheClipboard)
{
    // Rows show what the hotkey looks up: the trimmed selection, the first line of a phrase, and
    // non-English text as it is. The clipboard is used only when the selection is empty or blank.
    // An unusable selection, or nothing anywhere, gives a balloon instead. A one-line megabyte is
    // cut to 64 bytes.
    const struct {
        const char* name;
        std::string selected;
        std::string clipboard;
        std::optional<std::string> query;  // nullopt: a balloon instead
    } cases[] = {
        {"selection", "  \u201Cwater,\u201D", "fire", "water"},
        {"a phrase", "ice cream\nand more", "", "ice cream"},
        {"Chinese", "\u82F9\u679C", "", "\u82F9\u679C"},
        {"no selection: clipboard", "", "fire", "fire"},
        {"blank selection: clipboard", " \n\t", "fire", "fire"},
        {"unusable selection: not the clipboard", "https://example.com", "fire", std::nullopt},
        {"binary selection", "\uFFFD\uFFFD\x01", "fire", std::nullopt},
        {"nothing anywhere", "", "", std::nullopt},
        {"a megabyte of one line", std::string(1 << 20, 'a'), "", std::string(64, 'a')},
    };
    for (const auto& c : cases) {
        LookupRig rig;
        rig.Started();
        rig.selection.selected = c.selected;
        rig.selection.clipboard = c.clipboard;
        // After the start, the default setting and a Taken grab leave the press callback set.
        ASSERT_TRUE(rig.hotKey.press) << c.name;
        rig.hotKey.press();
        EXPECT_TRUE(rig.popUp.shown.empty()) << c.name;  // nothing before the owner answers
        rig.selection.Answer();
        if (c.query) {
            EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{*c.query}) << c.name;
            EXPECT_TRUE(rig.balloon.texts.empty()) << c.name;
        } else {
            EXPECT_TRUE(rig.popUp.shown.empty()) << c.name;
            EXPECT_EQ(rig.balloon.texts, std::vector<std::string>{NothingToLookUpText()}) << c.name;
        }
    }
}

// The hotkey pressed again closes the pop-up; a look-up of the selection asked for
// elsewhere ("lexoradict --lookup-selection") never does: the pop-up takes the new word.
TEST(SelectionLookupTest, TheHotKeyAgainClosesThePopUpALookUpAskedForElsewhereReplacesIt)
{
    const struct {
        const char* name;
        bool hotKey;
        std::vector<std::string> shown;
        int closes;
    } cases[] = {
        {"hotkey", true, {"water", "ice"}, 1},
        {"asked for elsewhere", false, {"water", "fire", "ice"}, 0},
    };
    for (const auto& c : cases) {
        LookupRig rig;
        rig.Started();
        // With the hotkey, "water" opens the pop-up, the second press finds it shown and closes it
        // without showing "fire", and the third press shows "ice": two shows and one close.
        // LookUpSelection shows each word in turn and never closes.
        for (const char* word : {"water", "fire", "ice"}) {
            rig.selection.selected = word;
            c.hotKey ? rig.hotKey.press() : rig.lookup.LookUpSelection();
            rig.selection.Answer();
        }
        EXPECT_EQ(rig.popUp.shown, c.shown) << c.name;
        EXPECT_EQ(rig.popUp.closes, c.closes) << c.name;
    }
}

TEST(SelectionLookupTest, TheSettingAndTheSessionDecideTheHotKeyAndEachProblemIsToldOnce)
{
    // registered lists the keys the backend was asked for even when it refused, so a taken key
    // still appears while active is empty. A session without hotkeys asks for nothing, and it
    // tells its problem only when a hotkey was wanted.
    const struct {
        const char* name;
        std::optional<std::string> stored;
        HotKeySession session;
        HotKeyGrab answer;
        std::vector<std::string> registered;  // canonical texts
        std::optional<std::string> active;
        std::vector<std::string> balloons;
    } cases[] = {
        {"default", std::nullopt, HotKeySession::Available, HotKeyGrab::Taken, {"Ctrl+Alt+Z"}, "Ctrl+Alt+Z", {}},
        {"own choice", std::string("Super+F3"), HotKeySession::Available, HotKeyGrab::Taken, {"Super+F3"},
         "Super+F3", {}},
        {"off", std::string(""), HotKeySession::Available, HotKeyGrab::Taken, {}, std::nullopt, {}},
        {"bad value keeps the default", std::string("Ctrl+Alt"), HotKeySession::Available, HotKeyGrab::Taken,
         {"Ctrl+Alt+Z"}, "Ctrl+Alt+Z",
         {HotKeySettingProblemText("Ctrl+Alt", "最后一项须是按键，不能是修饰键", DefaultHotKey())}},
        {"held by another program", std::nullopt, HotKeySession::Available, HotKeyGrab::AlreadyTaken,
         {"Ctrl+Alt+Z"}, std::nullopt, {HotKeyTakenText(DefaultHotKey())}},
        {"the backend cannot", std::nullopt, HotKeySession::Available, HotKeyGrab::Unavailable, {"Ctrl+Alt+Z"},
         std::nullopt, {HotKeyUnavailableText()}},
        {"Wayland session", std::nullopt, HotKeySession::Unavailable, HotKeyGrab::Taken, {}, std::nullopt,
         {HotKeyUnavailableText()}},
        {"Wayland session, hotkey off", std::string(""), HotKeySession::Unavailable, HotKeyGrab::Taken, {},
         std::nullopt, {}},
    };
    for (const auto& c : cases) {
        LookupRig rig(c.session);
        if (c.stored) {
            rig.settings.Write(Setting::LookupHotKey, *c.stored);
        }
        rig.hotKey.answer = c.answer;
        rig.Started();
        EXPECT_TRUE(rig.balloon.texts.empty()) << c.name;  // not before it is asked for
        // TellProblem is called twice, but each row expects at most one balloon, so a problem is
        // told once however often it is asked for.
        rig.lookup.TellProblem();
        rig.lookup.TellProblem();
        std::vector<std::string> registered;
        for (const HotKey& key : rig.hotKey.registered) {
            registered.push_back(HotKeyText(key));
        }
        EXPECT_EQ(registered, c.registered) << c.name;
        EXPECT_EQ(rig.lookup.ActiveHotKey() ? std::optional(HotKeyText(*rig.lookup.ActiveHotKey())) : std::nullopt,
                  c.active)
            << c.name;
        EXPECT_EQ(rig.balloon.texts, c.balloons) << c.name;
    }
}

TEST(SelectionLookupTest, AHotKeyTheSessionRefusesLaterIsToldOnceAndNoLongerActive)
{
    // A backend whose answer comes after the start: it took the key, then loses it.
    const struct {
        const char* name;
        bool toldBefore;  // the start's problem was told before the loss
        std::optional<std::string> stored;
        std::vector<std::string> balloonsAtLoss;
        std::vector<std::string> balloonsAtEnd;
    } cases[] = {
        {"lost before the start's problem is told", false, std::nullopt, {}, {HotKeyUnavailableText()}},
        {"lost after it", true, std::nullopt, {HotKeyUnavailableText()}, {HotKeyUnavailableText()}},
        {"hotkey off: nothing to lose", true, std::string(""), {}, {}},
    };
    for (const auto& c : cases) {
        LookupRig rig;
        if (c.stored) {
            rig.settings.Write(Setting::LookupHotKey, *c.stored);
        }
        rig.Started();
        if (c.toldBefore) {
            rig.lookup.TellProblem();
        }
        // HotKeyLost is called twice, yet at most one balloon appears. If the key is lost before
        // TellProblem, the loss waits and TellProblem tells it. If it is lost after, it is told at
        // once and TellProblem adds nothing. In every row the key is no longer active after the
        // loss.
        rig.lookup.HotKeyLost();
        rig.lookup.HotKeyLost();
        EXPECT_EQ(rig.balloon.texts, c.balloonsAtLoss) << c.name;
        EXPECT_FALSE(rig.lookup.ActiveHotKey()) << c.name;
        rig.lookup.TellProblem();
        rig.lookup.TellProblem();
        EXPECT_EQ(rig.balloon.texts, c.balloonsAtEnd) << c.name;
    }
}

TEST(SelectionLookupTest, ScanModeLooksUpAWordOnceTheSelectionHasRested)
{
    LookupRig rig;
    rig.settings.Write(Setting::ScanMode, 1);
    rig.Started();
    ASSERT_TRUE(rig.lookup.IsScanning());

    rig.selection.selected = "water";
    rig.lookup.SelectionChanged();
    // The read starts only once the selection has rested a full kScanPause: 1 ms short there are
    // no reads, and the last millisecond brings one.
    rig.time.Advance(kScanPause - 1ms);
    EXPECT_TRUE(rig.popUp.shown.empty());
    EXPECT_EQ(rig.selection.reads, 0);  // nothing read while the selection moves
    rig.time.Advance(1ms);
    EXPECT_EQ(rig.selection.reads, 1);
    rig.selection.Answer();
    EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{"water"});

    // The same word again keeps the pop-up as it is; another word replaces it.
    rig.lookup.SelectionChanged();
    // Reading the same "water" again leaves the pop-up untouched, so shown keeps one entry. A
    // different word adds a show.
    rig.time.Advance(kScanPause);
    rig.selection.Answer();
    EXPECT_EQ(rig.popUp.shown.size(), 1u);
    rig.selection.selected = "fire";
    rig.lookup.SelectionChanged();
    rig.time.Advance(kScanPause);
    rig.selection.Answer();
    EXPECT_EQ(rig.popUp.shown, (std::vector<std::string>{"water", "fire"}));
}

TEST(SelectionLookupTest, AFloodOfChangesEndsInOneLookUpOfTheLastSelection)
{
    LookupRig rig;
    rig.settings.Write(Setting::ScanMode, 1);
    rig.Started();
    // Changes come every quarter pause, so each one restarts the wait before it runs out and no
    // read happens during the loop. The last index, 999, is odd, so the single read after the
    // flood gets "fire".
    for (int i = 0; i < 1000; ++i) {
        rig.selection.selected = i % 2 == 0 ? "water" : "fire";
        rig.lookup.SelectionChanged();
        rig.time.Advance(kScanPause / 4);
    }
    EXPECT_TRUE(rig.popUp.shown.empty());
    rig.time.Advance(kScanPause);
    rig.selection.Answer();
    EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{"fire"});
    EXPECT_EQ(rig.selection.reads, 1);
}

TEST(SelectionLookupTest, ScanModeIgnoresWhatIsNoWordOursOrComesWhileOff)
{
    // Each row must end with no pop-up and no balloon. Scan mode looks up only a single word and
    // stays silent about anything else, unlike the hotkey, which answers an unusable selection
    // with a balloon.
    const struct {
        const char* name;
        bool on;
        std::string selected;
        bool ours;
        bool switchedOffDuringThePause;
    } cases[] = {
        {"off", false, "water", false, false},
        {"a phrase", true, "ice cream", false, false},
        {"a paragraph", true, "Water is wet.\nFire is hot.", false, false},
        {"a megabyte", true, std::string(1 << 20, 'a'), false, false},
        {"binary", true, "\uFFFD\x01\x02", false, false},
        {"our own window's selection", true, "water", true, false},
        {"switched off during the pause", true, "water", false, true},
    };
    for (const auto& c : cases) {
        LookupRig rig;
        rig.settings.Write(Setting::ScanMode, c.on ? 1 : 0);
        rig.Started();
        rig.selection.selected = c.selected;
        rig.selection.ours = c.ours;
        rig.lookup.SelectionChanged();
        if (c.switchedOffDuringThePause) {
            rig.time.Advance(kScanPause / 2);
            // Scan mode is switched off halfway through the pause, so the wait already running
            // must end without a read.
            rig.lookup.ScanModeSwitched(false);
        }
        rig.time.Advance(kScanPause * 3);
        rig.selection.Answer();
        EXPECT_TRUE(rig.popUp.shown.empty()) << c.name;
        EXPECT_TRUE(rig.balloon.texts.empty()) << c.name;
        // Off, or the program's own, the selection (a password field's, say) is never read.
        if (!c.on || c.ours || c.switchedOffDuringThePause) {
            EXPECT_EQ(rig.selection.reads, 0) << c.name;
        }
    }

    // Switched on from the tray menu: the next selection counts.
    LookupRig rig;
    // This rig's setting leaves scan mode off. Switching it on afterwards makes the next rested
    // selection count.
    rig.Started();
    rig.lookup.ScanModeSwitched(true);
    rig.selection.selected = "water";
    rig.lookup.SelectionChanged();
    rig.time.Advance(kScanPause);
    rig.selection.Answer();
    EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{"water"});
}

// An owner may answer late, or after another owner answered a later read: only the
// read asked for last counts, whichever asked for it.
TEST(SelectionLookupTest, OnlyTheLastReadAskedForCounts)
{
    enum class Ask { HotKey, Elsewhere, ScanPause };
    const struct {
        const char* name;
        Ask first;
        Ask second;
        bool lastAnsweredFirst;
    } cases[] = {
        {"hotkey twice, answers in order", Ask::HotKey, Ask::HotKey, false},
        {"hotkey twice, the earlier answer late", Ask::HotKey, Ask::HotKey, true},
        {"scan mode's read, then the hotkey", Ask::ScanPause, Ask::HotKey, false},
        {"the hotkey, then scan mode's read", Ask::HotKey, Ask::ScanPause, true},
        {"asked for elsewhere, then the hotkey", Ask::Elsewhere, Ask::HotKey, true},
    };
    for (const auto& c : cases) {
        LookupRig rig;
        rig.settings.Write(Setting::ScanMode, 1);
        rig.Started();
        for (const Ask ask : {c.first, c.second}) {
            switch (ask) {
            case Ask::HotKey:
                rig.hotKey.press();
                break;
            case Ask::Elsewhere:
                rig.lookup.LookUpSelection();
                break;
            case Ask::ScanPause:
                rig.lookup.SelectionChanged();
                rig.time.Advance(kScanPause);
                break;
            }
        }
        // Each pair of asks queues two selection reads. Scan mode's read exists only once its
        // pause has run out, which is why that case advances the clock.
        ASSERT_EQ(rig.selection.pending.size(), 2u) << c.name;
        if (c.lastAnsweredFirst) {
            rig.selection.Answer(1, "fire");
            rig.selection.Answer(0, "water");
        } else {
            // The first Answer removes index 0, so when answering in order the second read is also
            // at index 0.
            rig.selection.Answer(0, "water");
            rig.selection.Answer(0, "fire");
        }
        // Whatever the order of the answers and whoever asked, only the later read's "fire" is
        // shown. The stale "water" neither shows nor raises a balloon.
        EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{"fire"}) << c.name;
        EXPECT_TRUE(rig.balloon.texts.empty()) << c.name;
    }
}

TEST(SelectionLookupTest, TheClipboardIsReadOnlyOnceTheSelectionIsKnownEmptyAndAnswersForNobodyAreDropped)
{
    {
        LookupRig rig;
        rig.Started();
        rig.hotKey.press();
        ASSERT_EQ(rig.selection.pending.size(), 1u);
        EXPECT_EQ(rig.selection.pending.front().kind, SelectionKind::Selection);
        // A blank answer for the selection is what turns the look-up to the clipboard. The
        // clipboard read is queued only now, not together with the first read.
        rig.selection.Answer(0, " ");
        ASSERT_EQ(rig.selection.pending.size(), 1u);
        EXPECT_EQ(rig.selection.pending.front().kind, SelectionKind::Clipboard);
        EXPECT_TRUE(rig.popUp.shown.empty());
        rig.selection.Answer(0, "fire");
        EXPECT_EQ(rig.popUp.shown, std::vector<std::string>{"fire"});
    }
    {
        // Scan mode switched off while its read waits.
        LookupRig rig;
        rig.settings.Write(Setting::ScanMode, 1);
        rig.Started();
        rig.lookup.SelectionChanged();
        rig.time.Advance(kScanPause);
        rig.lookup.ScanModeSwitched(false);
        // The read queued before the switch is answered after it and must show nothing.
        rig.selection.Answer(0, "water");
        EXPECT_TRUE(rig.popUp.shown.empty());
    }
    {
        // The answer comes after the look-up is gone (the program is closing).
        auto rig = std::make_unique<LookupRig>();
        rig->Started();
        rig->hotKey.press();
        // The read is moved out of the fake so that its callback outlives the rig. Calling it
        // after reset must not touch the destroyed look-up.
        FakeSelection::Read read = std::move(rig->selection.pending.front());
        rig.reset();
        read.done("water");
    }
}

}  // namespace
}  // namespace lexora::testing
