#pragma once
// Settings held in memory only: for tests of the logic above the store, and for
// runs that must leave nothing behind.

#include "settings/RegistryBackend.h"

#include <map>
#include <string>

namespace lexora {

class MemoryRegistryBackend final : public RegistryBackend {
public:
    RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                             std::size_t bufferSize) override;
    bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                  std::span<const std::uint8_t> data) override;
    bool DeleteValue(RootKey root, std::string_view key, std::string_view name) override;

private:
    struct Stored {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    using Key = std::map<std::string, Stored>;  // by lower-cased value name
    std::map<std::pair<RootKey, std::string>, Key> keys_;  // by lower-cased key name
};

}  // namespace lexora
