// The desktop-wide hotkey and the watch for clicks outside, under Wine: real
// RegisterHotKey registrations (one held by a real second process), real low-level
// mouse hooks, input made with SendInput. The test's main thread stands for the
// user-interface thread: it makes the backends and runs the message loop.

#include "ChildProcess.h"
#include "shell/HotKey.h"
#include "windows/MessageThread.h"
#include "windows/WindowsGlobalHotKey.h"
#include "windows/WindowsPointerWatch.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#ifndef LEXORA_HOTKEY_HOLDER
#error "LEXORA_HOTKEY_HOLDER (the holder program's path) must be defined by the build"
#endif

namespace lexora {
namespace {

using namespace std::chrono_literals;
using testing::ChildProcess;

HotKey Parsed(const std::string& text)
{
    const auto parsed = ParseHotKey(text);
    EXPECT_TRUE(std::holds_alternative<HotKey>(parsed)) << text;
    return std::holds_alternative<HotKey>(parsed) ? std::get<HotKey>(parsed) : HotKey{};
}

bool UnderWine()
{
    return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Runs this thread's message loop until `done` holds. The bound only ends a test
// whose awaited message never comes; it is no measure of anything.
void PumpUntil(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < giveUp) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    ASSERT_TRUE(done()) << "the awaited message never came";
}

// Runs the loop a while longer, for whatever might still arrive (a duplicate press):
// what it shows holds for this while only; it cannot make a test fail wrongly.
void Settle()
{
    const auto until = std::chrono::steady_clock::now() + 300ms;
    PumpUntil([&] { return std::chrono::steady_clock::now() >= until; });
}

INPUT Key(WORD virtualKey, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// The combination pressed and let go: modifiers down, the key down `downs` times (a
// key held: the keyboard repeats it), then everything up.
std::vector<INPUT> Press(const WindowsHotKeyCode& code, int downs = 1)
{
    static constexpr std::pair<UINT, WORD> kModifierKeys[] = {
        {MOD_CONTROL, VK_CONTROL}, {MOD_ALT, VK_MENU}, {MOD_SHIFT, VK_SHIFT}, {MOD_WIN, VK_LWIN}};
    std::vector<INPUT> inputs;
    for (const auto& [bit, key] : kModifierKeys) {
        if ((code.modifiers & bit) != 0) inputs.push_back(Key(key, false));
    }
    for (int i = 0; i < downs; ++i) inputs.push_back(Key(static_cast<WORD>(code.virtualKey), false));
    inputs.push_back(Key(static_cast<WORD>(code.virtualKey), true));
    for (const auto& [bit, key] : kModifierKeys) {
        if ((code.modifiers & bit) != 0) inputs.push_back(Key(key, true));
    }
    return inputs;
}

void Send(std::vector<INPUT> inputs)
{
    ASSERT_EQ(::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

WindowsHotKeyCode CodeOf(const std::string& text)
{
    return WindowsHotKeyCodeOf(Parsed(text)).value_or(WindowsHotKeyCode{});
}

TEST(WindowsHotKeyCodeTest, ModifiersAndKeysAsRegisterHotKeyTakesThem)
{
    struct Case {
        const char* text;
        UINT modifiers;
        UINT virtualKey;
    };
    const Case cases[] = {
        {"Ctrl+Alt+Z", MOD_CONTROL | MOD_ALT, 'Z'},
        {"Shift+Win+5", MOD_SHIFT | MOD_WIN, '5'},
        {"Ctrl+Shift+Alt+Super+Pause", MOD_CONTROL | MOD_SHIFT | MOD_ALT | MOD_WIN, VK_PAUSE},
        {"F1", 0, VK_F1},
        {"Alt+F24", MOD_ALT, VK_F24},
        {"Ctrl+PgUp", MOD_CONTROL, VK_PRIOR},
        {"Ctrl+PageDown", MOD_CONTROL, VK_NEXT},
        {"Ctrl+Backspace", MOD_CONTROL, VK_BACK},
        {"Ctrl+Enter", MOD_CONTROL, VK_RETURN},
        {"Alt+Space", MOD_ALT, VK_SPACE},
        {"Ctrl+Del", MOD_CONTROL, VK_DELETE},
        {"Ctrl+Ins", MOD_CONTROL, VK_INSERT},
        {"Ctrl+Esc", MOD_CONTROL, VK_ESCAPE},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeOf(c.text), (WindowsHotKeyCode{c.modifiers, c.virtualKey})) << c.text;
    }
}

TEST(WindowsHotKeyCodeTest, EveryKeyTheSettingsTakeHasAVirtualKeyOfItsOwn)
{
    std::vector<std::string> keys{"Space", "Escape", "Tab",  "Return", "Backspace", "Insert", "Delete", "Home",
                                  "End",   "PageUp", "PageDown", "Left", "Up",      "Right",  "Down",   "Pause"};
    for (char c = 'A'; c <= 'Z'; ++c) keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) keys.emplace_back(1, c);
    for (int f = 1; f <= 24; ++f) keys.push_back("F" + std::to_string(f));
    std::set<UINT> seen;
    for (const std::string& key : keys) {
        const std::optional<WindowsHotKeyCode> code = WindowsHotKeyCodeOf(Parsed("Ctrl+" + key));
        ASSERT_TRUE(code) << key;
        EXPECT_TRUE(seen.insert(code->virtualKey).second) << key << " shares its virtual key";
    }
    // Names no setting gives: none is guessed at.
    for (const char* key : {"F25", "F0", "F07", "a", "Menu", ""}) {
        EXPECT_EQ(WindowsHotKeyCodeOf(HotKey{kCtrlModifier, key}), std::nullopt) << key;
    }
}

TEST(WindowsGlobalHotKeyTest, AKeyHeldElsewhereIsAlreadyTakenUntilLetGo)
{
    const std::string text = "Ctrl+Alt+Shift+F9";
    WindowsGlobalHotKey mine;
    {
        ChildProcess holder(LEXORA_HOTKEY_HOLDER, {text});
        ASSERT_EQ(holder.ReadLine(), "taken");
        EXPECT_EQ(mine.Register(Parsed(text), [] {}), HotKeyGrab::AlreadyTaken);
        holder.CloseInput();
        EXPECT_EQ(holder.ReadLine(), std::nullopt);  // it has ended
    }
    EXPECT_EQ(mine.Register(Parsed(text), [] {}), HotKeyGrab::Taken);
    {
        ChildProcess other(LEXORA_HOTKEY_HOLDER, {text});
        EXPECT_EQ(other.ReadLine(), "already taken");
    }
    WindowsGlobalHotKey second;  // this program, a second time
    EXPECT_EQ(second.Register(Parsed(text), [] {}), HotKeyGrab::AlreadyTaken);

    mine.Unregister();
    ChildProcess next(LEXORA_HOTKEY_HOLDER, {text});
    EXPECT_EQ(next.ReadLine(), "taken");
    EXPECT_EQ(mine.Register(HotKey{kCtrlModifier, "F25"}, [] {}), HotKeyGrab::Unavailable);
}

TEST(WindowsGlobalHotKeyTest, APressArrivesOnceOnTheRegisteringThreadForTheKeyOfTheMoment)
{
    std::vector<DWORD> first;
    std::vector<DWORD> second;
    WindowsGlobalHotKey hotKey;
    ASSERT_EQ(hotKey.Register(Parsed("Ctrl+Alt+F8"), [&] { first.push_back(::GetCurrentThreadId()); }),
              HotKeyGrab::Taken);
    Send(Press(CodeOf("Ctrl+Alt+F8")));
    PumpUntil([&] { return !first.empty(); });
    Settle();
    EXPECT_EQ(first, std::vector<DWORD>{::GetCurrentThreadId()});

    // Another key instead: the one before reaches the program no more.
    ASSERT_EQ(hotKey.Register(Parsed("Ctrl+Alt+F6"), [&] { second.push_back(::GetCurrentThreadId()); }),
              HotKeyGrab::Taken);
    Send(Press(CodeOf("Ctrl+Alt+F8")));
    Send(Press(CodeOf("Ctrl+Alt+F6")));
    PumpUntil([&] { return !second.empty(); });
    Settle();
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(second, std::vector<DWORD>{::GetCurrentThreadId()});
}

TEST(WindowsGlobalHotKeyTest, APressOnItsWayWhenTheHotKeyGoesReachesNoOne)
{
    bool pressed = false;
    {
        WindowsGlobalHotKey hotKey;
        ASSERT_EQ(hotKey.Register(Parsed("Ctrl+Alt+F5"), [&] { pressed = true; }), HotKeyGrab::Taken);
        Send(Press(CodeOf("Ctrl+Alt+F5")));
        ::Sleep(100);  // lets the press reach the hotkey's thread, which hands it on
    }
    Settle();
    EXPECT_FALSE(pressed);
}

TEST(WindowsGlobalHotKeyTest, AKeyHeldDownIsOnePress)
{
    if (UnderWine()) {
        GTEST_SKIP() << "Wine ignores MOD_NOREPEAT: each repeat of a held key is a WM_HOTKEY of its own";
    }
    int presses = 0;
    WindowsGlobalHotKey hotKey;
    ASSERT_EQ(hotKey.Register(Parsed("Ctrl+Alt+F4"), [&] { ++presses; }), HotKeyGrab::Taken);
    Send(Press(CodeOf("Ctrl+Alt+F4"), 5));
    PumpUntil([&] { return presses > 0; });
    Settle();
    EXPECT_EQ(presses, 1);
    Send(Press(CodeOf("Ctrl+Alt+F4")));  // let go, then pressed again
    PumpUntil([&] { return presses > 1; });
    Settle();
    EXPECT_EQ(presses, 2);
}

// Another program's low-level mouse hook, installed before the watch's (so called
// after it): it sees a click only if the watch passed it on. Each message it sees
// is posted to the test's thread, behind whatever the watch posted for it.
class LaterHook {
public:
    LaterHook()
    {
        window_ = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ::SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterHook::Procedure));
        sWindow = window_;
        thread_.Call([this] { hook_ = ::SetWindowsHookExW(WH_MOUSE_LL, &LaterHook::Hook, ModuleOfThisCode(), 0); });
    }
    ~LaterHook()
    {
        thread_.Call([this] { ::UnhookWindowsHookEx(hook_); });
        ::DestroyWindow(window_);
        sWindow = nullptr;
    }
    bool Installed() const { return hook_ != nullptr; }
    // The mouse messages seen, on the test's thread.
    static std::vector<WPARAM>& Seen()
    {
        static std::vector<WPARAM> seen;
        return seen;
    }

private:
    static constexpr UINT kSeen = WM_APP + 7;
    static LRESULT CALLBACK Hook(int code, WPARAM message, LPARAM data)
    {
        if (code == HC_ACTION) ::PostMessageW(sWindow, kSeen, message, 0);
        return ::CallNextHookEx(nullptr, code, message, data);
    }
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == kSeen) {
            Seen().push_back(wParam);
            return 0;
        }
        return ::DefWindowProcW(window, message, wParam, lParam);
    }

    static inline HWND sWindow = nullptr;
    HWND window_ = nullptr;
    MessageThread thread_;
    HHOOK hook_ = nullptr;
};

