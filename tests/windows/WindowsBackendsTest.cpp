// The Windows backends that have no Linux twin to share a table with: the private
// temporary folder's access list, a file in use, shell links, the known folders,
// the detached start. Real files, processes and COM objects under Wine.

#include "ContractFiles.h"
#include "TemporaryFolder.h"
#include "windows/CreateProcessLauncher.h"
#include "windows/KnownShellFolders.h"
#include "windows/PrivateTemporaryFolder.h"
#include "windows/ShellLinkWriter.h"
#include "windows/WideText.h"
#include "windows/WindowsFiles.h"

#include <windows.h>
#include <aclapi.h>
#include <objbase.h>
#include <sddl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#ifndef LEXORA_STANDIN_PROGRAM
#error "LEXORA_STANDIN_PROGRAM must name the Windows stand-in test program"
#endif

namespace lexora::testing {
namespace {

namespace fs = std::filesystem;
using contract::FolderEntries;

// Reads the user SID of this process's token as text ("S-1-5-..."), so the access-list check can
// recognise the user's own entries. The first GetTokenInformation call passes no buffer and only
// reports the size that the second call then fills.
std::string CurrentUserSid()
{
    HANDLE token = nullptr;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> record(size);
    ::GetTokenInformation(token, TokenUser, record.data(), size, &size);
    ::CloseHandle(token);
    // ConvertSidToStringSidW allocates the text itself; it is copied to UTF-8 before LocalFree
    // releases it.
    wchar_t* text = nullptr;
    ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(record.data())->User.Sid, &text);
    const std::string sid = Utf8FromWide(text);
    ::LocalFree(text);
    return sid;
}

// The folder's access list in SDDL form ("D:P(A;OICI;FA;;;S-1-5-...)").
std::string AccessListOf(const fs::path& folder)
{
    // GetNamedSecurityInfoW allocates the descriptor and returns an error code rather than a BOOL.
    // "unreadable" fails onlyTrustedGrantees because it does not start with "D:".
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(folder.wstring().c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "unreadable";
    }
    wchar_t* text = nullptr;
    ::ConvertSecurityDescriptorToStringSecurityDescriptorW(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                           &text, nullptr);
    // If the conversion fails, text stays null and the result is empty, which fails the same "D:"
    // check.
    const std::string sddl = text ? Utf8FromWide(text) : "";
    ::LocalFree(text);
    ::LocalFree(descriptor);
    return sddl;
}

// A folder made with the access list `sddl`.
void MakeFolderWithAccess(const fs::path& folder, const wchar_t* sddl)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr));
    // The descriptor sets the DACL of the new directory and is needed only while it is created, so
    // it is freed right after.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor, FALSE};
    ASSERT_TRUE(::CreateDirectoryW(folder.wstring().c_str(), &attributes));
    ::LocalFree(descriptor);
}

// The lookup answers only TEMP, with `folder`; every other name is absent, so the backend under
// test treats the test's own folder as the temporary location.
EnvironmentLookup TempIs(const fs::path& folder)
{
    return [folder](const std::string& name) -> std::optional<std::string> {
        if (name == "TEMP") return folder.string();
        return std::nullopt;
    };
}

