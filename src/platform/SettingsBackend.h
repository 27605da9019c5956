#pragma once
// The settings stack both programs open, and the environment it reads. Declared
// once; each platform defines them with its settings backend (linux/SettingsStack.cpp,
// windows/SettingsStack.cpp).

#include "settings/Registry.h"
#include "settings/RegistryBackend.h"

#include <memory>

namespace lexora {

// The process's environment variables, for %NAME% expansion and the program's folders.
EnvironmentLookup ProcessEnvironment();

// The program's settings (files or the registry), as the main program and the
// updater share them.
std::unique_ptr<RegistryBackend> OpenProgramSettings(const EnvironmentLookup& environment);

}  // namespace lexora
