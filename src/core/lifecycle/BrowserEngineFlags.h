#pragma once
// The command-line flags the program gives the browser engine (Chromium, read
// from QTWEBENGINE_CHROMIUM_FLAGS when the engine starts). Flags the user set
// there replace them whole, so a user can always run the engine as it comes.

#include "settings/Registry.h"

#include <optional>
#include <string>

namespace lexora {

// The flags to set, or nullopt when the user has set QTWEBENGINE_CHROMIUM_FLAGS
// (even to nothing).
std::optional<std::string> DefaultBrowserEngineFlags(const EnvironmentLookup& environment);

}  // namespace lexora