TEST(WindowsPrivateFolderTest, TheUsersOwnFolderElseAFreshRandomOne)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path& lexoradict)> prepare;
        bool namedFolderUsed;
    };
    // Two outcomes are covered. A missing folder is created and then reused. A folder granting
    // Everyone ("WD") full access, or a plain file in the way, is refused, and a fresh folder is
    // made instead.
    const Case cases[] = {
        {"missing: created for the user alone", [](const fs::path&) {}, true},
        {"open to everyone",
         [](const fs::path& folder) { MakeFolderWithAccess(folder, L"D:P(A;OICI;FA;;;WD)"); }, false},
        {"a file of that name", [](const fs::path& folder) { WriteAll(folder, "x"); }, false},
    };
    // What the system stores of the access list we set. Wine keeps no access lists
    // of files: it shows one made from the Unix permissions (the owner and SYSTEM).
    const std::string user = CurrentUserSid();
    // Walks every allow entry "(A;...)" and takes its grantee as the text between the last ';'
    // before ')' and that ')'. For "D:P(A;OICI;FA;;;SY)", end is the final ')', rfind gives the
    // ';' before "SY", and the grantee is "SY". Only the user's SID, SY and BA pass. The last line
    // also rejects a list with no allow entry at all.
    const auto onlyTrustedGrantees = [&](const std::string& sddl) {
        if (sddl.rfind("D:", 0) != 0) return false;
        for (std::size_t at = sddl.find("(A;"); at != std::string::npos; at = sddl.find("(A;", at + 1)) {
            const std::size_t end = sddl.find(')', at);
            const std::string grantee = sddl.substr(sddl.rfind(';', end) + 1, end - sddl.rfind(';', end) - 1);
            if (grantee != user && grantee != "SY" && grantee != "BA") return false;
        }
        return sddl.find("(A;") != std::string::npos;
    };
    for (const Case& c : cases) {
        // A new base folder for each case, so a folder left by one case cannot decide the next.
        TemporaryFolder base;
        const fs::path named = base.Path() / "lexoradict";
        c.prepare(named);
        // Asking twice shows whether the named folder is reused or a new one is picked on every
        // call.
        const std::optional<std::string> first = PrivateTemporaryFolder(TempIs(base.Path()));
        const std::optional<std::string> second = PrivateTemporaryFolder(TempIs(base.Path()));
        ASSERT_TRUE(first && second) << c.what;
        for (const std::string& folder : {*first, *second}) {
            EXPECT_TRUE(fs::is_directory(folder)) << c.what;
            EXPECT_TRUE(onlyTrustedGrantees(AccessListOf(folder))) << c.what << ": " << AccessListOf(folder);
            EXPECT_TRUE(IsOwnPrivateFolder(folder)) << c.what;
        }
        if (c.namedFolderUsed) {
            EXPECT_EQ(fs::path(*first), named) << c.what;
            EXPECT_EQ(*second, *first) << c.what << ": the same folder every time";
        } else {
            // The fallback sits beside the named folder in TEMP; rfind(..., 0) == 0 is a prefix
            // test for "lexoradict-".
            EXPECT_EQ(fs::path(*first).parent_path(), base.Path()) << c.what;
            EXPECT_EQ(fs::path(*first).filename().string().rfind("lexoradict-", 0), 0u) << c.what;
            EXPECT_NE(*second, *first) << c.what << ": a fresh folder every time";
        }
    }
}

// Starts a copy of the stand-in at `path`; its process handle, or null.
HANDLE StartStandIn(const fs::path& path, const std::wstring& report = {})
{
    fs::copy_file(fs::path(LEXORA_STANDIN_PROGRAM), path, fs::copy_options::overwrite_existing);
    // The child inherits this process's environment (no environment block is passed). The variable
    // is cleared right after, so later starts write no report.
    if (!report.empty()) ::SetEnvironmentVariableW(L"LEXORA_STANDIN_REPORT", report.c_str());
    // A writable, quoted copy: CreateProcessW may modify its command-line buffer, and the path may
    // contain spaces.
    std::wstring commandLine = L"\"" + path.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(path.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                                          DETACHED_PROCESS, nullptr, nullptr, &startup, &process);
    ::SetEnvironmentVariableW(L"LEXORA_STANDIN_REPORT", nullptr);
    if (!started) return nullptr;
    ::CloseHandle(process.hThread);
    // The thread handle is closed at once; the caller owns the process handle and hands it to
    // EndProcess.
    return process.hProcess;
}

// Waits until the process has really exited before closing the handle, so the file it ran from is
// free for the next check.
void EndProcess(HANDLE process)
{
    ::TerminateProcess(process, 1);
    ::WaitForSingleObject(process, INFINITE);
    ::CloseHandle(process);
}

