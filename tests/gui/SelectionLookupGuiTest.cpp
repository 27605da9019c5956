// Looking up what is selected in another application: the real program on the
// virtual desktop, a real service, other X clients owning the selections (xclip)
// and real key presses (xdotool, through the X server's test extension).

#include "GuiTestSupport.h"
#include "popup/LookupPopUp.h"
#include "shell/PopUpPlacement.h"
#include "words/HistoryFile.h"
#include "words/WordRecord.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace lexora::gui {
namespace {

using namespace std::chrono_literals;

// Runs `command` through the shell and gives its standard output.
std::string Shell(const std::string& command)
{
    // Reads the pipe line by line into one string; a line longer than the buffer arrives over
    // several fgets calls and is joined unchanged. If popen fails, the result is simply empty, and
    // callers such as IsViewable then see no match.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 512> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            output += buffer.data();
        }
        pclose(pipe);
    }
    return output;
}

// Another X client owning a selection ("primary" or "clipboard") with `bytes`
// until it goes.
class SelectionOwner {
public:
    SelectionOwner(const char* selection, const std::string& bytes)
    {
        const std::string file = (folder_.Path() / "selection").string();
        std::ofstream(file, std::ios::binary) << bytes;
        // The bytes go through a file because the forked child passes xclip a file name rather
        // than a pipe; the file lives in folder_, so it lasts as long as this owner.
        pid_ = fork();
        if (pid_ == 0) {
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
            // In the child, the silenced xclip runs with -quiet so it stays in the foreground. The
            // forked pid is then the process that owns the selection, and the SIGTERM in the
            // destructor ends the ownership.
            execlp("xclip", "xclip", "-quiet", "-selection", selection, "-i", file.c_str(), static_cast<char*>(nullptr));
            // Reached only if exec failed; _exit ends the child without running the test process's
            // destructors or flushing its buffers a second time.
            _exit(127);
        }
        // Owned once xclip answers for it.
        WaitFor([&] { return !Shell(std::string("xclip -o -selection ") + selection + " | head -c 1").empty(); }, 10s);
    }
    // Killing and then reaping xclip gives up the selection before the next SelectionOwner or
    // SilentOwner takes it, so a test can stack owners in nested scopes.
    ~SelectionOwner()
    {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

private:
    TemporaryFolder folder_;
    // Stays -1 only until the constructor stores what fork returned.
    pid_t pid_ = -1;
};

// Another X client taking PRIMARY that answers requests for it only when told,
// never on its own, as a hung application does. An old one knows only STRING
// (Latin-1) and refuses UTF8_STRING.
class SilentOwner {
public:
    // Opens its own connection to the X server, so its window and its selection requests are
    // separate from the program's connection.
    explicit SilentOwner(bool latin1Only = false)
        : connection_(xcb_connect(nullptr, nullptr)), latin1Only_(latin1Only)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        window_ = xcb_generate_id(connection_);
        // A 1 × 1 input-only window is enough to own a selection; it is never mapped, so nothing
        // appears on screen.
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_set_selection_owner(connection_, window_, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, XCB_ATOM_PRIMARY), nullptr);
        // Taking the selection is not confirmed by the X server, so ownership is read back; Owns()
        // lets a test stop early if another client kept PRIMARY.
        owns_ = owner != nullptr && owner->owner == window_;
        std::free(owner);
        // Only the atom's id is needed to compare with a request's target; 11 is the length of
        // "UTF8_STRING" without its terminator.
        xcb_intern_atom_reply_t* utf8 =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, 11, "UTF8_STRING"), nullptr);
        utf8_ = utf8 != nullptr ? utf8->atom : XCB_NONE;
        std::free(utf8);
    }
    ~SilentOwner() { xcb_disconnect(connection_); }
    SilentOwner(const SilentOwner&) = delete;
    SilentOwner& operator=(const SilentOwner&) = delete;

    bool Owns() const { return owns_; }
    // A request for the selection came and waits for its answer.
    bool Asked()
    {
        // Drains every queued event without blocking and keeps only selection requests. Requests
        // stay in waiting_ until Answer, so calling Asked repeatedly inside WaitFor loses none of
        // them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            // The top bit of response_type marks an event sent by another client, so it is masked
            // off and a forwarded request is still recognised.
            if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                waiting_.push_back(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            }
            std::free(event);
        }
        return !waiting_.empty();
    }
    // Answers the requests waiting with `text`, as UTF8_STRING or else as STRING; any
    // other target is refused.
    void Answer(const std::string& text)
    {
        // The one target this owner accepts: STRING for the old kind, otherwise UTF8_STRING. A
        // request for any other target, TARGETS included, gets the refusal below.
        const xcb_atom_t type = latin1Only_ ? xcb_atom_t(XCB_ATOM_STRING) : utf8_;
        for (const xcb_selection_request_event_t& request : waiting_) {
            xcb_selection_notify_event_t notify{};
            notify.response_type = XCB_SELECTION_NOTIFY;
            notify.time = request.time;
            notify.requestor = request.requestor;
            notify.selection = request.selection;
            notify.target = request.target;
            // Under X's selection convention, a notify whose property is None tells the requestor
            // that its target was refused.
            notify.property = XCB_NONE;
            // Only when the target matches is the text written into the requestor's property, as
            // 8-bit data, before the notify names that property.
            if (request.target == type) {
                xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request.requestor, request.property, type, 8,
                                    static_cast<std::uint32_t>(text.size()), text.data());
                notify.property = request.property;
            }
            // With an empty event mask, the notify goes to the client that created the requestor
            // window, which is the program asking for the selection.
            xcb_send_event(connection_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&notify));
        }
        waiting_.clear();
        // Nothing reaches the program until the connection is flushed, since xcb only buffers
        // these requests.
        xcb_flush(connection_);
    }

