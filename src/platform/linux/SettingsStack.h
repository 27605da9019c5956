#pragma once
// How a program on Linux opens its settings:
//
//   const EnvironmentLookup environment = ProcessEnvironment();
//   std::unique_ptr<RegistryBackend> backend = OpenSettingsBackend(SettingsLocationsFrom(environment));
//   clsRegistry registry(*backend, environment);
//   ProgramSettings settings(registry);
//
// The main program and the updater open the same stack; they share the files.

#include "SettingsBackend.h"
#include "settings/Registry.h"
#include "settings/RegistryBackend.h"

#include <memory>
#include <string>
#include <string_view>

namespace lexora {

struct SettingsLocations {
    std::string settingsFolder;   // the hive files: $XDG_CONFIG_HOME/lexoradict
    std::string autostartFolder;  // the autostart entry: $XDG_CONFIG_HOME/autostart
};

// $XDG_CONFIG_HOME when it is set to an absolute path, else $HOME/.config, else the
// home folder of the user's account.
SettingsLocations SettingsLocationsFrom(const EnvironmentLookup& environment);

// $HOME when it is an absolute path, else the home folder of the user's account;
// without a trailing "/" (empty for the root folder).
std::string HomeFolder(const EnvironmentLookup& environment);

// An XDG base folder: `variable` when it is set to an absolute path, else
// HomeFolder + "/" + `homeRelative` (".config", ".local/share"); no trailing "/".
std::string XdgBaseFolder(const EnvironmentLookup& environment, const std::string& variable,
                          std::string_view homeRelative);

// The process's environment variables, for %NAME% expansion and the locations above.
EnvironmentLookup ProcessEnvironment();

// File hives in the settings folder, with the Run value projected to the autostart folder.
std::unique_ptr<RegistryBackend> OpenSettingsBackend(const SettingsLocations& locations);

// OpenSettingsBackend at the locations the environment gives (SettingsBackend.h).
std::unique_ptr<RegistryBackend> OpenProgramSettings(const EnvironmentLookup& environment);

}  // namespace lexora
