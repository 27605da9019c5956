#include "windows/ConsoleQuitRequests.h"

#include <windows.h>

namespace lexora {
namespace {

HANDLE gRequested = nullptr;

// The system ends the process when the handler of a closing returns, or after
// five seconds: the shutdown gets most of them.
constexpr DWORD kClosingGraceMs = 4500;

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        SetEvent(gRequested);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        SetEvent(gRequested);
        Sleep(kClosingGraceMs);
        return TRUE;
    default:
        // Log-off and shut-down: the windows hear of them.
        return FALSE;
    }
}

}  // namespace

ConsoleQuitRequests* ConsoleQuitRequests::Install()
{
    static ConsoleQuitRequests* installed = []() -> ConsoleQuitRequests* {
        HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (event == nullptr) {
            return nullptr;
        }
        gRequested = event;
        if (!SetConsoleCtrlHandler(OnConsoleEvent, TRUE)) {
            CloseHandle(event);
            gRequested = nullptr;
            return nullptr;
        }
        return new ConsoleQuitRequests(event);
    }();
    return installed;
}

ReadyHandle ConsoleQuitRequests::Ready() const
{
    return reinterpret_cast<ReadyHandle>(event_);
}

bool ConsoleQuitRequests::TakeRequests()
{
    const bool any = WaitForSingleObject(event_, 0) == WAIT_OBJECT_0;
    ResetEvent(event_);
    return any;
}

}  // namespace lexora