INPUT Mouse(DWORD flags, DWORD data = 0, LONG dx = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    input.mi.dx = dx;
    return input;
}

bool IsButtonDown(WPARAM message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN ||
           message == WM_XBUTTONDOWN;
}

// Sends `inputs` and a turn of the wheel after them, and runs the loop until the
// later hook has seen that turn: all the watch reported of `inputs` has arrived then.
// The button presses the later hook saw.
int SendAndFollow(std::vector<INPUT> inputs)
{
    std::vector<WPARAM>& seen = LaterHook::Seen();
    seen.clear();
    const auto wheels = [](const auto& list, auto isWheel) { return std::count_if(list.begin(), list.end(), isWheel); };
    const std::ptrdiff_t sentWheels =
        wheels(inputs, [](const INPUT& input) { return (input.mi.dwFlags & MOUSEEVENTF_WHEEL) != 0; }) + 1;
    inputs.push_back(Mouse(MOUSEEVENTF_WHEEL, static_cast<DWORD>(-WHEEL_DELTA)));
    Send(inputs);
    PumpUntil([&] { return wheels(seen, [](WPARAM m) { return m == WM_MOUSEWHEEL; }) == sentWheels; });
    return static_cast<int>(std::count_if(seen.begin(), seen.end(), IsButtonDown));
}

