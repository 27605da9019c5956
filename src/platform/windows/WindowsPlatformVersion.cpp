#include "windows/WindowsPlatformVersion.h"

#include <windows.h>

namespace lexora {

PlatformVersion WindowsPlatformVersion::Read() const
{
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    // Deprecated for version checks; the platform id is all that is asked here.
#ifdef __GNUC__
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
    if (!::GetVersionExW(&version)) {
        return {};
    }
#ifdef __GNUC__
#pragma GCC diagnostic pop
#endif
    return {version.dwPlatformId, version.dwMinorVersion};
}

}  // namespace lexora
