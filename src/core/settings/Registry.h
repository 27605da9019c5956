#pragma once
// clsRegistry: the only way the program reads, writes and deletes its settings.
// Every call works on its own; nothing is cached between calls.

#include "settings/RegistryBackend.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace lexora {

// What a read returns: nothing (an empty value), a 32-bit integer, or text (UTF-8;
// the strings of a multi-string value are separated by NUL characters).
using RegistryValue = std::variant<std::monostate, std::int32_t, std::string>;

// What a write accepts; the alternative decides the stored type.
using RegistryData =
    std::variant<std::int16_t, std::int32_t, std::uint8_t, std::string, std::vector<std::uint8_t>>;

// Looks up an environment variable for %NAME% expansion; nullopt when unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

class clsRegistry {
public:
    clsRegistry(RegistryBackend& backend, EnvironmentLookup environment);

    // Flag applies to text only: 1 stores an expandable string, 2 a multi-string,
    // anything else a plain string.
    bool SetRegistryValue(RootKey root, const std::string& keyName, const std::string& valueName,
                          const RegistryData& value, int flag = 0);
    RegistryValue GetRegistryValue(RootKey root, const std::string& keyName, const std::string& valueName,
                                   const RegistryValue& defaultValue = {});
    bool DeleteRegistryValueOrKey(RootKey root, const std::string& keyName, const std::string& valueName);

    // %NAME% references replaced by the variable's value; unknown names stay as written.
    std::string ExpandEnvironmentString(const std::string& text) const;
    static std::int32_t ReverseByteOrder(std::int32_t value);

private:
    static constexpr std::size_t kFirstQueryBuffer = 1024;

    RegistryBackend& backend_;
    EnvironmentLookup environment_;
};

}  // namespace lexora
