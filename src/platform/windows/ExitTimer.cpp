/*
 * Gives the shared exit watcher TerminateProcess with status 0 as its ending action.
 */
#include "windows/ExitTimer.h"

#include <windows.h>

namespace lexora {

ExitTimer::ExitTimer(std::chrono::milliseconds teardown)
    : ExitWatch([] { TerminateProcess(GetCurrentProcess(), 0); }, teardown)
{
}

}  // namespace lexora
