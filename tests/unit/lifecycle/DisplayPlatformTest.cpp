// The display platform the program asks Qt for, from the session's variables.

#include "lifecycle/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <map>

namespace lexora {
namespace {

// xcb is chosen only when DISPLAY is set and not empty and QT_QPA_PLATFORM is unset or empty. In
// these cases WAYLAND_DISPLAY and XDG_SESSION_TYPE change nothing. Any non-empty user choice, even
// offscreen, yields nothing.
TEST(DisplayPlatformTest, AnXDisplayIsTakenUnlessTheUserChose)
{
    const struct {
        const char* what;
        std::map<std::string, std::string> variables;
        std::optional<std::string> platform;
    } cases[] = {
        {"X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, "xcb"},
        {"Wayland with XWayland",
         {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}},
         "xcb"},
        {"Wayland without XWayland", {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "wayland"}}, std::nullopt},
        {"empty DISPLAY", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-0"}}, std::nullopt},
        {"the user's choice", {{"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        {"the user's choice elsewhere", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "offscreen"}}, std::nullopt},
        {"empty QT_QPA_PLATFORM is no choice", {{"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
        {"no display at all", {}, std::nullopt},
    };
    for (const auto& c : cases) {
        // Looks names up in this case's own map, so each case sees only its own variables and a
        // missing name reads as unset.
        const EnvironmentLookup environment = [&](const std::string& name) -> std::optional<std::string> {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? std::nullopt : std::optional<std::string>(found->second);
        };
        // The case's description is streamed only when the comparison fails.
        EXPECT_EQ(PreferredDisplayPlatform(environment), c.platform) << c.what;
    }
}

}  // namespace
}  // namespace lexora
