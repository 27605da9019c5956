/*
 * Keeps settings in nested maps: by root and folded key name, then by folded value name, so names
 * compare without regard to case as RegistryBackend requires. Writes always succeed. A read copies
 * the stored bytes out only when the caller's buffer size can hold them.
 */
#include "settings/MemoryRegistryBackend.h"

#include "settings/RegistryNames.h"

namespace lexora {

RegistryQuery MemoryRegistryBackend::QueryValue(RootKey root, std::string_view key, std::string_view name,
                                                std::size_t bufferSize)
{
    RegistryQuery query;
    const auto keyIt = keys_.find({root, FoldRegistryName(key)});
    if (keyIt == keys_.end()) {
        return query;
    }
    const auto valueIt = keyIt->second.find(FoldRegistryName(name));
    if (valueIt == keyIt->second.end()) {
        return query;
    }
    query.type = valueIt->second.type;
    query.requiredSize = valueIt->second.data.size();
    // Follows the two-step registry read: a value larger than bufferSize reports MoreData with its
    // size but no data, e.g. 1500 stored bytes against a 1024-byte buffer.
    if (query.requiredSize > bufferSize) {
        query.status = RegistryQuery::Status::MoreData;
        return query;
    }
    query.status = RegistryQuery::Status::Ok;
    query.data = valueIt->second.data;
    return query;
}

bool MemoryRegistryBackend::SetValue(RootKey root, std::string_view key, std::string_view name, std::uint32_t type,
                                     std::span<const std::uint8_t> data)
{
    // operator[] creates the key when it is missing and replaces any earlier value under the same
    // folded name, its type included.
    keys_[{root, FoldRegistryName(key)}][FoldRegistryName(name)] = Stored{type, {data.begin(), data.end()}};
    return true;
}

bool MemoryRegistryBackend::DeleteValue(RootKey root, std::string_view key, std::string_view name)
{
    const auto keyIt = keys_.find({root, FoldRegistryName(key)});
    // The key stays in the map even after its last value is erased.
    return keyIt != keys_.end() && keyIt->second.erase(FoldRegistryName(name)) > 0;
}

}  // namespace lexora