private:
    xcb_connection_t* connection_;
    bool latin1Only_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    bool owns_ = false;
    // Requests collected by Asked and not yet answered. A request is held here rather than
    // answered at once, which is how this owner acts hung.
    std::vector<xcb_selection_request_event_t> waiting_;
};

// Moves the real pointer, so that the pop-up's placement can be checked against known coordinates.
void PointerTo(int x, int y)
{
    Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Sends real key events through xdotool, so that a grab held by the program on the X server
// delivers the hot key even with no program window focused.
void Keys(const std::string& keys)
{
    Shell("xdotool key " + keys);
}

// The X server's own view of a window: mapped and viewable.
bool IsViewable(const QWidget& window)
{
    // Asks the X server instead of Qt, so that a widget Qt calls hidden but still mapped, or the
    // reverse, shows up as a difference.
    return Shell("xwininfo -id " + std::to_string(window.winId())).find("IsViewable") != std::string::npos;
}

// Reads the history file straight from disk instead of asking the program, so each check covers
// what was actually written there.
std::vector<std::string> RecordedWords(const ProgramRig& rig)
{
    std::vector<std::string> words;
    std::ifstream file(rig.HistoryFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    for (const WordRecord& record : ParseHistoryFile(bytes)) {
        words.emplace_back(UnpaddedWord(record));
    }
    return words;
}

class SelectionLookupGui : public ::testing::Test {
protected:
    // One service for every test of this fixture, started once; SetUp calls Start again before
    // each test.
    static ServiceProcess& Service()
    {
        static ServiceProcess service;
        return service;
    }
    // Each test gets a fresh program, which must have loaded its main page and registered the hot
    // key before any key is pressed.
    void SetUp() override
    {
        Service().Start();
        rig_ = std::make_unique<ProgramRig>(Service());
        ASSERT_TRUE(rig_->WaitForPage("cs/main.asp"));
        ASSERT_NE(rig_->program().Lookups(), nullptr);
        ASSERT_TRUE(rig_->program().Lookups()->ActiveHotKey().has_value());
    }
    LookupPopUp& PopUp() { return *rig_->program().PopUp(); }
    // Being visible is not enough: the pop-up may still show the previous word, so the address of
    // its last completed page must also contain the expected search.
    bool PopUpShows(const std::string& word)
    {
        return WaitFor([&] {
            return PopUp().isVisible() &&
                   PopUp().Web().Page().LastCompleted().find("search.asp?w=" + word) != std::string::npos;
        });
    }
    std::unique_ptr<ProgramRig> rig_;
};

TEST_F(SelectionLookupGui, TheHotKeyLooksUpTheSelectionOfAnotherClientInAPopUpNearThePointer)
{
    // Kept so that the test can show the pop-up appeared without moving the keyboard focus.
    const QWindow* focusBefore = QGuiApplication::focusWindow();
    // Leading spaces, curly quotes, the comma and everything after the first word are to be
    // dropped, leaving only "water" to be looked up.
    SelectionOwner primary("primary", "  \u201Cwater,\u201D\nand more");
    PointerTo(300, 200);
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("water"));
    EXPECT_TRUE(IsViewable(PopUp()));
    const QRect place = PopUp().frameGeometry();
    // The pop-up's frame starts one gap right of and below the pointer; with the pointer at 300,
    // 200 its corner is 300 + kPopUpPointerGap, 200 + kPopUpPointerGap.
    EXPECT_EQ(place.topLeft(), QPoint(300 + kPopUpPointerGap, 200 + kPopUpPointerGap));
    EXPECT_FALSE(place.contains(QCursor::pos()));
    // Shown without the keyboard: it stays where it was.
    EXPECT_FALSE(PopUp().isActiveWindow());
    EXPECT_EQ(QGuiApplication::focusWindow(), focusBefore);
    // Judged and recorded as a typed word.
    ASSERT_TRUE(WaitFor([&] { return RecordedWords(*rig_) == std::vector<std::string>{"water"}; }));
    EXPECT_EQ(rig_->window().SearchText().text(), QStringLiteral("water"));

    Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));
    EXPECT_FALSE(IsViewable(PopUp()));
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("water"));
    Keys("ctrl+alt+z");  // the hotkey again closes it
    ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));

    // Caps Lock and Num Lock change nothing, with no window of the program in front
    // (only the grab brings the key then).
    rig_->window().hide();
    // With the main window hidden, the program has no focused window, so the hot key can reach it
    // only through its grab on the X server.
    ASSERT_TRUE(WaitFor([] { return QGuiApplication::focusWindow() == nullptr; }));
    // Each lock is switched on, tried with the hot key, then switched off again at the end of the
    // pass, so later tests start with the locks released.
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        Keys(lock);
        Keys("ctrl+alt+z");
        EXPECT_TRUE(PopUpShows("water")) << lock;
        Keys("Escape");
        EXPECT_TRUE(WaitFor([&] { return !PopUp().isVisible(); })) << lock;
        Keys(lock);
    }
}

