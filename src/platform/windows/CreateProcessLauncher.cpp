/*
 * Starts a program by its exact path with CreateProcessW, detached and with no shell, and reports
 * only whether creation succeeded.
 */
#include "windows/CreateProcessLauncher.h"

#include "windows/WindowsFiles.h"

namespace lexora {

bool CreateProcessLauncher::Launch(const std::string& programPath)
{
    const std::wstring program = WidePath(programPath);
    // The command line wraps the path in quotes, so an inner quote would split it into separate
    // arguments.
    if (program.empty() || program.find(L'"') != std::wstring::npos) {
        return false;
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr,
                          &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

}  // namespace lexora