TEST(WindowsUpdaterFileStoreTest, WritesTheUpdaterButNeverOverOneThatRuns)
{
    TemporaryFolder base;
    WindowsUpdaterFileStore store(TempIs(base.Path()));
    const std::string bytes = contract::PatternBytes(10'000);
    // The updater lands in TEMP/lexoradict/lexoradictupdate; the single folder entry checked next
    // shows that no temporary file is left beside it.
    const std::string path = ExtractUpdater(bytes, store);
    ASSERT_EQ(fs::path(path), base.Path() / "lexoradict" / "lexoradictupdate");
    EXPECT_EQ(ReadAll(path), bytes);
    EXPECT_EQ(FolderEntries(base.Path() / "lexoradict"), std::vector<std::string>{"lexoradictupdate"});

    // An updater running from the file: the extraction fails and leaves it alone.
    const HANDLE running = StartStandIn(path);
    ASSERT_NE(running, nullptr);
    const std::string program = ReadAll(path);
    EXPECT_TRUE(store.IsInUse(path));
    // An empty path is how the extraction reports that it wrote nothing.
    EXPECT_EQ(ExtractUpdater("other bytes", store), "");
    EXPECT_EQ(ReadAll(path), program);
    EndProcess(running);
    EXPECT_FALSE(store.IsInUse(path));
    // Once the process has ended, the same call succeeds and returns the path.
    EXPECT_EQ(ExtractUpdater("other bytes", store), path);
    EXPECT_EQ(ReadAll(path), "other bytes");

    // A file another process holds open without sharing counts as in use too.
    const HANDLE held = ::CreateFileW(fs::path(path).wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // Share mode 0 lets no one else open the file while this handle lives, and IsInUse must see
    // that.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(store.IsInUse(path));
    ::CloseHandle(held);
    // A file that does not exist is not in use.
    EXPECT_FALSE(store.IsInUse((base.Path() / "missing").string()));
}

struct LinkFields {
    std::wstring target;
    std::wstring workingFolder;
    std::wstring description;
    std::wstring iconFile;
    int iconIndex = 0;
};

// Reads a link back through the shell's own object.
std::optional<LinkFields> ReadLink(const fs::path& file)
{
    // A COM object, so the calling thread must have COM initialised, which the ComThread fixture
    // does.
    IShellLinkW* link = nullptr;
    IPersistFile* persist = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link)))) {
        return std::nullopt;
    }
    std::optional<LinkFields> fields;
    // If QueryInterface or Load fails, fields stays empty and the caller sees no link.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(persist->Load(file.wstring().c_str(), STGM_READ))) {
        // One buffer serves all four getters. It is emptied before each call, so a getter that
        // writes nothing yields an empty field instead of the previous one.
        wchar_t text[MAX_PATH * 2] = {};
        LinkFields read;
        // SLGP_RAWPATH returns the target as stored, without expanding environment variables.
        link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH);
        read.target = text;
        text[0] = 0;
        link->GetWorkingDirectory(text, MAX_PATH * 2);
        read.workingFolder = text;
        text[0] = 0;
        link->GetDescription(text, MAX_PATH * 2);
        read.description = text;
        text[0] = 0;
        // The shell splits the stored "file,index" into the file and the number; for
        // "…lexoradict.exe,2" that is the program path and 2.
        link->GetIconLocation(text, MAX_PATH * 2, &read.iconIndex);
        read.iconFile = text;
        fields = read;
    }
    // persist stays null when QueryInterface failed, hence the check; link always exists here.
    if (persist) persist->Release();
    link->Release();
    return fields;
}

class ComThread : public ::testing::Test {
protected:
    // Each test in these fixtures runs in a single-threaded COM apartment; TearDown balances the
    // CoInitializeEx.
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override { ::CoUninitialize(); }
};

using ShellLinkWriterTest = ComThread;