TEST_F(SelectionLookupGui, WithNoSelectionTheClipboardIsLookedUpAndNothingUsableGivesABalloon)
{
    {
        // No PRIMARY owner exists in this scope, so "fire" can only come from the clipboard.
        SelectionOwner clipboard("clipboard", "fire");
        Keys("ctrl+alt+z");
        ASSERT_TRUE(PopUpShows("fire"));
        Keys("ctrl+alt+z");
        ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));
    }
    TrayIcon& tray = rig_->program().Tray();
    const struct {
        const char* name;
        std::string bytes;
    } unusable[] = {
        {"binary data", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18)},
        {"a web address", "https://example.com/water"},
        {"control characters", "wa\x1b[31mter"},
    };
    // Each unusable selection must give a new "nothing to look up" balloon and no pop-up; the
    // balloon count from before tells a new balloon from an old one.
    for (const auto& c : unusable) {
        SelectionOwner primary("primary", c.bytes);
        const int balloons = tray.BalloonCount();
        Keys("ctrl+alt+z");
        ASSERT_TRUE(WaitFor([&] { return tray.BalloonCount() > balloons; })) << c.name;
        EXPECT_EQ(tray.LastBalloon().toStdString(), NothingToLookUpText()) << c.name;
        EXPECT_FALSE(PopUp().isVisible()) << c.name;
    }
    // A megabyte on one line (xclip hands it over in pieces): its first 64 letters go to the
    // service, which knows no such word.
    SelectionOwner primary("primary", std::string(1 << 20, 'q'));
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows(std::string(64, 'q')));
    // The word of 64 letters finds no entry, so the history still holds only the earlier "fire".
    EXPECT_EQ(RecordedWords(*rig_), std::vector<std::string>{"fire"});
    Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));
}

// An application owning the selection that never answers: the look-up gives up on
// it and finds nothing, the window works on meanwhile, and the next selection counts.
TEST_F(SelectionLookupGui, AnOwnerThatNeverAnswersCostsNothingButItsOwnLookUp)
{
    // A fresh rig means the history starts empty, which RecordedWords below relies on.
    TrayIcon& tray = rig_->program().Tray();
    {
        SilentOwner silent;
        ASSERT_TRUE(silent.Owns());
        const int balloons = tray.BalloonCount();
        Keys("ctrl+alt+z");
        // The program has asked and is now waiting; the search just below checks that the wait
        // does not block the main window.
        ASSERT_TRUE(WaitFor([&] { return silent.Asked(); }));
        rig_->Search(QStringLiteral("went"));
        ASSERT_TRUE(rig_->WaitForPage("search.asp?w=went"));
        // The look-up then gives up on the silent owner and reports nothing to look up.
        ASSERT_TRUE(WaitFor([&] { return tray.BalloonCount() > balloons; }));
        EXPECT_EQ(tray.LastBalloon().toStdString(), NothingToLookUpText());
        EXPECT_FALSE(PopUp().isVisible());
        EXPECT_EQ(RecordedWords(*rig_), std::vector<std::string>{"went"});
    }
    // Leaving the scope above closed the silent owner's connection; the next owner's selection is
    // looked up normally.
    SelectionOwner primary("primary", "water");
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("water"));
    EXPECT_EQ(RecordedWords(*rig_), (std::vector<std::string>{"went", "water"}));
}

