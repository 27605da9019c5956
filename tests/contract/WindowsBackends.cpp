/*
 * Supplies the Windows backends for the shared contract tests. The settings store runs on the real
 * registry below a key unique to the process and the instance, and that key is cleared both before
 * and after use. Lookup channels are named pipes whose names carry the process id and the caller's
 * name. The codec and process table are a WindowsAnsiCodec and a ToolhelpProcessTable.
 * OwnProgramPath reads the running module's path as UTF-8, and ProgramFileName adds ".exe".
 */
#include "ContractBackends.h"

#include "windows/NamedPipeLookupChannel.h"
#include "windows/ToolhelpProcessTable.h"
#include "windows/WideText.h"
#include "windows/WindowsAnsiCodec.h"
#include "windows/WindowsRegistryBackend.h"

#include <windows.h>

namespace lexora::testing {
namespace {

// The real registry, below a key of this test's own in both roots, deleted with
// everything in it afterwards.
class RegistryKeys final : public SettingsStoreUnderTest {
public:
    // The process id keeps concurrent test processes apart, and the counter keeps stores within
    // one process apart. The first DeleteBase removes anything left under the same name by an
    // earlier run.
    RegistryKeys()
        : base_("Software\\LexoraTests\\" + std::to_string(::GetCurrentProcessId()) + "-" +
                std::to_string(++created_))
    {
        DeleteBase();
    }
    ~RegistryKeys() override { DeleteBase(); }
    RegistryBackend& Backend() override { return backend_; }
    const std::string& BaseKey() const override { return base_; }

private:
    void DeleteBase() const
    {
        // Both roots are cleared. RegDeleteTreeW removes what lies below the key and RegDeleteKeyW
        // removes the key itself. Results are ignored, so a key that is already absent is no
        // failure.
        for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            ::RegDeleteTreeW(root, WideFromUtf8(base_).c_str());
            ::RegDeleteKeyW(root, WideFromUtf8(base_).c_str());
        }
    }

    // Counts the stores made in this process. Its next value becomes the suffix of the next base
    // key.
    static inline int created_ = 0;
    WindowsRegistryBackend backend_;
    std::string base_;
};

// Pipes of the test process's own name.
class LookupPipes final : public LookupChannelsUnderTest {
public:
    // For example, name "main" in process 1234 gives the pipe
    // "\\.\pipe\lexoradict-test-1234-main".
    explicit LookupPipes(const std::string& name)
        : name_(L"\\\\.\\pipe\\lexoradict-test-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                WideFromUtf8(name))
    {
    }
    // Each call opens a new channel on the same pipe name.
    std::unique_ptr<LookupChannel> Open() override { return std::make_unique<NamedPipeLookupChannel>(name_); }

private:
    std::wstring name_;
};

}  // namespace

std::unique_ptr<LookupChannelsUnderTest> MakeLookupChannels(const std::string& name)
{
    return std::make_unique<LookupPipes>(name);
}

std::unique_ptr<SettingsStoreUnderTest> MakeSettingsStore()
{
    return std::make_unique<RegistryKeys>();
}

std::unique_ptr<AnsiCodec> MakeAnsiCodec()
{
    return std::make_unique<WindowsAnsiCodec>();
}

std::unique_ptr<ProcessTable> MakeProcessTable()
{
    return std::make_unique<ToolhelpProcessTable>();
}

std::string OwnProgramPath()
{
    // The buffer holds four times MAX_PATH wide characters. Only `length` characters are
    // converted, so nothing past the returned path is read.
    wchar_t path[MAX_PATH * 4];
    const DWORD length = ::GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
    return Utf8FromWide(std::wstring_view(path, length));
}

std::string ProgramFileName(const std::string& name)
{
    return name + ".exe";
}

}  // namespace lexora::testing
