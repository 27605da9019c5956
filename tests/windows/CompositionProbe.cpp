// A small program for the tests of the desktop backends that need a process of
// their own; its exit status is the answer:
//   composition_probe hung-teardown   a shutdown whose teardown never ends: the bounded
//                                 exit must end it (status 0); otherwise it waits forever
//   composition_probe console-quit    on a console of its own, Ctrl+C must arrive as one
//                                 quit request: 0 when it did (and was taken once),
//                                 1 when none came, 2 when it stayed after the take,
//                                 77 when no console could be had here

#include "windows/ConsoleQuitRequests.h"
#include "windows/ExitTimer.h"

#include <windows.h>

#include <chrono>
#include <string>

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "hung-teardown") {
        lexora::ExitTimer deadline(std::chrono::milliseconds(100));
        deadline.Start(std::chrono::milliseconds(200));
        deadline.WindowsClosed();
        Sleep(INFINITE);
        return 3;
    }
    if (mode == "console-quit") {
        FreeConsole();
        if (!AllocConsole()) {
            return 77;
        }
        lexora::QuitRequests* requests = lexora::ConsoleQuitRequests::Install();
        if (requests == nullptr || !GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
            return 77;
        }
        // Only a guard against a hang: the event comes at once or never.
        const HANDLE ready = reinterpret_cast<HANDLE>(requests->Ready());
        if (WaitForSingleObject(ready, 20000) != WAIT_OBJECT_0 || !requests->TakeRequests()) {
            return 1;
        }
        return requests->TakeRequests() ? 2 : 0;
    }
    return 4;
}
