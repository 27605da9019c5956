/*
 * Turns typed program values into registry-style typed bytes and back, through a RegistryBackend
 * and an optional environment lookup. SetRegistryValue picks the stored type from the variant
 * alternative and the flag, and appends NUL terminators to text. GetRegistryValue queries with a
 * 1024-byte buffer and retries once at the reported size. It then decodes by type, expanding
 * %NAME% references for ExpandSz values. Every call goes straight to the backend; nothing is kept
 * between calls.
 */
#include "settings/Registry.h"

#include <cstring>

namespace lexora {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> DwordBytes(std::int32_t value)
{
    // Little-endian: 0x12345678 becomes the bytes 78 56 34 12. A negative value keeps its
    // two's-complement bits.
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
}

std::int32_t LittleEndianDword(const std::vector<std::uint8_t>& data)
{
    std::uint32_t bits = 0;
    // Data shorter than four bytes leaves the high bytes zero, so the bytes 01 02 read as 0x0201 =
    // 513. Bytes after the fourth are ignored.
    for (std::size_t i = 0; i < 4 && i < data.size(); ++i) {
        bits |= static_cast<std::uint32_t>(data[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

// The text without its terminating NULs (at most `terminators` of them). Data that
// another tool stored without a terminator loses no character.
std::string TextWithoutTerminators(const std::vector<std::uint8_t>& data, std::size_t terminators)
{
    std::size_t length = data.size();
    // Only trailing NULs are dropped, and at most `terminators` of them: "ab\0\0" with one
    // terminator gives "ab\0".
    for (std::size_t i = 0; i < terminators && length > 0 && data[length - 1] == 0; ++i) {
        --length;
    }
    return std::string(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
}

}  // namespace

clsRegistry::clsRegistry(RegistryBackend& backend, EnvironmentLookup environment)
    : backend_(backend), environment_(std::move(environment))
{
}

bool clsRegistry::SetRegistryValue(RootKey root, const std::string& keyName, const std::string& valueName,
                                   const RegistryData& value, int flag)
{
    RegType type = RegType::Sz;
    std::vector<std::uint8_t> data;
    if (const auto* text = std::get_if<std::string>(&value)) {
        data = Bytes(*text);
        // Flag 2 ends a multi-string with two NULs after the text as given, so callers separate
        // the inner strings with NULs themselves.
        if (flag == 2) {
            type = RegType::MultiSz;
            data.push_back(0);
            data.push_back(0);
        } else {
            type = flag == 1 ? RegType::ExpandSz : RegType::Sz;
            data.push_back(0);
        }
    } else if (const auto* bytes = std::get_if<std::vector<std::uint8_t>>(&value)) {
        type = RegType::Binary;
        data = *bytes;
    } else {
        type = RegType::Dword;
        // The remaining alternatives are int16_t, int32_t and uint8_t, each widened to int32 and
        // stored as a Dword. The uint8_t 200 stays 200, and the int16_t -1 becomes FF FF FF FF.
        data = DwordBytes(std::visit(
            [](auto number) -> std::int32_t {
                if constexpr (std::is_integral_v<decltype(number)>) {
                    return static_cast<std::int32_t>(number);
                } else {
                    return 0;
                }
            },
            value));
    }
    return backend_.SetValue(root, keyName, valueName, static_cast<std::uint32_t>(type), data);
}

RegistryValue clsRegistry::GetRegistryValue(RootKey root, const std::string& keyName, const std::string& valueName,
                                            const RegistryValue& defaultValue)
{
    RegistryQuery query = backend_.QueryValue(root, keyName, valueName, kFirstQueryBuffer);
    // The second query is made only once. If the value grew in between, the status stays MoreData
    // and the default is returned.
    if (query.status == RegistryQuery::Status::MoreData) {
        query = backend_.QueryValue(root, keyName, valueName, query.requiredSize);
    }
    if (query.status != RegistryQuery::Status::Ok) {
        return defaultValue;
    }
    switch (static_cast<RegType>(query.type)) {
    case RegType::Sz:
        return TextWithoutTerminators(query.data, 1);
    case RegType::ExpandSz:
        return ExpandEnvironmentString(TextWithoutTerminators(query.data, 1));
    case RegType::Dword:
        return LittleEndianDword(query.data);
    case RegType::DwordBigEndian:
        return ReverseByteOrder(LittleEndianDword(query.data));
    case RegType::MultiSz:
        return TextWithoutTerminators(query.data, 2);
    // Binary, Link, None and any unknown type number read as the default, since RegistryValue has
    // no byte alternative.
    default:
        return defaultValue;
    }
}

bool clsRegistry::DeleteRegistryValueOrKey(RootKey root, const std::string& keyName, const std::string& valueName)
{
    return backend_.DeleteValue(root, keyName, valueName);
}

std::string clsRegistry::ExpandEnvironmentString(const std::string& text) const
{
    std::string expanded;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t open = text.find('%', position);
        const std::size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        // A % with no closing partner is copied as it stands together with the rest of the text,
        // so "50%" stays "50%".
        if (close == std::string::npos) {
            expanded.append(text, position);
            break;
        }
        expanded.append(text, position, open - position);
        const std::string name = text.substr(open + 1, close - open - 1);
        // An empty name, as in "%%", or a missing lookup function keeps the reference as written.
        const std::optional<std::string> found = name.empty() || !environment_ ? std::nullopt : environment_(name);
        // An unknown name stays as written, percent signs included, as the system does.
        expanded += found ? *found : text.substr(open, close - open + 1);
        position = close + 1;
    }
    return expanded;
}

std::int32_t clsRegistry::ReverseByteOrder(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    // Swaps all four bytes, e.g. 0x11223344 becomes 0x44332211.
    return static_cast<std::int32_t>((bits >> 24) | ((bits >> 8) & 0xFF00u) | ((bits << 8) & 0xFF0000u) |
                                     (bits << 24));
}

}  // namespace lexora