TEST(WindowsPointerWatchTest, EachButtonPressIsReportedOnTheWatchingThreadAndPassedOn)
{
    LaterHook later;
    ASSERT_TRUE(later.Installed());
    std::vector<DWORD> reports;
    WindowsPointerWatch watch;
    ASSERT_TRUE(watch.Start([&] { reports.push_back(::GetCurrentThreadId()); }));
    struct Case {
        const char* what;
        std::vector<INPUT> inputs;
        int presses;
    };
    const Case cases[] = {
        {"the left button", {Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)}, 1},
        {"the right button", {Mouse(MOUSEEVENTF_RIGHTDOWN), Mouse(MOUSEEVENTF_RIGHTUP)}, 1},
        {"the middle button", {Mouse(MOUSEEVENTF_MIDDLEDOWN), Mouse(MOUSEEVENTF_MIDDLEUP)}, 1},
        {"a side button", {Mouse(MOUSEEVENTF_XDOWN, XBUTTON1), Mouse(MOUSEEVENTF_XUP, XBUTTON1)}, 1},
        {"a double click",
         {Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP), Mouse(MOUSEEVENTF_LEFTDOWN),
          Mouse(MOUSEEVENTF_LEFTUP)},
         2},
        {"a move", {Mouse(MOUSEEVENTF_MOVE, 0, 5)}, 0},
        {"the wheel", {Mouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA)}, 0},
    };
    for (const Case& c : cases) {
        reports.clear();
        const int passedOn = SendAndFollow(c.inputs);
        EXPECT_EQ(reports, std::vector<DWORD>(c.presses, ::GetCurrentThreadId())) << c.what;
        EXPECT_EQ(passedOn, c.presses) << c.what << ": the click must reach the application too";
    }
}

TEST(WindowsPointerWatchTest, AStoppedWatchReportsNothingAndStartsAgain)
{
    LaterHook later;
    ASSERT_TRUE(later.Installed());
    int reports = 0;
    WindowsPointerWatch watch;
    ASSERT_TRUE(watch.Start([&] { ++reports; }));
    watch.Stop();
    EXPECT_EQ(SendAndFollow({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)}), 1);
    EXPECT_EQ(reports, 0);

    ASSERT_TRUE(watch.Start([&] { ++reports; }));
    EXPECT_EQ(SendAndFollow({Mouse(MOUSEEVENTF_LEFTDOWN), Mouse(MOUSEEVENTF_LEFTUP)}), 1);
    EXPECT_EQ(reports, 1);
}

}  // namespace
}  // namespace lexora
