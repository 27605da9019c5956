/*
 * Reads the local wall-clock time with GetLocalTime and turns its fields, down to milliseconds,
 * into a LocalTimestamp through FromCivil.
 */
#include "windows/WindowsLocalClock.h"

#include <windows.h>

namespace lexora {

LocalTimestamp WindowsLocalClock::Now() const
{
    SYSTEMTIME local{};
    ::GetLocalTime(&local);
    return FromCivil({local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond,
                      local.wMilliseconds});
}

}  // namespace lexora
