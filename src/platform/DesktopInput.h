#pragma once
// Keys and clicks of the whole desktop, and its selections, as the logic's ports:
// the global hotkey, the pop-up's Escape key, presses outside the program's windows.
// Declared once; each platform defines them (linux/DesktopInput.cpp,
// windows/DesktopInput.cpp). Made once the application object exists.

#include "shell/HotKey.h"
#include "shell/PointerWatch.h"
#include "shell/SelectionLookup.h"

#include <chrono>
#include <functional>
#include <memory>

namespace lexora {

// The hotkey that looks up what is selected. `lost` runs when the desktop takes
// it away (a session's shortcut service gone).
std::unique_ptr<GlobalHotKey> MakeGlobalHotKey(std::function<void()> lost);
// The key that closes the pop-up while it shows.
std::unique_ptr<GlobalHotKey> MakeEscapeKey();
std::unique_ptr<PointerWatch> MakePointerWatch();
// The platform's own selection reader (`wait`: how long an owner may take to
// answer; `limit`: bytes read at most); nullptr where the toolkit's clipboard serves.
std::unique_ptr<SelectionReader> MakeSelectionReader(std::chrono::milliseconds wait, int limit);

}  // namespace lexora
