#pragma once
// Which of Qt's display platforms the program runs on. In a Wayland session a
// client may not place its window, keep it above others or grab keys globally, and
// not every compositor offers a tray; through XWayland (an X server the compositor
// runs for X clients) all of that works as on X11. So the program takes X11 whenever
// an X display is there, and leaves the choice to Qt only when there is none (a
// Wayland session without XWayland) or when the user has chosen (QT_QPA_PLATFORM).

#include "settings/Registry.h"

#include <optional>
#include <string>

namespace lexora {

// The platform to ask Qt for ("xcb"), or nullopt to leave Qt's own choice.
std::optional<std::string> PreferredDisplayPlatform(const EnvironmentLookup& environment);

}  // namespace lexora
