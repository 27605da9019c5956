#pragma once
// Where settings live: hives of keys holding typed values, as the Windows registry
// models them. The Linux backend keeps one file per hive; a Windows backend maps
// these calls one to one onto the registry functions.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lexora {

enum class RootKey : std::uint32_t {
    CurrentUser = 0x80000001,
    LocalMachine = 0x80000002,
};

// Stored value types, numbered as the registry numbers them.
enum class RegType : std::uint32_t {
    None = 0,
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    DwordBigEndian = 5,
    Link = 6,
    MultiSz = 7,
};

struct RegistryQuery {
    enum class Status { Ok, MoreData, NotFound };
    Status status = Status::NotFound;
    std::uint32_t type = 0;           // the stored type number (any number a hive holds)
    std::vector<std::uint8_t> data;   // the whole data when Ok; nothing otherwise
    std::size_t requiredSize = 0;     // the data's size when Ok or MoreData
};

class RegistryBackend {
public:
    virtual ~RegistryBackend() = default;

    // Reads a value into a buffer of `bufferSize` bytes: MoreData (with the size
    // needed) when it does not fit, NotFound when the key or the value is absent.
    // Key and value names compare without regard to letter case.
    virtual RegistryQuery QueryValue(RootKey root, std::string_view key, std::string_view name,
                                     std::size_t bufferSize) = 0;
    // Creates the key when it is missing, then writes the value. False on failure.
    virtual bool SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                          std::span<const std::uint8_t> data) = 0;
    // Deletes one value (never a key). False when the key or the value is absent.
    virtual bool DeleteValue(RootKey root, std::string_view key, std::string_view name) = 0;
};

}  // namespace lexora
