// settings_writer <settings folder> <name prefix> <count>
// Writes "<prefix>-0" = 0, "<prefix>-1" = 1, ... in order under the program's key of
// HKEY_CURRENT_USER. Exits 0 when every write succeeded.

#include "linux/FileRegistryBackend.h"
#include "settings/Registry.h"
#include "settings/SettingsTable.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: settings_writer <settings folder> <name prefix> <count>\n";
        return 2;
    }
    lexora::FileRegistryBackend backend(argv[1]);
    lexora::clsRegistry registry(backend, [](const std::string&) { return std::nullopt; });
    const std::string prefix = argv[2];
    const long count = std::strtol(argv[3], nullptr, 10);
    bool allWritten = true;
    for (long i = 0; i < count; ++i) {
        allWritten &= registry.SetRegistryValue(lexora::RootKey::CurrentUser, std::string(lexora::kProgramKey),
                                                prefix + "-" + std::to_string(i), static_cast<std::int32_t>(i));
    }
    return allWritten ? 0 : 1;
}
