// The settings stack on Windows (SettingsBackend.h): the registry itself, and the
// process's environment through the wide-character functions.

#include "SettingsBackend.h"

#include "windows/WideText.h"
#include "windows/WindowsRegistryBackend.h"

#include <windows.h>

#include <vector>

namespace lexora {

EnvironmentLookup ProcessEnvironment()
{
    return [](const std::string& name) -> std::optional<std::string> {
        const std::wstring wideName = WideFromUtf8(name);
        std::vector<wchar_t> value(256);
        for (;;) {
            // The error is cleared first because a zero length is ambiguous. An unset variable
            // reports ERROR_ENVVAR_NOT_FOUND, while a variable set to empty also returns zero and
            // gives an empty string.
            SetLastError(ERROR_SUCCESS);
            const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
            if (length == 0) {
                if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                    return std::nullopt;
                }
                return std::string();
            }
            // When the buffer is too small, the returned length includes the terminating null, so
            // resizing to it fits the value on the next pass.
            if (length < value.size()) {
                return Utf8FromWide(std::wstring_view(value.data(), length));
            }
            value.resize(length);
        }
    };
}

// The settings live in the registry, so the environment is not consulted.
std::unique_ptr<RegistryBackend> OpenProgramSettings(const EnvironmentLookup&)
{
    return std::make_unique<WindowsRegistryBackend>();
}

}  // namespace lexora
