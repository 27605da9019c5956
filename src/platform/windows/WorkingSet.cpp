// Memory an idle program lets go of, on Windows (DesktopBackends.h): the process's
// working set is emptied (SetProcessWorkingSetSize with -1, -1). The pages stay the
// process's; the system takes back those it needs, and what is used again comes
// back on first touch. The code of the start is part of the same working set.

#include "DesktopBackends.h"

#include <windows.h>

namespace lexora {

void ReleaseStartCode()
{
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

void ReleaseIdleMemory()
{
    // What the heaps freed goes back to the system first.
    HeapCompact(GetProcessHeap(), 0);
    SetProcessWorkingSetSize(GetCurrentProcess(), static_cast<SIZE_T>(-1), static_cast<SIZE_T>(-1));
}

}  // namespace lexora
