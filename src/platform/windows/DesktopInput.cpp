// Keys and clicks of the whole desktop on Windows (DesktopInput.h). The selection
// is the clipboard, which the toolkit reads: no reader of its own.

#include "DesktopInput.h"

#if LEXORA_WINDOWS_DESKTOP_INPUT
#include "windows/WindowsGlobalHotKey.h"
#include "windows/WindowsPointerWatch.h"
#endif

namespace lexora {

#if LEXORA_WINDOWS_DESKTOP_INPUT

std::unique_ptr<GlobalHotKey> MakeGlobalHotKey(std::function<void()>)
{
    return std::make_unique<WindowsGlobalHotKey>();
}

std::unique_ptr<GlobalHotKey> MakeEscapeKey()
{
    return std::make_unique<WindowsGlobalHotKey>();
}

std::unique_ptr<PointerWatch> MakePointerWatch()
{
    return std::make_unique<WindowsPointerWatch>();
}

#else

// Not available in this build: the hotkey and the pointer watch report the
// session offers none, and the look-up of a selection works from the tray only.
namespace {

class NoGlobalHotKey final : public GlobalHotKey {
public:
    HotKeyGrab Register(const HotKey&, std::function<void()>) override { return HotKeyGrab::Unavailable; }
    void Unregister() override {}
};

class NoPointerWatch final : public PointerWatch {
public:
    bool Start(std::function<void()>) override { return false; }
    void Stop() override {}
};

}  // namespace

std::unique_ptr<GlobalHotKey> MakeGlobalHotKey(std::function<void()>)
{
    return std::make_unique<NoGlobalHotKey>();
}

std::unique_ptr<GlobalHotKey> MakeEscapeKey()
{
    return std::make_unique<NoGlobalHotKey>();
}

std::unique_ptr<PointerWatch> MakePointerWatch()
{
    return std::make_unique<NoPointerWatch>();
}

#endif

std::unique_ptr<SelectionReader> MakeSelectionReader(std::chrono::milliseconds, int)
{
    return nullptr;
}

}  // namespace lexora
