// The Windows backends for the shared tables of cases in tests/contract/. The
// lexora-server is a Linux program: the script that runs this test program under
// Wine starts it and passes its address and release here through the environment:
//   LEXORA_TEST_SERVER      its base URL ("http://127.0.0.1:PORT/")
//   LEXORA_TEST_RELEASE     the release folder it publishes (a Linux path)
//   LEXORA_TEST_PUBLIC_KEY  the release's public key, 64 hex digits

#include "UpdateBackends.h"
#include "windows/WinHttpFileDownloader.h"
#include "windows/WinHttpTransport.h"
#include "windows/WindowsFiles.h"
#include "windows/WindowsProgramInstaller.h"
#include "windows/WindowsSignatureVerifier.h"

#include <cstdlib>

#ifndef LEXORA_STANDIN_PROGRAM
#error "LEXORA_STANDIN_PROGRAM must name the Windows stand-in test program"
#endif
#ifndef LEXORA_HOST_PATH_PREFIX
#error "LEXORA_HOST_PATH_PREFIX must hold what turns a host path into this program's (\"Z:\" under Wine)"
#endif

namespace lexora::contract {

std::unique_ptr<HttpTransport> MakeTransport(const HttpLimits& limits)
{
    return std::make_unique<WinHttpTransport>(limits);
}

std::unique_ptr<FileDownloader> MakeDownloader(const DownloadLimits& limits)
{
    return std::make_unique<WinHttpFileDownloader>(limits);
}

std::unique_ptr<SignatureVerifier> MakeVerifier(const SigningPublicKey& key)
{
    return std::make_unique<WindowsSignatureVerifier>(key);
}

std::unique_ptr<ProgramInstaller> MakeInstaller() { return std::make_unique<WindowsProgramInstaller>(); }

const std::optional<ReleaseService>& TestReleaseService()
{
    static const std::optional<ReleaseService> service = []() -> std::optional<ReleaseService> {
        const char* url = std::getenv("LEXORA_TEST_SERVER");
        const char* release = std::getenv("LEXORA_TEST_RELEASE");
        const char* key = std::getenv("LEXORA_TEST_PUBLIC_KEY");
        const std::optional<SigningPublicKey> publicKey = key ? ParsePublicKeyHex(key) : std::nullopt;
        if (!url || !release || !publicKey) {
            return std::nullopt;
        }
        // The release folder is a path of the Linux host, which Wine shows under a drive.
        return ReleaseService{url, std::string(LEXORA_HOST_PATH_PREFIX) + release, *publicKey};
    }();
    return service;
}

namespace {

class StandIn final : public RunningProgram {
public:
    explicit StandIn(HANDLE process) : process_(process) {}
    ~StandIn() override
    {
        ::TerminateProcess(process_, 1);
        ::WaitForSingleObject(process_, INFINITE);
        ::CloseHandle(process_);
    }
    bool HasEnded() override { return ::WaitForSingleObject(process_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE process_;
};

}  // namespace

std::unique_ptr<RunningProgram> RunStandInFrom(const std::filesystem::path& path)
{
    std::filesystem::copy_file(std::filesystem::path(LEXORA_STANDIN_PROGRAM), path,
                               std::filesystem::copy_options::overwrite_existing);
    const std::wstring program = path.wstring();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                          nullptr, &startup, &process)) {
        return nullptr;
    }
    ::CloseHandle(process.hThread);
    // Once CreateProcessW returns, the program's file is mapped as its image.
    return std::make_unique<StandIn>(process.hProcess);
}

}  // namespace lexora::contract
