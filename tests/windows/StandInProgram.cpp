// Stands in for the installed program in the Windows tests: an executable that
// records how it was started and then waits to be ended.
//   LEXORA_STANDIN_REPORT  file to write "<process id> <parent id> <argument count>
//                          <has a console>" to
//   LEXORA_STANDIN_SECONDS how long to live (default 600)
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

DWORD ParentProcessId()
{
    DWORD parent = 0;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == ::GetCurrentProcessId()) parent = entry.th32ParentProcessID;
    }
    ::CloseHandle(snapshot);
    return parent;
}

}  // namespace

int main(int argc, char**)
{
    if (const char* report = std::getenv("LEXORA_STANDIN_REPORT")) {
        const std::string temporary = std::string(report) + ".tmp";
        if (FILE* file = std::fopen(temporary.c_str(), "w")) {
            std::fprintf(file, "%lu %lu %d %d\n", ::GetCurrentProcessId(), ParentProcessId(), argc - 1,
                         ::GetConsoleWindow() != nullptr ? 1 : 0);
            std::fclose(file);
            ::MoveFileExA(temporary.c_str(), report, MOVEFILE_REPLACE_EXISTING);
        }
    }
    const char* seconds = std::getenv("LEXORA_STANDIN_SECONDS");
    ::Sleep(static_cast<DWORD>(seconds ? std::atoi(seconds) : 600) * 1000);
    return 0;
}
