/*
 * Supplies the Linux backends for the shared contract tests. Settings go to a file-based registry
 * in a temporary folder, and look-up channels are sockets in another temporary folder. Text uses
 * the iconv codec and processes come from /proc. Each factory returns a fresh object, and each
 * temporary folder lives as long as the object holding it.
 */
#include "ContractBackends.h"

#include "TemporaryFolder.h"
#include "linux/FileRegistryBackend.h"
#include "linux/IconvAnsiCodec.h"
#include "linux/LookupSocket.h"
#include "linux/ProcProcessTable.h"

#include <filesystem>

namespace lexora::testing {
namespace {

class HiveFiles final : public SettingsStoreUnderTest {
public:
    // folder_ is declared before backend_, so it is built first and its path exists when backend_
    // is constructed from it.
    HiveFiles() : backend_(folder_.Path().string()) {}
    RegistryBackend& Backend() override { return backend_; }
    const std::string& BaseKey() const override { return base_; }

private:
    TemporaryFolder folder_;
    FileRegistryBackend backend_;
    std::string base_ = "Software\\Norvex\\LexoraDict";
};

// Sockets in a temporary folder of the test's own.
class LookupSockets final : public LookupChannelsUnderTest {
public:
    // All channels opened here share one socket path, so the listening end and the senders meet.
    // folder_ is declared before path_, so it exists when path_ is computed.
    explicit LookupSockets(const std::string& name) : path_((folder_.Path() / (name + ".socket")).string()) {}
    std::unique_ptr<LookupChannel> Open() override { return std::make_unique<LookupSocket>(path_); }

private:
    TemporaryFolder folder_;
    std::string path_;
};

}  // namespace

std::unique_ptr<LookupChannelsUnderTest> MakeLookupChannels(const std::string& name)
{
    return std::make_unique<LookupSockets>(name);
}

std::unique_ptr<SettingsStoreUnderTest> MakeSettingsStore()
{
    return std::make_unique<HiveFiles>();
}

std::unique_ptr<AnsiCodec> MakeAnsiCodec()
{
    return std::make_unique<IconvAnsiCodec>();
}

std::unique_ptr<ProcessTable> MakeProcessTable()
{
    return std::make_unique<ProcProcessTable>();
}

std::string OwnProgramPath()
{
    // The /proc/self/exe link resolves to the file of the running program.
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

std::string ProgramFileName(const std::string& name)
{
    // Linux programs carry no extension, so the name is returned unchanged.
    return name;
}

}  // namespace lexora::testing