TEST_F(ShellLinkWriterTest, WritesTheFieldsThatTheShellReadsBack)
{
    TemporaryFolder folder;
    const fs::path program = folder.Path() / "my apps" / "lexoradict.exe";
    fs::create_directories(program.parent_path());
    WriteAll(program, "MZ");
    // A folder name with a space and a non-ASCII file name exercise wide-path handling in the
    // writer.
    const fs::path link = folder.Path() / "new folder" / "Lexora桌面版.lnk";
    ShortcutFile shortcut;
    shortcut.path = link.string();
    shortcut.target = program.string();
    shortcut.workingFolder = program.parent_path().string();
    shortcut.iconLocation = program.string() + ",2";
    shortcut.description = "快捷方便查单词，随时随意背单词！";
    shortcut.windowStyle = 3;
    shortcut.hotKey = "Ctrl+Alt+L";
    ShellLinkWriter writer;
    ASSERT_EQ(writer.Save(shortcut, false), 0);
    const std::optional<LinkFields> fields = ReadLink(link);
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->target, program.wstring());
    EXPECT_EQ(fields->workingFolder, program.parent_path().wstring());
    EXPECT_EQ(fields->description, L"快捷方便查单词，随时随意背单词！");
    EXPECT_EQ(fields->iconFile, program.wstring());
    EXPECT_EQ(fields->iconIndex, 2);
    // The window style and the hot key as the file's header holds them (ShowCommand
    // at 0x3C, HotKey at 0x40, little-endian), as every shell reads them.
    const std::string bytes = ReadAll(link);
    // The fixed link header is 0x4C bytes; both fields lie inside it.
    ASSERT_GE(bytes.size(), 0x4Cu);
    const auto at = [&](std::size_t offset) { return static_cast<unsigned char>(bytes[offset]); };
    EXPECT_EQ(at(0x3C) | at(0x3D) << 8 | at(0x3E) << 16 | at(0x3F) << 24, 3);
    // The low byte is the virtual key and the high byte the HOTKEYF flags: Ctrl+Alt+L gives (0x02
    // | 0x04) << 8 | 0x4C = 0x064C.
    EXPECT_EQ(at(0x40) | at(0x41) << 8, ((HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | 'L');
    EXPECT_EQ(FolderEntries(link.parent_path()), std::vector<std::string>{link.filename().string()})
        << "no temporary file left";

    // Not replaced unless asked; replaced in place when asked.
    const std::string first = ReadAll(link);
    shortcut.description = "another";
    // Without permission to replace, the writer returns ERROR_FILE_EXISTS and the file keeps its
    // first bytes.
    EXPECT_EQ(writer.Save(shortcut, false), static_cast<int>(ERROR_FILE_EXISTS));
    EXPECT_EQ(ReadAll(link), first);
    EXPECT_EQ(writer.Save(shortcut, true), 0);
    EXPECT_EQ(ReadLink(link)->description, L"another");
    // Replacing in place still leaves one entry, with no temporary file beside the link.
    EXPECT_EQ(FolderEntries(link.parent_path()).size(), 1u);

    // No target: nothing written.
    shortcut.path = (folder.Path() / "empty.lnk").string();
    shortcut.target.clear();
    EXPECT_NE(writer.Save(shortcut, true), 0);
    EXPECT_FALSE(fs::exists(shortcut.path));
}

// Empty text means no hotkey (word 0), modifier names ignore case, and a bare key is allowed. A
// trailing '+', an unknown modifier, F25 or a multi-letter key gives no word. For "shift+f5" the
// word is HOTKEYF_SHIFT << 8 | VK_F5.
TEST(ShellLinkHotKeyTest, TheShellsHotKeyWordForWScriptsText)
{
    const struct {
        const char* text;
        std::optional<unsigned short> word;
    } cases[] = {
        {"", 0},
        {"CTRL+ALT+L", ((HOTKEYF_CONTROL | HOTKEYF_ALT) << 8) | 'L'},
        {"shift+f5", (HOTKEYF_SHIFT << 8) | VK_F5},
        {"Alt+9", (HOTKEYF_ALT << 8) | '9'},
        {"F12", VK_F12},
        {"CTRL+", std::nullopt},
        {"HYPER+A", std::nullopt},
        {"CTRL+F25", std::nullopt},
        {"CTRL+AB", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellLinkHotKey(c.text), c.word) << c.text;
    }
}

using KnownShellFoldersTest = ComThread;

TEST_F(KnownShellFoldersTest, TheSameFoldersAsTheShellsFolderNumbers)
{
    const struct {
        SpecialFolder folder;
        int csidl;
    } cases[] = {
        {SpecialFolder::Desktop, CSIDL_DESKTOPDIRECTORY},
        {SpecialFolder::Programs, CSIDL_PROGRAMS},
        {SpecialFolder::AppData, CSIDL_APPDATA},
    };
    const KnownShellFolders folders;
    for (const auto& c : cases) {
        wchar_t expected[MAX_PATH] = {};
        // The expected path comes from the older CSIDL call, so both APIs must agree on each
        // folder.
        ASSERT_TRUE(SUCCEEDED(::SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, expected)));
        EXPECT_EQ(folders.GetSpecialFolderPath(c.folder), Utf8FromWide(expected)) << c.csidl;
    }
    // Quick Launch has no entry of its own here; it is the fixed path under AppData.
    EXPECT_EQ(folders.QuickLaunchFolder(),
              folders.GetSpecialFolderPath(SpecialFolder::AppData) + "\\Microsoft\\Internet Explorer\\Quick Launch");
}