// While an owner takes its time, the program looks up and records another word;
// the owner's late answer still opens the pop-up.
TEST_F(SelectionLookupGui, TheWindowWorksWhileTheSelectionsOwnerTakesItsTime)
{
    RigOptions options;
    options.selectionAnswerWait = std::chrono::minutes(2);
    // The rig built in SetUp is destroyed first, so two programs never run at the same time.
    rig_.reset();
    rig_ = std::make_unique<ProgramRig>(Service(), options);
    ASSERT_TRUE(rig_->WaitForPage("cs/main.asp"));

    // Never answers on its own; with the two-minute wait set above, the program is still waiting
    // when Answer is called below.
    SilentOwner slow;
    ASSERT_TRUE(slow.Owns());
    Keys("ctrl+alt+z");
    ASSERT_TRUE(WaitFor([&] { return slow.Asked(); }));
    rig_->Search(QStringLiteral("went"));
    ASSERT_TRUE(rig_->WaitForPage("search.asp?w=went"));
    ASSERT_TRUE(WaitFor([&] { return RecordedWords(*rig_) == std::vector<std::string>{"went"}; }));
    EXPECT_FALSE(PopUp().isVisible());
    // The late answer, given after the search was recorded, must still open the pop-up and be
    // recorded after "went".
    slow.Answer("water");
    ASSERT_TRUE(PopUpShows("water"));
    EXPECT_EQ(RecordedWords(*rig_), (std::vector<std::string>{"went", "water"}));
}

TEST_F(SelectionLookupGui, AnOwnerThatRefusesUtf8IsAskedForLatin1)
{
    SilentOwner old(true);
    ASSERT_TRUE(old.Owns());
    Keys("ctrl+alt+z");
    ASSERT_TRUE(WaitFor([&] { return old.Asked(); }));
    // The first request is for UTF8_STRING, so this answer is a refusal and the program has to ask
    // again.
    old.Answer("caf\xe9");  // refused: UTF8_STRING
    ASSERT_TRUE(WaitFor([&] { return old.Asked(); }));
    old.Answer("caf\xe9");
    // The Latin-1 byte comes back as UTF-8, percent-escaped in the result page's address.
    ASSERT_TRUE(PopUpShows("caf%C3%A9"));
}

TEST_F(SelectionLookupGui, AClickOutsideClosesThePopUpAndItsButtonOpensTheWordInTheMainWindow)
{
    SelectionOwner primary("primary", "apple");
    PointerTo(600, 300);
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("apple"));
    // A real click far from the pop-up, routed through the window manager.
    Shell("xdotool mousemove 100 700 click 1");
    ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));

    // Hiding the main window shows that the pop-up's button brings it back and loads the word
    // there.
    rig_->window().hide();
    PointerTo(600, 300);
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("apple"));
    // A click into the pop-up (its heading) gives it the focus and keeps it.
    const QPoint inside = PopUp().frameGeometry().topLeft() + QPoint(20, 10);
    // A real click on the pop-up's heading area, 20, 10 from its frame's corner.
    Shell("xdotool mousemove " + std::to_string(inside.x()) + " " + std::to_string(inside.y()) + " click 1");
    ASSERT_TRUE(WaitFor([&] { return PopUp().isActiveWindow(); }));
    EXPECT_TRUE(PopUp().isVisible());
    // Uses the pop-up's button to bring up the main window, which loads "apple" there and hides
    // the pop-up.
    QTest::mouseClick(&PopUp().MainWindowButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return rig_->window().isVisible(); }));
    EXPECT_FALSE(PopUp().isVisible());
    ASSERT_TRUE(rig_->WaitForPage("search.asp?w=apple"));
    EXPECT_EQ(RecordedWords(*rig_), std::vector<std::string>{"apple"});
}

