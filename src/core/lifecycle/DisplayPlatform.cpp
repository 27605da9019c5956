/*
 * Asks for "xcb" only when QT_QPA_PLATFORM is unset and DISPLAY names a display.
 */
#include "lifecycle/DisplayPlatform.h"

namespace lexora {

std::optional<std::string> PreferredDisplayPlatform(const EnvironmentLookup& environment)
{
    const auto isSet = [&](const char* name) {
        const std::optional<std::string> value = environment(name);
        // A variable set to the empty text counts as unset.
        return value && !value->empty();
    };
    if (isSet("QT_QPA_PLATFORM") || !isSet("DISPLAY")) {
        return std::nullopt;
    }
    return "xcb";
}

}  // namespace lexora