std::vector<unsigned long> WaitForReport(const fs::path& report)
{
    // Polls for at most 10 s: only a stand-in that never starts takes that long.
    for (int i = 0; i < 400 && !fs::exists(report); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::istringstream fields(ReadAll(report));
    std::vector<unsigned long> values;
    unsigned long value = 0;
    while (fields >> value) values.push_back(value);
    return values;
}

TEST(CreateProcessLauncherTest, StartsTheProgramDetachedWithoutArguments)
{
    TemporaryFolder folder;
    const fs::path report = folder.Path() / "started.txt";
    // No extension: the launcher must start the file by its contents, not by its name.
    const fs::path program = folder.Path() / "my programs" / "lexoradictupdate";  // a blank, no extension
    fs::create_directories(program.parent_path());
    fs::copy_file(fs::path(LEXORA_STANDIN_PROGRAM), program);
    ::SetEnvironmentVariableW(L"LEXORA_STANDIN_REPORT", report.wstring().c_str());
    const bool launched = CreateProcessLauncher().Launch(program.string());
    ::SetEnvironmentVariableW(L"LEXORA_STANDIN_REPORT", nullptr);
    ASSERT_TRUE(launched);
    const std::vector<unsigned long> started = WaitForReport(report);
    ASSERT_EQ(started.size(), 4u);
    // Ended by the reported id; if it has already exited, OpenProcess fails and nothing is left to
    // end.
    if (HANDLE process = ::OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, started[0])) {
        EndProcess(process);
    }
    // The parent id is this process, so the launcher started the program itself and not through
    // another program.
    EXPECT_EQ(started[1], ::GetCurrentProcessId()) << "started by the caller";
    EXPECT_EQ(started[2], 0u) << "no arguments";
    EXPECT_EQ(started[3], 0u) << "no console of the caller's";

    // Both a missing file and a file that is not a program must make Launch return false.
    EXPECT_FALSE(CreateProcessLauncher().Launch((folder.Path() / "missing.exe").string()));
    WriteAll(folder.Path() / "text.exe", "not a program");
    EXPECT_FALSE(CreateProcessLauncher().Launch((folder.Path() / "text.exe").string()));
}

}  // namespace
}  // namespace lexora::testing