// The tray action switches scan mode and writes the setting; the pop-up may open only while the
// action is checked.
TEST_F(SelectionLookupGui, ScanModeLooksUpAWordSelectedAnywhereOnlyWhileOn)
{
    QAction* scan = rig_->program().Tray().Action(TrayMenuItem::ScanMode);
    ASSERT_NE(scan, nullptr);
    {
        SelectionOwner primary("primary", "pear");
        // With scan mode off, a new selection held for this long must not open the pop-up.
        QTest::qWait(1500);  // several pauses
        EXPECT_FALSE(PopUp().isVisible());
    }
    scan->trigger();
    EXPECT_TRUE(scan->isChecked());
    EXPECT_EQ(rig_->program().Settings().ReadInteger(Setting::ScanMode), 1);
    {
        SelectionOwner primary("primary", "orange");
        ASSERT_TRUE(PopUpShows("orange"));
    }
    {
        // Not one word: the pop-up keeps its word.
        SelectionOwner primary("primary", "ice cream is cold");
        // The pop-up stays as it was, still showing the page for "orange".
        QTest::qWait(1500);
        EXPECT_TRUE(PopUp().Web().Page().LastCompleted().find("w=orange") != std::string::npos);
    }
    Keys("Escape");
    ASSERT_TRUE(WaitFor([&] { return !PopUp().isVisible(); }));
    // The program's own selection never opens it.
    rig_->window().SearchText().setText(QStringLiteral("banana"));
    rig_->window().SearchText().selectAll();
    QTest::qWait(1500);
    EXPECT_FALSE(PopUp().isVisible());

    // Switching scan mode off again; "lemon", selected afterwards, must be ignored.
    scan->trigger();
    EXPECT_FALSE(scan->isChecked());
    SelectionOwner primary("primary", "lemon");
    QTest::qWait(1500);
    EXPECT_FALSE(PopUp().isVisible());
}

TEST_F(SelectionLookupGui, PopUpScreenshot)
{
    SelectionOwner primary("primary", "went");
    PointerTo(420, 180);
    Keys("ctrl+alt+z");
    ASSERT_TRUE(PopUpShows("went"));
    QTest::qWait(1000);  // the page's frame reaches the screen
    // The file name follows the scale factor, so runs at both scales keep their own screenshots.
    const bool scaled = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
    QDir().mkpath(QStringLiteral(LEXORA_SCREENSHOT_DIR));
    const std::string file = std::string(LEXORA_SCREENSHOT_DIR) + (scaled ? "/popup-150.png" : "/popup-100.png");
    // Captures the whole root window, so the pop-up appears at its real place on the desktop.
    Shell("/usr/bin/import -window root " + file);
    EXPECT_TRUE(std::filesystem::exists(file));
}

xcb_keycode_t KeyCodeOfZ(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    // Asks for the mapping of every keycode from the smallest to the largest in one request.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)),
        nullptr);
    // Keycode 0 serves as "not found", since X keycodes start at 8 or above.
    xcb_keycode_t found = 0;
    if (mapping != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        // The keysyms come as one flat list with keysyms_per_keycode entries for each keycode; the
        // loop stops at the first z.
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping) && found == 0; ++i) {
            if (symbols[i] == 'z') {
                // Divides the index to get the keycode; with 4 keysyms per keycode and a smallest
                // keycode of 8, index 212 gives 8 + 53 = 61.
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i / mapping->keysyms_per_keycode);
            }
        }
        std::free(mapping);
    }
    return found;
}

// Another client holds the key before the program starts: one balloon, the program runs on.
TEST(SelectionLookupGuiTaken, AHotKeyHeldByAnotherClientIsToldOnceAndTheProgramRunsOn)
{
    // Static, so the service outlives this test.
    static ServiceProcess service;
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const xcb_keycode_t code = KeyCodeOfZ(other);
    ASSERT_NE(code, 0);
    // Grabs Control and Mod1 with z on the root window before the program starts;
    // xcb_request_check waits for the server's reply, so the grab is certainly held.
    xcb_generic_error_t* error = xcb_request_check(
        other, xcb_grab_key_checked(other, 0, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, code,
                                    XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(error, nullptr);

    ProgramRig rig(service);
    ASSERT_TRUE(rig.WaitForPage("cs/main.asp"));
    TrayIcon& tray = rig.program().Tray();
    // The program gives up the hot key with one balloon naming it and still reaches its main page.
    ASSERT_TRUE(WaitFor([&] { return tray.LastBalloon().toStdString() == HotKeyTakenText(DefaultHotKey()); }));
    // Balloons counted after the warning; the wait further down shows that no second warning
    // follows.
    const int balloons = tray.BalloonCount();
    EXPECT_FALSE(rig.program().Lookups()->ActiveHotKey().has_value());
    rig.Search(QStringLiteral("went"));
    ASSERT_TRUE(rig.WaitForPage("search.asp?w=went"));
    // Leaves time for any repeated warning to appear before the count is compared.
    QTest::qWait(1000);
    EXPECT_EQ(tray.BalloonCount(), balloons);
    // Closing the connection releases the grab, so later tests can register the key.
    xcb_disconnect(other);
}

}  // namespace
}  // namespace lexora::gui
