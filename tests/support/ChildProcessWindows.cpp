/*
 * Runs the child on Windows through CreateProcessW, its standard input and output on two anonymous
 * pipes and its standard error shared with the test's. Parts holds the process handle and the
 * parent's pipe ends, each null until set, so Started, ReadOutput and WriteLine can test them. On
 * a failed launch the pipe ends stay open and Started is false; the destructor terminates and
 * waits for a child that still runs, then closes them.
 */
#include "ChildProcess.h"

#include <windows.h>

namespace lexora::testing {
namespace {

// Wraps an argument in double quotes and puts a backslash before each quote inside it; backslashes
// are left as they are, so a"b becomes "a\"b".
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    for (const wchar_t c : argument) {
        if (c == L'"') quoted += L'\\';
        quoted += c;
    }
    return quoted + L"\"";
}

}  // namespace

struct ChildProcess::Parts {
    HANDLE process = nullptr;
    HANDLE input = nullptr;   // write end of its standard input
    HANDLE output = nullptr;  // read end of its standard output
};

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : parts_(std::make_unique<Parts>())
{
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!::CreatePipe(&childInput, &parts_->input, &inheritable, 0)) return;
    if (!::CreatePipe(&parts_->output, &childOutput, &inheritable, 0)) {
        ::CloseHandle(childInput);
        return;
    }
    // Only the child's ends are inherited.
    ::SetHandleInformation(parts_->input, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(parts_->output, HANDLE_FLAG_INHERIT, 0);

    // The program path is also the first word of the command line, so the child sees it as its
    // first argument.
    std::wstring commandLine = Quoted(program.wstring());
    for (const std::string& argument : arguments) {
        commandLine += L" " + Quoted(std::filesystem::path(argument).wstring());
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION information{};
    if (::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                         &startup, &information)) {
        parts_->process = information.hProcess;
        ::CloseHandle(information.hThread);
    }
    ::CloseHandle(childInput);
    ::CloseHandle(childOutput);
}

ChildProcess::~ChildProcess()
{
    // Ended as by a crash: it gets no chance to notice its input closing first.
    if (parts_->process != nullptr) {
        ::TerminateProcess(parts_->process, 1);
        ::WaitForSingleObject(parts_->process, INFINITE);
        ::CloseHandle(parts_->process);
    }
    CloseInput();
    if (parts_->output != nullptr) ::CloseHandle(parts_->output);
}

bool ChildProcess::Started() const
{
    return parts_->process != nullptr;
}

std::size_t ChildProcess::ReadOutput(char* buffer, std::size_t size)
{
    DWORD got = 0;
    if (parts_->output == nullptr || !::ReadFile(parts_->output, buffer, static_cast<DWORD>(size), &got, nullptr)) {
        return 0;
    }
    return got;
}

bool ChildProcess::WriteLine(std::string_view line)
{
    const std::string text = std::string(line) + "\n";
    DWORD written = 0;
    return parts_->input != nullptr &&
           ::WriteFile(parts_->input, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

void ChildProcess::CloseInput()
{
    if (parts_->input != nullptr) {
        ::CloseHandle(parts_->input);
        parts_->input = nullptr;
    }
}

}  // namespace lexora::testing
