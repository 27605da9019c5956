// Keys and clicks of the whole desktop on Windows (DesktopInput.h). The selection
// is the clipboard, which the toolkit reads: no reader of its own.

#include "DesktopInput.h"

#include "windows/WindowsGlobalHotKey.h"
#include "windows/WindowsPointerWatch.h"

namespace lexora {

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

std::unique_ptr<SelectionReader> MakeSelectionReader(std::chrono::milliseconds, int)
{
    return nullptr;
}

}  // namespace lexora
