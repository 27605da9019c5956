// The desktop program's Windows backends on their own: the look-up pipe against
// raw clients, the log file, the program's place, the files, the environment, the
// bounded exit and the console's quit requests in processes of their own.

#include "SettingsBackend.h"
#include "TemporaryFolder.h"
#include "windows/LogFile.h"
#include "windows/NamedPipeLookupChannel.h"
#include "windows/ProgramPlace.h"
#include "windows/WideText.h"
#include "windows/WindowsFileSystem.h"
#include "windows/WindowsFiles.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
#include <sddl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace lexora {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;
using testing::TemporaryFolder;
using testing::WriteAll;

// The process id keeps concurrent runs apart. For example, process 1234 with "taken" gives
// \\.\pipe\lexoradict-test-1234-taken.
std::wstring TestPipe(const char* name)
{
    return L"\\\\.\\pipe\\lexoradict-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" + WideFromUtf8(name);
}

// A client that writes raw bytes to the pipe, as any program of the user could;
// `keepOpen`: it then holds the connection without writing more.
class RawClient {
public:
    // Up to 10 tries; only a busy pipe makes it wait before the next try. If every try fails,
    // Connected() is false.
    explicit RawClient(const std::wstring& pipe)
    {
        // The pipe serves one client at a time: wait for it (only a guard against a hang).
        for (int attempt = 0; attempt < 10 && handle_ == INVALID_HANDLE_VALUE; ++attempt) {
            handle_ = CreateFileW(pipe.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
            if (handle_ == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY) {
                WaitNamedPipeW(pipe.c_str(), 20000);
            }
        }
    }
    // Closing the handle is what disconnects, so the scoped blocks in the tests end each client as
    // they close.
    ~RawClient()
    {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    bool Connected() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Write(const std::string& bytes)
    {
        DWORD written = 0;
        // The write's result is not checked; tests judge only by what the channel delivers.
        WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Stops once at least `count` queries are in, or when a wait fails or times out. One Receive can
// bring several, so the result may hold more than `count`.
std::vector<std::string> ReceiveUntil(NamedPipeLookupChannel& channel, std::size_t count)
{
    std::vector<std::string> got;
    const HANDLE ready = reinterpret_cast<HANDLE>(channel.Ready());
    // Each wait is only a guard against a hang.
    while (got.size() < count && WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0) {
        for (std::string& query : channel.Receive()) {
            got.push_back(std::move(query));
        }
    }
    return got;
}

TEST(LookupPipeTest, TheNameIsTheUsersInThisSession)
{
    // The expected name is the lookup prefix, then the session id, then a string SID, which begins
    // "S-1-".
    const std::wstring name = LookupPipeName();
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    EXPECT_EQ(name.rfind(L"\\\\.\\pipe\\lexoradict-lookup-" + std::to_wstring(session) + L"-S-1-", 0), 0u)
        << Utf8FromWide(name);
}

TEST(LookupPipeTest, APipeOfThatNameMadeFirstIsNotServed)
{
    const std::wstring pipe = TestPipe("taken");
    NamedPipeLookupChannel first(pipe);
    // The second channel on a name already served fails to listen and has no ready handle.
    ASSERT_TRUE(first.Listen());
    NamedPipeLookupChannel second(pipe);
    EXPECT_FALSE(second.Listen());
    EXPECT_EQ(second.Ready(), kNoReadyHandle);
}

// Someone else made a pipe of the name first (here: owned by the Administrators,
// where the system lets the test name another owner): a second start hands it nothing.
TEST(LookupPipeTest, APipeSomeoneElseOwnsGetsNoLookUp)
{
    const std::wstring pipe = TestPipe("squatted");
    void* descriptor = nullptr;
    // The descriptor makes BUILTIN Administrators the owner and gives Everyone full access.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"O:BAD:(A;;GA;;;WD)", SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    // An inbound message pipe with one instance, created before any channel.
    const HANDLE squatter = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                             1, 0, 4096, 0, &attributes);
    LocalFree(descriptor);
    if (squatter == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "this user may not name another owner (error " << GetLastError() << ")";
    }
    NamedPipeLookupChannel second(pipe);
    EXPECT_FALSE(second.Send("water"));
    char buffer[64];
    DWORD waiting = 0;
    // This passes when the peek fails or when it shows no bytes waiting for the squatter.
    EXPECT_FALSE(PeekNamedPipe(squatter, buffer, sizeof buffer, nullptr, &waiting, nullptr) && waiting > 0);
    CloseHandle(squatter);
}

// What a raw client writes is dropped unless it is one whole, well-formed message;
// the pipe goes on serving the next client whatever came before.
TEST(LookupPipeTest, MalformedLongAndSilentClientsAreDroppedAndTheNextLookupArrives)
{
    const std::wstring pipe = TestPipe("hostile");
    NamedPipeLookupChannel running(pipe);
    ASSERT_TRUE(running.Listen());
    {
        RawClient garbage(pipe);
        ASSERT_TRUE(garbage.Connected());
        garbage.Write("not a look-up");
    }
    {
        RawClient tooLong(pipe);
        ASSERT_TRUE(tooLong.Connected());
        // Adding kMaxLookupMessageBytes bytes puts the message over the limit, whatever the
        // encoding adds.
        tooLong.Write(EncodeLookupMessage("water").append(kMaxLookupMessageBytes, 'x'));
    }
    {
        RawClient controlCharacters(pipe);
        ASSERT_TRUE(controlCharacters.Connected());
        std::string message = EncodeLookupMessage("water");
        // Puts a BEL byte just before the encoded message's last byte.
        message.insert(message.size() - 1, 1, '\x07');
        controlCharacters.Write(message);
    }
    RawClient silent(pipe);  // connects and says nothing: let go after a while
    ASSERT_TRUE(silent.Connected());
    NamedPipeLookupChannel second(pipe);
    EXPECT_TRUE(second.Send("ice"));
    EXPECT_EQ(ReceiveUntil(running, 1), std::vector<std::string>{"ice"});
    // Nothing from the earlier clients was queued behind "ice".
    EXPECT_TRUE(running.Receive().empty());
}

TEST(LookupPipeTest, ReadyStaysSetUntilEverythingIsTaken)
{
    const std::wstring pipe = TestPipe("ready");
    NamedPipeLookupChannel running(pipe);
    ASSERT_TRUE(running.Listen());
    const HANDLE ready = reinterpret_cast<HANDLE>(running.Ready());
    EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    NamedPipeLookupChannel second(pipe);
    // 40 messages against a take of at most 32 need at least two takes, so Ready must still be set
    // after the first one.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(second.Send("w" + std::to_string(i)));
    }
    ASSERT_EQ(WaitForSingleObject(ready, 20000), WAIT_OBJECT_0);  // only a guard
    // Sends return once the message is written; the server may still be queuing the
    // last ones: take until all 40 are in.
    std::size_t taken = 0;
    while (taken < 40 && WaitForSingleObject(ready, 20000) == WAIT_OBJECT_0) {
        const std::size_t got = running.Receive().size();
        EXPECT_LE(got, 32u);  // one take is bounded
        taken += got;
    }
    EXPECT_EQ(taken, 40u);
    EXPECT_EQ(WaitForSingleObject(ready, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Each test gets a fresh temporary folder with the log path inside it.
class LogFileTest : public ::testing::Test {
protected:
    TemporaryFolder folder_;
    std::string path_ = (folder_.Path() / "lexoradict.log").string();
};

TEST_F(LogFileTest, AppendsAcrossOpeningsAndRotatesABigFile)
{
    {
        const auto log = OpenLogFile(path_, 64);
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->Append("first\n"));
    }
    // The outside writer adds a line between openings, and the next append must land after it.
    WriteAll(path_, ReadAll(path_) + "other\n");  // something else wrote in between
    {
        const auto log = OpenLogFile(path_, 64);
        ASSERT_NE(log, nullptr);
        EXPECT_TRUE(log->Append("second\n"));
    }
    EXPECT_EQ(ReadAll(path_), "first\nother\nsecond\n");

    // 65 bytes is over the 64-byte limit given to OpenLogFile. By the time Append has returned,
    // the big file has replaced the old ".1" file and the log holds only the new line.
    WriteAll(path_, std::string(65, 'o'));
    WriteAll(path_ + ".1", "older");
    const auto log = OpenLogFile(path_, 64);
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->Append("new\n"));
    EXPECT_EQ(ReadAll(path_), "new\n");
    EXPECT_EQ(ReadAll(path_ + ".1"), std::string(65, 'o'));
}

TEST_F(LogFileTest, ALinkOrAFolderInItsPlaceIsRefused)
{
    // A folder at the log's path makes opening fail.
    fs::create_directory(path_);
    EXPECT_EQ(OpenLogFile(path_, 64), nullptr);
    fs::remove(path_);

    const std::string target = (folder_.Path() / "elsewhere.txt").string();
    WriteAll(target, "keep");
    // Making symbolic links may need rights the user lacks, so the test is skipped then.
    if (!CreateSymbolicLinkW(WidePath(path_).c_str(), WidePath(target).c_str(), 0)) {
        GTEST_SKIP() << "no symbolic links here (error " << GetLastError() << ")";
    }
    const DWORD attributes = GetFileAttributesW(WidePath(path_).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "this system's links are no reparse points to its file functions (Wine)";
    }
    EXPECT_EQ(OpenLogFile(path_, 64), nullptr);
    EXPECT_EQ(ReadAll(target), "keep");
}

// Names are compared without regard to case, '/' and '\\' are equal and a trailing separator is
// ignored. The folder counts as inside itself. A prefix counts only at a whole name, so "Program
// Files Extra" is outside. An empty folder matches nothing.
TEST(ProgramPlaceTest, InsideAFolderIsJudgedByWholeNames)
{
    const struct {
        const char* path;
        const char* folder;
        bool inside;
    } cases[] = {
        {"C:\\Program Files\\LexoraDict", "C:\\Program Files", true},
        {"c:\\program files\\lexoradict", "C:\\Program Files", true},
        {"C:/Program Files/LexoraDict", "C:\\Program Files\\", true},
        {"C:\\Program Files", "C:\\Program Files", true},
        {"C:\\Program Files Extra\\LexoraDict", "C:\\Program Files", false},
        {"C:\\Program", "C:\\Program Files", false},
        {"D:\\Program Files\\LexoraDict", "C:\\Program Files", false},
        {"C:\\Users\\me\\LexoraDict", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInsideFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
    }
}

TEST(ProgramPlaceTest, ProgramFilesIsTheSystemsAndAFolderOfTheUsersIsNot)
{
    PWSTR programFiles = nullptr;
    // KF_FLAG_DONT_VERIFY returns the path without checking that the folder exists. The string
    // must be freed with CoTaskMemFree.
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramFiles, KF_FLAG_DONT_VERIFY, nullptr, &programFiles)));
    const std::string installed = Utf8FromWide(programFiles) + "\\LexoraDict";
    CoTaskMemFree(programFiles);
    EXPECT_TRUE(IsSystemInstall(installed));

    TemporaryFolder own;
    EXPECT_FALSE(IsSystemInstall(own.Path().string()));
    EXPECT_EQ(fs::directory_iterator(own.Path()), fs::directory_iterator());  // the write probe is gone
}

TEST(ProgramPlaceTest, TheRunningProgramsFolderAndTheUsersHistoryFolder)
{
    std::string expected = LEXORA_TEST_PROGRAM_FOLDER;
    // Both paths get '\\' separators and lower case before they are compared.
    std::string got = RunningProgramFolder();
    for (std::string* path : {&expected, &got}) {
        std::replace(path->begin(), path->end(), '/', '\\');
        std::transform(path->begin(), path->end(), path->begin(), [](char c) { return std::tolower(c); });
    }
    EXPECT_EQ(got, expected);

    TemporaryFolder local;
    const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
        return name == "LOCALAPPDATA" ? std::optional<std::string>(local.Path().string()) : std::nullopt;
    };
    // An install outside the system folder keeps its history in its own folder. A system install
    // uses LOCALAPPDATA\lexoradict, which is created when missing.
    EXPECT_EQ(HistoryFolderFor("C:\\Tools\\LexoraDict", false, environment), "C:\\Tools\\LexoraDict");
    const std::string history = HistoryFolderFor("C:\\Program Files\\LexoraDict", true, environment);
    EXPECT_EQ(history, local.Path().string() + "\\lexoradict");
    EXPECT_TRUE(fs::is_directory(history));
}

