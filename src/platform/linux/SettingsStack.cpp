/*
 * Works out the settings and autostart folders from environment variables and the account's home
 * folder, and builds the settings backend stack. HomeFolder and XdgBaseFolder accept a variable
 * only when it holds an absolute path, and otherwise fall back. SettingsLocationsFrom places both
 * folders under the XDG config home. OpenSettingsBackend wraps a FileRegistryBackend for the
 * settings folder in an AutostartProjection for the autostart folder.
 */
#include "linux/SettingsStack.h"

#include "linux/AutostartProjection.h"
#include "linux/FileRegistryBackend.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace lexora {
namespace {

std::string AccountHome()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may return -1 when there is no fixed limit, in which case a 16384-byte buffer is
    // used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    // Empty when the account has no entry or no home folder.
    return {};
}

bool IsAbsolute(const std::optional<std::string>& path)
{
    return path && !path->empty() && path->front() == '/';
}

}  // namespace

std::string HomeFolder(const EnvironmentLookup& environment)
{
    std::optional<std::string> home = environment("HOME");
    if (!IsAbsolute(home)) {
        home = AccountHome();
    }
    std::string folder = home.value_or("");
    // Trailing slashes are stripped, so "/home/u//" becomes "/home/u".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    // The root becomes empty so that appending "/x" gives "/x" rather than "//x". With no home at
    // all, this also gives empty.
    return folder == "/" ? "" : folder;
}

std::string XdgBaseFolder(const EnvironmentLookup& environment, const std::string& variable,
                          std::string_view homeRelative)
{
    std::optional<std::string> configured = environment(variable);
    if (!IsAbsolute(configured)) {
        // With an empty home folder the fallback is "/.config".
        configured = HomeFolder(environment) + "/" + std::string(homeRelative);
    }
    std::string folder = *configured;
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder;
}

SettingsLocations SettingsLocationsFrom(const EnvironmentLookup& environment)
{
    const std::string configHome = XdgBaseFolder(environment, "XDG_CONFIG_HOME", ".config");
    return {configHome + "/lexoradict", configHome + "/autostart"};
}

EnvironmentLookup ProcessEnvironment()
{
    // The lambda calls getenv each time it runs, so it sees the environment as it is at that
    // moment.
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string>(value);
    };
}

std::unique_ptr<RegistryBackend> OpenSettingsBackend(const SettingsLocations& locations)
{
    return std::make_unique<AutostartProjection>(std::make_unique<FileRegistryBackend>(locations.settingsFolder),
                                                 locations.autostartFolder);
}

std::unique_ptr<RegistryBackend> OpenProgramSettings(const EnvironmentLookup& environment)
{
    return OpenSettingsBackend(SettingsLocationsFrom(environment));
}

}  // namespace lexora
