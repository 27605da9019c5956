#pragma once
// What each platform hands the shared tables of cases: its own backend of a port.
// LinuxBackends.cpp and WindowsBackends.cpp define these; the tables are one.

#include "base/TextCodec.h"
#include "lifecycle/LookupHandOff.h"
#include "settings/RegistryBackend.h"
#include "updater/UpdaterPorts.h"

#include <memory>
#include <string>

namespace lexora::testing {

// A settings store of the platform's kind (hive files, the registry) in which the
// keys below BaseKey() do not exist yet in either root; it leaves nothing behind.
class SettingsStoreUnderTest {
public:
    virtual ~SettingsStoreUnderTest() = default;
    virtual RegistryBackend& Backend() = 0;
    virtual const std::string& BaseKey() const = 0;
};

std::unique_ptr<SettingsStoreUnderTest> MakeSettingsStore();
std::unique_ptr<AnsiCodec> MakeAnsiCodec();
std::unique_ptr<ProcessTable> MakeProcessTable();

// Look-up channels of the platform's kind on a channel of the test's own (named
// by `name`, unique in the test program), never the user's: both ends of one
// channel share the name.
class LookupChannelsUnderTest {
public:
    virtual ~LookupChannelsUnderTest() = default;
    virtual std::unique_ptr<LookupChannel> Open() = 0;
};
std::unique_ptr<LookupChannelsUnderTest> MakeLookupChannels(const std::string& name);

// The file of the running test program.
std::string OwnProgramPath();

// The file name of a program on the platform: "name", or "name.exe" on Windows.
std::string ProgramFileName(const std::string& name);

}  // namespace lexora::testing