TEST(WindowsFileSystemTest, ReplacesReadsAndJudgesFiles)
{
    TemporaryFolder folder;
    const std::string path = (folder.Path() / "history.dat").string();
    WindowsFileSystem files;
    // A missing file reads as empty and counts as writable.
    EXPECT_FALSE(files.ReadFile(path));
    EXPECT_TRUE(files.IsWritable(path));  // nothing there to refuse
    ASSERT_TRUE(files.WriteFileAtomically(path, "old"));
    // The second write replaces the first. The 9 bytes, with their NUL, come back whole.
    ASSERT_TRUE(files.WriteFileAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(files.ReadFile(path), std::string("new\0bytes", 9));
    // ReadFileStart returns only the first 3 bytes.
    EXPECT_EQ(files.ReadFileStart(path, 3), "new");
    EXPECT_TRUE(files.IsRegularFile(path));
    EXPECT_FALSE(files.IsRegularFile(folder.Path().string()));
    EXPECT_FALSE(files.ReadFile(folder.Path().string()));
    // Only the file itself is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);

    // A read-only attribute makes IsWritable false. The attribute is reset afterwards.
    ASSERT_TRUE(SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(files.IsWritable(path));
    SetFileAttributesW(WidePath(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ProcessEnvironmentTest, ReadsVariablesAsUtf8AndTellsUnsetFromEmpty)
{
    // The lookup is taken before the variable is set, so it reads the environment at each call.
    const EnvironmentLookup environment = ProcessEnvironment();
    // A non-ASCII character comes back as its UTF-8 bytes, and a 600-character value comes back
    // whole. An empty value gives "", and a removed variable gives nullopt.
    SetEnvironmentVariableW(L"LEXORA_TEST_WORD", L"\x6c34 water");
    EXPECT_EQ(environment("LEXORA_TEST_WORD"), "\xe6\xb0\xb4 water");
    SetEnvironmentVariableW(L"LEXORA_TEST_WORD", std::wstring(600, L'x').c_str());
    EXPECT_EQ(environment("LEXORA_TEST_WORD"), std::string(600, 'x'));
    SetEnvironmentVariableW(L"LEXORA_TEST_WORD", L"");
    EXPECT_EQ(environment("LEXORA_TEST_WORD"), "");
    SetEnvironmentVariableW(L"LEXORA_TEST_WORD", nullptr);
    EXPECT_EQ(environment("LEXORA_TEST_WORD"), std::nullopt);
}

// The probe's exit status; nullopt when it did not end (then it is ended).
std::optional<DWORD> RunProbe(const char* mode)
{
    std::wstring command = L"\"" + WideFromUtf8(LEXORA_COMPOSITION_PROBE) + L"\" " + WideFromUtf8(mode);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NEW_PROCESS_GROUP, nullptr,
                        nullptr, &startup, &process)) {
        return std::nullopt;
    }
    // The thread handle is closed at once because only the process is waited on.
    CloseHandle(process.hThread);
    std::optional<DWORD> status;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) {  // only a guard against a hang
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        status = code;
    } else {
        // The process is ended and then waited for, so it is gone before its handle is closed.
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    CloseHandle(process.hProcess);
    return status;
}

TEST(ExitTimerTest, AHungTeardownEndsTheProcessWithStatusZero)
{
    EXPECT_EQ(RunProbe("hung-teardown"), 0u);
}

TEST(ConsoleQuitRequestsTest, CtrlCIsOneQuitRequest)
{
    const std::optional<DWORD> status = RunProbe("console-quit");
    // The probe returns 77 when it can get no console or cannot raise the event.
    if (status == 77u) {
        GTEST_SKIP() << "no console of its own here";
    }
    // Wine makes the console and takes the event, but runs no handler for it.
    if (status == 1u && GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr) {
        GTEST_SKIP() << "Wine delivers no console control event to the handler";
    }
    EXPECT_EQ(status, 0u);
}

}  // namespace
}  // namespace lexora
