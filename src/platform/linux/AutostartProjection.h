#pragma once
// The machine-wide Run value "LexoraDict" starts the program with the desktop
// session. Linux sessions do not read that value; they read freedesktop autostart
// entries. This decorator passes every call to the backend it wraps and, for that
// one value, keeps "<autostart folder>/lexoradict.desktop" in step: written when
// the value is written, removed when it is deleted. Other platforms' backends
// need none of it.

#include "settings/RegistryBackend.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lexora {

class AutostartProjection final : public RegistryBackend {
public:
    AutostartProjection(std::unique_ptr<RegistryBackend> inner, std::string autostartFolder);

    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override;
    // For the Run value: true only when both the value and the entry were written.
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override;
    // For the Run value the entry is removed even when the value was already absent,
    // so that switching autostart off always stops the autostart.
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override;

    std::string EntryPath() const;

private:
    bool WriteEntry(std::string_view command);
    void RemoveEntry();

    std::unique_ptr<RegistryBackend> inner_;
    std::string folder_;
};

// The Exec line for a Run command "<program path> [-switch ...]": the words at the
// end that begin with "-" and hold no "/" are arguments and the rest is the program
// path, which may hold spaces (a path in double quotes is taken as written).
// Arguments are quoted and escaped as desktop entries require. nullopt when the
// command is empty or holds control characters.
std::optional<std::string> DesktopExecLine(std::string_view command);

// The whole autostart entry for a Run command; nullopt as for DesktopExecLine.
std::optional<std::string> AutostartEntryText(std::string_view command);

}  // namespace lexora
